#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class AudioClip;

// A stretch of one clip heard during a block: from `timeStart` to `timeEnd` seconds into the block,
// starting `clipStart` seconds into the clip and moving `pitch` clip seconds per second.
struct AudioSegment {
    const AudioClip* clip = nullptr;
    double clipStart = 0.0;
    double pitch = 1.0;
    bool loop = false;
    double timeStart = 0.0;
    double timeEnd = 0.0;
    // Linear gain at the segment's first and last frame; a change of volume ramps across the
    // segment instead of jumping, which would click.
    float gainStart = 1.0f;
    float gainEnd = 1.0f;
};

// Renders voices' segments into one interleaved stereo float block, resampling each clip to the
// output rate with linear interpolation. Mono clips go to both channels.
class AudioMixer {
public:
    explicit AudioMixer(int sampleRate);

    int sampleRate() const { return sampleRate_; }
    // Starts a silent block covering `seconds` of the logical clock and returns its frame count.
    // Fractions of a frame carry over to the next block, so the stream keeps pace with the clock.
    int BeginBlock(double seconds);
    void Add(const AudioSegment& segment);

    int frames() const { return frames_; }
    double blockSeconds() const { return seconds_; }
    // frames() * 2 values: left, right, left, right, ...
    const float* data() const { return buffer_.data(); }

private:
    int sampleRate_;
    int frames_ = 0;
    double seconds_ = 0.0;
    double carry_ = 0.0;
    std::vector<float> buffer_;
};

} // namespace engine
