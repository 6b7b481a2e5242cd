#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct AudioStreamStats {
    std::uint64_t framesSubmitted = 0;
    // Frames thrown away because the logical clock ran ahead of the device (the stream resyncs).
    std::uint64_t framesDropped = 0;
    // Times the device ran dry because the clock fell behind it (or a frame took too long).
    int underruns = 0;
};

// Where the mixed stream goes. The system mixes only for a backend with a sample rate above 0.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    virtual int SampleRate() const = 0;
    virtual bool HasDevice() const { return false; }
    // Whether the system should mix for it now (a lost device stops asking).
    virtual bool Renders() const { return SampleRate() > 0; }
    // One block of the mixed stream: frames * 2 interleaved values (left, right).
    virtual void Submit(const float* stereo, int frames) = 0;
    virtual AudioStreamStats Stats() const { return {}; }
};

// No device: nothing is mixed, the logical state runs exactly as it would with a device.
class NullAudioBackend final : public AudioBackend {
public:
    const char* Name() const override { return "null"; }
    int SampleRate() const override { return 0; }
    void Submit(const float*, int) override {}
};

// Keeps the mixed stream in memory: rendering without a device, for tests and offline work.
class MemoryAudioBackend final : public AudioBackend {
public:
    explicit MemoryAudioBackend(int sampleRate = 48000) : sampleRate_(sampleRate) {}
    const char* Name() const override { return "memory"; }
    int SampleRate() const override { return sampleRate_; }
    void Submit(const float* stereo, int frames) override;
    AudioStreamStats Stats() const override { return stats_; }

    const std::vector<float>& samples() const { return samples_; }
    std::size_t frames() const { return samples_.size() / 2; }
    void Clear() { samples_.clear(); }

private:
    int sampleRate_;
    std::vector<float> samples_;
    AudioStreamStats stats_;
};

} // namespace engine
