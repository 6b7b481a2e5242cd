#include "engine/audio/OpenAlAudioBackend.h"

#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#ifndef ALC_CONNECTED
#define ALC_CONNECTED 0x313 // ALC_EXT_disconnect
#endif

namespace engine {
namespace {

constexpr int kBufferCount = 32;

class OpenAlAudioBackend final : public AudioBackend {
public:
    OpenAlAudioBackend() = default;
    ~OpenAlAudioBackend() override { Close(); }

    bool Open(const OpenAlOptions& options, std::string* error);

    const char* Name() const override { return "OpenAL Soft"; }
    int SampleRate() const override { return rate_; }
    bool HasDevice() const override { return !lost_; }
    bool Renders() const override { return !lost_; }
    void Submit(const float* stereo, int frames) override;
    AudioStreamStats Stats() const override { return stats_; }

private:
    void Close();
    void MakeCurrent() const;
    void Reclaim();
    void Feed();
    bool CheckConnected();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    std::vector<ALuint> buffers_;
    // Names from buffers_ that are not on the source's queue: Feed() takes them from here and
    // Reclaim() puts them back.
    std::vector<ALuint> free_;
    std::vector<std::int16_t> pending_; // interleaved stereo, oldest first
    int rate_ = 0;
    int bufferFrames_ = 512;
    // Moves in whole buffers, so a half-played one counts in full until Reclaim() takes it off the
    // queue.
    std::size_t queuedFrames_ = 0;
    std::size_t startFrames_ = 0;
    std::size_t targetFrames_ = 0;
    std::size_t maxFrames_ = 0;
    bool started_ = false;
    bool lost_ = false;
    bool canDetectDisconnect_ = false;
    AudioStreamStats stats_;
};

bool OpenAlAudioBackend::Open(const OpenAlOptions& options, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        Close();
        return false;
    };
    device_ = alcOpenDevice(nullptr);
    if (!device_) return fail("the default audio device could not be opened");
    context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_))
        return fail("no OpenAL context could be made on the audio device");
    ALCint rate = 0;
    alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
    rate_ = rate > 0 ? rate : 44100;
    canDetectDisconnect_ = alcIsExtensionPresent(device_, "ALC_EXT_disconnect") == ALC_TRUE;

    // OpenAL holds on to an error until it is read. Clearing it here makes the check below speak
    // only for the two generate calls.
    alGetError();
    alGenSources(1, &source_);
    buffers_.resize(kBufferCount);
    alGenBuffers(kBufferCount, buffers_.data());
    if (alGetError() != AL_NO_ERROR) return fail("OpenAL could not make the stream's source and buffers");
    // The mix is already stereo and placed: keep OpenAL from positioning or attenuating it.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(source_, AL_GAIN, 1.0f);
    free_ = buffers_;

    // Buffers of about 10 ms keep the measure of what is queued fine-grained.
    bufferFrames_ = std::max(64, rate_ / 100);
    auto frames = [&](double seconds) { return static_cast<std::size_t>(std::max(0.0, seconds) * rate_); };
    targetFrames_ = std::max<std::size_t>(frames(options.latencySeconds), bufferFrames_);
    startFrames_ = targetFrames_;
    // At 48000 Hz a buffer is 480 frames, and the default options give a target of 2400 frames and
    // a limit of 12000. The limit is first raised to at least two buffers above the target, then
    // cut to what the pool can hold, here 32 * 480 = 15360 frames.
    maxFrames_ = std::max(frames(options.maxLatencySeconds), targetFrames_ + 2 * bufferFrames_);
    maxFrames_ = std::min<std::size_t>(maxFrames_, static_cast<std::size_t>(kBufferCount) * bufferFrames_);
    Log::Info("Audio device opened: " + std::string(alcGetString(device_, ALC_DEVICE_SPECIFIER)) + ", " +
              std::to_string(rate_) + " Hz");
    return true;
}

// Also cleans up after an Open() that stopped halfway, and may run twice: handles are reset as
// they are released, so the destructor finds nothing left to do after a failed Open().
void OpenAlAudioBackend::Close() {
    if (context_) {
        MakeCurrent();
        if (source_) {
            alSourceStop(source_);
            // Detaching the queue must come before deleting the buffers, because OpenAL refuses to
            // delete a buffer still attached to a source.
            alSourcei(source_, AL_BUFFER, 0);
            alDeleteSources(1, &source_);
            source_ = 0;
        }
        if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
        buffers_.clear();
        free_.clear();
        // A context must not be current when it is destroyed.
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        context_ = nullptr;
    }
    if (device_) {
        alcCloseDevice(device_);
        device_ = nullptr;
    }
}

void OpenAlAudioBackend::MakeCurrent() const {
    // The current context is shared by the whole process, and the al* calls act on whichever one
    // is set, so other OpenAL code may have switched it since the last call.
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void OpenAlAudioBackend::Reclaim() {
    // The state first: a source that stops between the two reads has then played all it counts.
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        free_.push_back(buffer);
        queuedFrames_ -= std::min<std::size_t>(queuedFrames_, bufferFrames_);
    }
    // A source that ran dry has played its whole queue, but a stopped source counts as processed
    // every buffer queued to it, also those queued while it waits for its cushion: they would be
    // taken back unplayed on the next call, the cushion would never fill and the stream would stay
    // silent. Rewound to its initial state, it counts them as pending until it plays them.
    if (state == AL_STOPPED) alSourceRewind(source_);
}

void OpenAlAudioBackend::Feed() {
    // Counted in samples, two per frame: a 480-frame buffer takes 960 values. With 2000 values
    // pending, two buffers are filled and 80 values wait for the next call.
    const std::size_t chunk = static_cast<std::size_t>(bufferFrames_) * 2;
    std::size_t offset = 0;
    while (!free_.empty() && pending_.size() - offset >= chunk) {
        ALuint buffer = free_.back();
        free_.pop_back();
        alBufferData(buffer, AL_FORMAT_STEREO16, pending_.data() + offset,
                     static_cast<ALsizei>(chunk * sizeof(std::int16_t)), rate_);
        alSourceQueueBuffers(source_, 1, &buffer);
        queuedFrames_ += bufferFrames_;
        offset += chunk;
    }
    // alBufferData copied the samples, so they can go. Erasing once after the loop keeps offset
    // valid during it and moves the remainder only once.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
}

bool OpenAlAudioBackend::CheckConnected() {
    // Once set, lost_ is not cleared, so the warning is logged a single time and HasDevice() and
    // Renders() report false from then on.
    if (lost_) return false;
    if (!canDetectDisconnect_) return true;
    ALCint connected = 1;
    alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
    if (connected) return true;
    lost_ = true;
    Log::Warning("The audio device was disconnected; audio goes on silently");
    return false;
}

void OpenAlAudioBackend::Submit(const float* stereo, int frames) {
    if (!context_ || frames <= 0) return;
    MakeCurrent();
    if (!CheckConnected()) return;
    stats_.framesSubmitted += static_cast<std::uint64_t>(frames);
    Reclaim();

    const std::size_t values = static_cast<std::size_t>(frames) * 2;
    const std::size_t old = pending_.size();
    pending_.resize(old + values);
    for (std::size_t i = 0; i < values; ++i) {
        // Without the clamp a loud mix would wrap around in 16 bits: 1.5 becomes 1.0 and is stored
        // as 32767.
        const float v = std::clamp(stereo[i], -1.0f, 1.0f);
        pending_[old + i] = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
    }

    // The logical clock ran ahead of the device (a scaled clock, a burst of frames): drop the oldest
    // audio not yet handed over, so the stream comes back to the logical state.
    const std::size_t total = queuedFrames_ + pending_.size() / 2;
    if (total > maxFrames_) {
        // Only pending_ can be trimmed, since queued buffers already belong to the source. With a
        // target of 2400, a limit of 12000, 4800 frames queued and 8000 pending, the total of
        // 12800 asks for 10400 to go, but just the 8000 pending frames are dropped.
        const std::size_t excess = std::min(total - targetFrames_, pending_.size() / 2);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(excess * 2));
        stats_.framesDropped += excess;
    }
    Feed();

    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        // Either the first start or the device ran dry: wait for a cushion before playing again.
        if (queuedFrames_ >= startFrames_ || free_.empty()) {
            if (started_) ++stats_.underruns;
            alSourcePlay(source_);
            started_ = true;
        }
    }
}

} // namespace

std::unique_ptr<AudioBackend> OpenOpenAlAudioBackend(const OpenAlOptions& options, std::string* error) {
    auto backend = std::make_unique<OpenAlAudioBackend>();
    if (!backend->Open(options, error)) return nullptr;
    return backend;
}

} // namespace engine
