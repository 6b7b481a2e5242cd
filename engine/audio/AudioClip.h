#pragma once

#include "engine/core/Asset.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded sound, held in memory as interleaved float frames (mono or stereo). The samples are
// immutable once made, so voices, the mixer and the clip cache share one instance freely. As an
// asset it is named after its file (`name`), and `path` is the content path it was loaded by.
class AudioClip : public Asset {
public:
    // Decodes a WAV, OGG Vorbis (or any other format libsndfile reads). Returns null and logs an error
    // (also written to `error` when given) for a missing, unreadable or unsupported file.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error = nullptr);

    // A clip made from samples in memory: `interleaved` holds channels * frames values.
    // Throws std::invalid_argument for 0 or more than 2 channels, a rate of 0 or below, or a sample
    // count that is not a whole number of frames.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency);

    int channels() const { return channels_; }
    // Sample frames per second.
    int frequency() const { return frequency_; }
    // Length in sample frames (one frame holds a value per channel).
    std::size_t samples() const { return samples_; }
    // Length in seconds: exactly samples / frequency.
    double length() const { return static_cast<double>(samples_) / frequency_; }
    const std::vector<float>& data() const { return data_; }

private:
    AudioClip(std::string name, std::vector<float> data, int channels, int frequency);

    std::vector<float> data_;
    int channels_;
    int frequency_;
    std::size_t samples_;
};

} // namespace engine
