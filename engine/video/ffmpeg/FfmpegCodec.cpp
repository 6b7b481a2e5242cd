// The FFmpeg side of VideoDecoder, built as a module of its own that the engine loads on the first
// video: FFmpeg's codecs pull in over a hundred shared libraries, which would otherwise cost every
// start of the app.
#include "engine/video/VideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// FFmpeg's free functions take the address of a pointer and set it to null, so these deleters pass
// the address of their own copy.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;

FormatPtr OpenFormat(const std::string& path, std::string* error) {
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        SetError(error, AvError(rc));
        return nullptr;
    }
    // Owned only from here: avformat_open_input frees the context itself when it fails.
    FormatPtr f(raw);
    // Reads some packets to fill in stream details that certain formats do not keep in their
    // header.
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) {
        SetError(error, AvError(rc));
        return nullptr;
    }
    return f;
}

CodecPtr OpenCodec(AVStream* stream, std::string* error) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        SetError(error, "no decoder for its codec");
        return nullptr;
    }
    CodecPtr c(avcodec_alloc_context3(codec));
    if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0) {
        SetError(error, "cannot set up its decoder");
        return nullptr;
    }
    // One thread: the player already decodes on its own worker, and frames must come in order.
    c->thread_count = 1;
    int rc = avcodec_open2(c.get(), codec, nullptr);
    if (rc < 0) {
        SetError(error, AvError(rc));
        return nullptr;
    }
    return c;
}

} // namespace

// All that belongs to one open file. Open replaces the whole object, so no position, scaler or end
// flag carries over from the file before.
struct FfmpegState {
    FormatPtr format;
    CodecPtr codec;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    SwsContext* scaler = nullptr;
    int stream = -1;
    // Seconds per timestamp tick. With 1/12800, a timestamp 1024 ticks after startPts is 0.08 s,
    // which at 25 frames a second is frame 2.
    double timeBase = 0;
    // The timestamp that counts as time 0, since a track need not start at zero.
    std::int64_t startPts = 0;
    double frameRate = 0;
    bool drained = false;        // the end of the file was sent to the decoder
    std::int64_t skipBelow = -1; // after a seek: frames before this number are decoded and dropped
    std::string path;

    ~FfmpegState() { sws_freeContext(scaler); }

    // The next decoded frame into `frame`; false at the end.
    bool Receive() {
        // Asks the decoder first and feeds it only when it wants input, because one packet need
        // not yield one frame: decoders hold frames back to put them in presentation order.
        for (;;) {
            int rc = avcodec_receive_frame(codec.get(), frame.get());
            if (rc == 0) return true;
            if (rc != AVERROR(EAGAIN)) return false; // AVERROR_EOF or a real error
            if (drained) return false;
            // Feed packets of our track until the decoder has something or the file ends.
            for (;;) {
                rc = av_read_frame(format.get(), packet.get());
                if (rc < 0) {
                    // A null packet tells the decoder that no more input comes, so it gives out
                    // the frames it still holds. After this it takes no packets until Seek flushes
                    // it.
                    avcodec_send_packet(codec.get(), nullptr);
                    drained = true;
                    break;
                }
                if (packet->stream_index != stream) {
                    av_packet_unref(packet.get());
                    continue;
                }
                rc = avcodec_send_packet(codec.get(), packet.get());
                av_packet_unref(packet.get());
                if (rc < 0 && rc != AVERROR(EAGAIN)) return false;
                break;
            }
        }
    }
};

class FfmpegCodec final : public video_detail::Codec {
public:
    bool Open(const std::string& path, std::string* error) override;
    const VideoInfo& info() const override { return info_; }
    bool Next(VideoFrame& out) override;
    bool Seek(double seconds) override;
    bool DecodeAudio(std::vector<float>& samples, int& channels, int& rate, std::string* error) override;

private:
    std::unique_ptr<FfmpegState> impl_ = std::make_unique<FfmpegState>();
    VideoInfo info_;
};

bool FfmpegCodec::Open(const std::string& path, std::string* error) {
    // The player reports its own errors; FFmpeg's chatter on stderr would only repeat them.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    impl_ = std::make_unique<FfmpegState>();
    // Cleared first, so an early failure leaves zeros for VideoDecoder, which copies the info even
    // when Open fails.
    info_ = {};
    impl_->path = path;
    impl_->format = OpenFormat(path, error);
    if (!impl_->format) return false;
    AVFormatContext* f = impl_->format.get();
    int s = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s < 0) {
        SetError(error, "it has no picture track");
        return false;
    }
    AVStream* st = f->streams[s];
    impl_->codec = OpenCodec(st, error);
    if (!impl_->codec) return false;
    if (impl_->codec->width <= 0 || impl_->codec->height <= 0) {
        SetError(error, "its pictures have no size");
        return false;
    }
    impl_->stream = s;
    impl_->timeBase = av_q2d(st->time_base);
    impl_->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    AVRational rate = av_guess_frame_rate(f, st, nullptr);
    // The fallback keeps the rate above zero, which the division below and the frame numbering
    // rely on.
    impl_->frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;

    info_.width = impl_->codec->width;
    info_.height = impl_->codec->height;
    info_.frameRate = impl_->frameRate;
    // The track's own duration comes first, counted in its ticks; the container's, in AV_TIME_BASE
    // units, is the second choice.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        info_.length = st->duration * impl_->timeBase;
    else if (f->duration != AV_NOPTS_VALUE && f->duration > 0)
        info_.length = static_cast<double>(f->duration) / AV_TIME_BASE;
    // nb_frames is 0 when the file does not state it. The count is then worked out: 10 s at 25
    // frames a second gives 250.
    info_.frameCount = st->nb_frames > 0
                           ? st->nb_frames
                           : static_cast<std::int64_t>(std::llround(info_.length * info_.frameRate));
    // The other way round, for a file that states a frame count but no duration: 250 frames at 25
    // a second last 10 s.
    if (info_.length <= 0 && info_.frameCount > 0) info_.length = info_.frameCount / info_.frameRate;
    info_.hasAudio = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    return true;
}

bool FfmpegCodec::Next(VideoFrame& out) {
    FfmpegState& d = *impl_;
    if (!d.codec) return false;
    for (;;) {
        if (!d.Receive()) return false;
        AVFrame* fr = d.frame.get();
        // FFmpeg's best estimate is preferred because the plain timestamp can be missing or out of
        // order in some files.
        std::int64_t pts = fr->best_effort_timestamp != AV_NOPTS_VALUE ? fr->best_effort_timestamp : fr->pts;
        double t = pts == AV_NOPTS_VALUE ? 0 : std::max(0.0, (pts - d.startPts) * d.timeBase);
        // Rounded, not cut, because ticks can be coarse: at 30 frames a second with millisecond
        // ticks, frame 1 is stamped 33, and 0.033 x 30 = 0.99 must give 1.
        std::int64_t index = std::llround(t * d.frameRate);
        // After a seek to 1.5 s at 25 frames a second skipBelow is 37, so frames from the keyframe
        // up to 36 are decoded, as later ones depend on them, but not returned.
        if (index < d.skipBelow) {
            av_frame_unref(fr);
            continue;
        }
        d.skipBelow = -1;
        // Returns the same scaler as long as size and pixel format stay the same and makes a new
        // one when they change. Input and output sizes are equal, so only the format is converted.
        d.scaler = sws_getCachedContext(d.scaler, fr->width, fr->height,
                                        static_cast<AVPixelFormat>(fr->format), fr->width, fr->height,
                                        AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!d.scaler) return false;
        out.time = t;
        out.index = index;
        out.width = fr->width;
        out.height = fr->height;
        out.pixels.resize(static_cast<std::size_t>(fr->width) * fr->height);
        std::uint8_t* dst[4] = {reinterpret_cast<std::uint8_t*>(out.pixels.data()), nullptr, nullptr,
                                nullptr};
        // Four bytes a pixel and no padding between rows, to match the vector; the source rows may
        // be padded and use their own line sizes.
        int dstStride[4] = {fr->width * 4, 0, 0, 0};
        sws_scale(d.scaler, fr->data, fr->linesize, 0, fr->height, dst, dstStride);
        av_frame_unref(fr);
        return true;
    }
}

bool FfmpegCodec::Seek(double seconds) {
    FfmpegState& d = *impl_;
    if (!d.codec) return false;
    seconds = std::max(0.0, seconds);
    // From seconds to ticks: 2 s with a time base of 1/12800 is 25600 ticks after startPts.
    std::int64_t target = d.startPts + static_cast<std::int64_t>(seconds / d.timeBase);
    // Backward, because decoding can start only at a keyframe and must reach the wanted frame from
    // before it.
    int rc = av_seek_frame(d.format.get(), d.stream, target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) rc = av_seek_frame(d.format.get(), d.stream, d.startPts, AVSEEK_FLAG_BACKWARD);
    // Drops the frames and references held from the old position, and makes a decoder that had
    // reached the end accept packets again. drained must be reset with it.
    avcodec_flush_buffers(d.codec.get());
    d.drained = false;
    // The frame shown at `seconds` is the last one starting at or before it.
    d.skipBelow = static_cast<std::int64_t>(std::floor(seconds * d.frameRate + 1e-6));
    // A seek to the very end of 250 frames gives 250, a number no frame has. Held to 249, it still
    // returns the last picture.
    if (info_.frameCount > 0) d.skipBelow = std::min(d.skipBelow, info_.frameCount - 1);
    return rc >= 0;
}

bool FfmpegCodec::DecodeAudio(std::vector<float>& samples, int& channels, int& rate, std::string* error) {
    samples.clear();
    // A context of its own, so reading the sound does not move the picture track.
    FormatPtr f = OpenFormat(impl_->path, error);
    if (!f) return false;
    int s = av_find_best_stream(f.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (s < 0) {
        SetError(error, "it has no sound track");
        return false;
    }
    CodecPtr c = OpenCodec(f->streams[s], error);
    if (!c) return false;
    // One or two channels are kept and more are mixed down to two, so six become two.
    channels = std::min(2, std::max(1, c->ch_layout.nb_channels));
    rate = c->sample_rate;
    if (rate <= 0) {
        SetError(error, "its sound has no rate");
        return false;
    }
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* swr = nullptr;
    // The rate is the same on both sides, so only the sample format and the channel layout change.
    if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, rate, &c->ch_layout, c->sample_fmt, rate, 0,
                            nullptr) < 0 ||
        swr_init(swr) < 0) {
        swr_free(&swr);
        SetError(error, "cannot convert its sound");
        return false;
    }
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    // Takes out every frame the decoder has ready. It runs after each packet and once more after
    // the final flush.
    auto drain = [&] {
        while (avcodec_receive_frame(c.get(), frame.get()) == 0) {
            // An upper bound, not the exact count. The vector grows by that much and is cut back
            // to what was written: if room is 1024 and n is 1000 in stereo, it grows by 2048
            // floats and keeps 2000.
            int room = swr_get_out_samples(swr, frame->nb_samples);
            std::size_t at = samples.size();
            samples.resize(at + static_cast<std::size_t>(room) * channels);
            // Taken after the resize, which may have moved the samples.
            std::uint8_t* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
            int n = swr_convert(swr, &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                frame->nb_samples);
            // A negative n is a failed conversion and adds nothing.
            samples.resize(at + static_cast<std::size_t>(std::max(0, n)) * channels);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(f.get(), packet.get()) >= 0) {
        // A packet the decoder refuses is passed over, so a damaged one does not end the whole
        // track.
        if (packet->stream_index == s && avcodec_send_packet(c.get(), packet.get()) >= 0) drain();
        av_packet_unref(packet.get());
    }
    // Brings out the last frames held in the decoder; without it the end of the sound would be
    // missing for codecs that delay their output.
    avcodec_send_packet(c.get(), nullptr);
    drain();
    swr_free(&swr);
    if (samples.empty()) {
        SetError(error, "its sound track is empty");
        return false;
    }
    return true;
}

} // namespace engine

// The name must equal kCodecFactory, by which the engine looks it up. C linkage keeps it
// unmangled, and default visibility keeps it exported even if the module is built with hidden
// symbols.
extern "C" __attribute__((visibility("default"))) engine::video_detail::Codec* tovra_video_codec_create() {
    return new engine::FfmpegCodec();
}
