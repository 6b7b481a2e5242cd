/*
 * Resamples stretches of clips and sums them into one interleaved stereo buffer. BeginBlock must
 * come first: it fixes the block's length and clears the buffer, and Add writes only inside those
 * bounds. Add turns a segment's seconds into output frames and its pitch into a step in source
 * frames, then picks the Render variant for the clip's channel count and looping. Sums are not
 * limited, so overlapping voices can exceed -1..1.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {
namespace {

template <int Channels>
inline void MixFrame(float* __restrict out, const float* __restrict src, std::size_t a, std::size_t b,
                     float t, float gain) {
    if constexpr (Channels == 1) {
        const float s = src[a] + (src[b] - src[a]) * t;
        out[0] += s * gain;
        out[1] += s * gain;
    } else {
        out[0] += (src[2 * a] + (src[2 * b] - src[2 * a]) * t) * gain;
        out[1] += (src[2 * a + 1] + (src[2 * b + 1] - src[2 * a + 1]) * t) * gain;
    }
}

template <int Channels, bool Loop>
void Render(float* __restrict out, int count, const float* __restrict src, std::size_t frames, double pos,
            double step, float gainStart, float gainStep) {
    const double end = static_cast<double>(frames);
    int i = 0;
    while (i < count) {
        // Removes whole clip lengths at once, so a start at the very end or a step longer than the
        // clip still lands inside: with 100 frames, 250 becomes 50.
        if constexpr (Loop) {
            if (pos >= end) pos -= end * std::floor(pos / end);
        }
        // Frames whose both neighbours lie inside the clip take the plain path, without checks.
        const double room = (end - 1.0 - pos) / step;
        // Rounding down keeps a + 1 inside the clip. With 100 frames, pos 97.5 and step 1, room is
        // 1.5, so one frame goes the plain way and the next, at 98.5, takes the checked path
        // below. The minimum is taken as a double so that the cast cannot overflow.
        const int plain = room > 0.0 ? static_cast<int>(std::min<double>(room, count - i)) : 0;
        for (const int stop = i + plain; i < stop; ++i) {
            const std::size_t a = static_cast<std::size_t>(pos);
            MixFrame<Channels>(out + 2 * i, src, a, a + 1, static_cast<float>(pos - static_cast<double>(a)),
                               gainStart + gainStep * static_cast<float>(i)); // no running sum: it drifts
            pos += step;
        }
        if (i == count) break;
        // The last frame of the clip: interpolate towards the start when looping, else hold it.
        std::size_t a = std::min(static_cast<std::size_t>(pos), frames - 1);
        std::size_t b = a + 1 < frames ? a + 1 : (Loop ? 0 : frames - 1);
        // When a held last frame has a equal to b, their difference is 0, so a fraction above 1
        // does no harm.
        MixFrame<Channels>(out + 2 * i, src, a, b, static_cast<float>(pos - static_cast<double>(a)),
                           gainStart + gainStep * static_cast<float>(i));
        pos += step;
        ++i;
    }
}

} // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate) {
    if (sampleRate <= 0) throw std::invalid_argument("audio mixer: the sample rate must be positive");
}

int AudioMixer::BeginBlock(double seconds) {
    seconds_ = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    // At 44100 Hz a 1/64 s block is 689.0625 frames: 689 are returned and 0.0625 is kept, so every
    // sixteenth block has 690.
    carry_ = std::min(carry_ + seconds_ * sampleRate_, 1e9); // keeps the frame count an int
    frames_ = static_cast<int>(std::floor(carry_));
    carry_ -= frames_;
    buffer_.assign(static_cast<std::size_t>(frames_) * 2, 0.0f);
    return frames_;
}

void AudioMixer::Add(const AudioSegment& s) {
    if (!s.clip || s.clip->samples() == 0 || frames_ == 0 || seconds_ <= 0.0 || s.pitch <= 0.0) return;
    // Scales by the block's real frame count, not the sample rate, so a segment lasting to the
    // block's end fills its last frame even when the carry made the block one frame longer.
    const double perSecond = frames_ / seconds_;
    const int f0 = std::clamp(static_cast<int>(std::lround(s.timeStart * perSecond)), 0, frames_);
    const int f1 = std::clamp(static_cast<int>(std::lround(s.timeEnd * perSecond)), 0, frames_);
    const int count = f1 - f0;
    if (count <= 0) return;
    const double rate = s.clip->frequency();
    const double pos = s.clipStart * rate;
    // A 22050 Hz clip at pitch 1 in a 44100 Hz stream moves 0.5 source frames per output frame.
    const double step = s.pitch * rate / sampleRate_;
    // Divides by count - 1 so that the last frame gets gainEnd itself; a single frame gets
    // gainStart.
    const float gainStep = count > 1 ? (s.gainEnd - s.gainStart) / static_cast<float>(count - 1) : 0.0f;
    float* out = buffer_.data() + 2 * static_cast<std::size_t>(f0);
    const float* src = s.clip->data().data();
    const std::size_t frames = s.clip->samples();
    if (s.clip->channels() == 1)
        s.loop ? Render<1, true>(out, count, src, frames, pos, step, s.gainStart, gainStep)
               : Render<1, false>(out, count, src, frames, pos, step, s.gainStart, gainStep);
    else
        s.loop ? Render<2, true>(out, count, src, frames, pos, step, s.gainStart, gainStep)
               : Render<2, false>(out, count, src, frames, pos, step, s.gainStart, gainStep);
}

} // namespace engine
