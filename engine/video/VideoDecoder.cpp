/*
 * Passes each decoding call on to a codec object made by a shared library that is loaded at run
 * time. The first Open in the process looks for that library and keeps either its factory function
 * or the reason there is none, and every later Open uses the same result. A decoder creates its
 * codec once and reuses it when it opens another file. Until it has one, Next, Seek and
 * DecodeAudio simply return false.
 */
#include "engine/video/VideoDecoder.h"

#include "engine/video/VideoCodec.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace engine {
namespace {

struct Module {
    video_detail::CodecFactory factory = nullptr;
    // May hold text even when factory is set, because one candidate can fail and a later one
    // succeed. Test factory, not this.
    std::string error;
};

// The decoding module, loaded once: TOVRA_VIDEO_MODULE names it, else it lies beside the program,
// else in the build folder the program was built in.
const Module& LoadModule() {
    static Module module;
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<std::string> candidates;
        if (const char* env = std::getenv("TOVRA_VIDEO_MODULE"); env && *env) candidates.emplace_back(env);
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) candidates.push_back((exe.parent_path() / video_detail::kModuleName).string());
#ifdef TOVRA_VIDEO_MODULE_PATH
        candidates.emplace_back(TOVRA_VIDEO_MODULE_PATH);
#endif
        for (const auto& path : candidates) {
            if (!std::filesystem::exists(path, ec)) continue;
            // RTLD_NOW resolves the functions the module needs right here, so a missing one fails
            // the load and the next candidate is tried, instead of failing in the middle of
            // decoding.
            void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = ::dlerror();
                module.error = "the video module " + path + " cannot be loaded: " + (why ? why : "?");
                continue;
            }
            // Kept loaded for the life of the process: decoders made from it may live until its end.
            module.factory =
                reinterpret_cast<video_detail::CodecFactory>(::dlsym(handle, video_detail::kCodecFactory));
            if (module.factory) return;
            module.error = "the video module " + path + " has no decoder";
        }
        // A reason left by a module that was found but unusable says more than "not found", so it
        // is kept.
        if (module.error.empty())
            module.error = std::string("no video module (") + video_detail::kModuleName + ") was found";
    });
    return module;
}

} // namespace

struct VideoDecoder::Impl {
    std::unique_ptr<video_detail::Codec> codec;
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {}
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path, std::string* error) {
    info_ = {};
    if (!impl_->codec) {
        const Module& module = LoadModule();
        if (!module.factory) {
            if (error) *error = module.error;
            return false;
        }
        impl_->codec.reset(module.factory());
    }
    bool ok = impl_->codec->Open(path, error);
    info_ = impl_->codec->info();
    return ok;
}

bool VideoDecoder::Next(VideoFrame& out) {
    return impl_->codec && impl_->codec->Next(out);
}

bool VideoDecoder::Seek(double seconds) {
    return impl_->codec && impl_->codec->Seek(seconds);
}

bool VideoDecoder::DecodeAudio(std::vector<float>& samples, int& channels, int& rate, std::string* error) {
    if (!impl_->codec) {
        if (error) *error = "no video is open";
        return false;
    }
    return impl_->codec->DecodeAudio(samples, channels, rate, error);
}

} // namespace engine
