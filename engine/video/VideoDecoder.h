#pragma once

#include "engine/render/Color32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One decoded picture: its place on the video's own time line (0 at the first frame), its number
// (time x frame rate, rounded) and its RGBA pixels, row-major from the top-left.
struct VideoFrame {
    double time = 0;
    std::int64_t index = 0;
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

struct VideoInfo {
    int width = 0;
    int height = 0;
    double frameRate = 0;
    double length = 0; // seconds
    std::int64_t frameCount = 0;
    bool hasAudio = false;
};

// A video file's picture track decoded frame after frame (FFmpeg, hidden behind this class), and its
// sound track decoded whole. Not thread-safe: one thread uses one decoder.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // False, with the reason in `error`, for a missing file, one FFmpeg cannot read, or one
    // without a picture track.
    bool Open(const std::string& path, std::string* error = nullptr);
    const VideoInfo& info() const { return info_; }

    // The next frame in presentation order; false at the end of the track or on a decoding error.
    bool Next(VideoFrame& out);
    // The next frame Next() returns is the one shown at `seconds`: the last that starts at or
    // before it. Seeks to the keyframe before and decodes forward from there.
    bool Seek(double seconds);

    // The whole sound track as interleaved floats (one or two channels, the track's own rate).
    // False when there is none or it cannot be decoded.
    bool DecodeAudio(std::vector<float>& samples, int& channels, int& rate, std::string* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    VideoInfo info_;
};

} // namespace engine
