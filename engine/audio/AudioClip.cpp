/*
 * Makes clips either from samples in memory or by decoding a file with libsndfile. Both ways check
 * the channel count and sample rate before calling the private constructor, which relies on that.
 * Bad samples throw, while a bad file is logged and yields null, so callers of Load must test the
 * result.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <sndfile.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace engine {
namespace {

// A damaged header can claim any frame count; refuse to allocate more than a long narration needs.
constexpr std::size_t kMaxDecodedValues = std::size_t{256} * 1024 * 1024; // 1 GiB of floats

std::shared_ptr<AudioClip> Fail(const std::string& path, const std::string& reason, std::string* error) {
    std::string text = "Audio clip \"" + path + "\" could not be loaded: " + reason;
    Log::Error(text);
    if (error) *error = text;
    return nullptr;
}

} // namespace

// The channel count must already be checked, since it is the divisor here. The frame count reads
// data_, not the moved-from parameter, and so depends on data_ being declared first.
AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int frequency)
    : data_(std::move(data)), channels_(channels), frequency_(frequency),
      samples_(data_.size() / static_cast<std::size_t>(channels)) {
    this->name = std::move(name);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency) {
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("audio clip \"" + name + "\": only mono and stereo clips are supported");
    if (frequency <= 0)
        throw std::invalid_argument("audio clip \"" + name + "\": the sample rate must be positive");
    if (interleaved.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("audio clip \"" + name +
                                    "\": the sample count is not a whole number of frames");
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(interleaved), channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
    std::error_code ec;
    // sf_open on a FIFO or a device would block or read garbage: only regular files are clips.
    if (!std::filesystem::is_regular_file(path, ec))
        return Fail(path, std::filesystem::exists(path, ec) ? "not a regular file" : "no such file", error);

    // libsndfile expects a zeroed info structure when opening for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return Fail(path, sf_strerror(nullptr), error);

    // Closes the file on each return path below. It is created after the null check, so sf_close
    // always gets an open handle.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};

    if (info.channels != 1 && info.channels != 2)
        return Fail(path,
                    std::to_string(info.channels) + " channels; only mono and stereo clips are supported",
                    error);
    if (info.samplerate <= 0) return Fail(path, "invalid sample rate", error);
    // The negative check comes first because the cast would turn such a count into a huge one. The
    // limit counts values, so stereo gets half as many frames as mono.
    if (info.frames < 0 || static_cast<unsigned long long>(info.frames) * info.channels > kMaxDecodedValues)
        return Fail(path, "too long to decode into memory", error);

    std::vector<float> data(static_cast<std::size_t>(info.frames) * info.channels);
    sf_count_t read = data.empty() ? 0 : sf_readf_float(file, data.data(), info.frames);
    if (read < 0) return Fail(path, sf_strerror(file), error);
    // A truncated file yields fewer frames than its header claims: keep what decoded.
    data.resize(static_cast<std::size_t>(read) * info.channels);
    // Shrinking a vector with resize keeps its capacity, so this asks for the unused memory back.
    data.shrink_to_fit();

    std::string name = std::filesystem::path(path).stem().string();
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(data), info.channels, info.samplerate));
}

} // namespace engine
