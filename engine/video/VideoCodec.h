#pragma once

#include "engine/video/VideoDecoder.h"

#include <string>
#include <vector>

namespace engine::video_detail {

// What VideoDecoder asks of the decoding module (the FFmpeg side, loaded on the first video).
class Codec {
public:
    virtual ~Codec() = default;
    virtual bool Open(const std::string& path, std::string* error) = 0;
    virtual const VideoInfo& info() const = 0;
    virtual bool Next(VideoFrame& out) = 0;
    virtual bool Seek(double seconds) = 0;
    virtual bool DecodeAudio(std::vector<float>& samples, int& channels, int& rate, std::string* error) = 0;
};

// The module's one exported function: a new codec, owned by the caller.
using CodecFactory = Codec* (*)();
inline constexpr const char* kCodecFactory = "tovra_video_codec_create";
inline constexpr const char* kModuleName = "libtovra_video.so";

} // namespace engine::video_detail
