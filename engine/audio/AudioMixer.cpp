#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {
namespace {

template <int Channels, bool Loop>
void Render(float* out, int count, const float* src, std::size_t frames, double pos, double step,
            float gainStart, float gainStep) {
    const double end = static_cast<double>(frames);
    for (int i = 0; i < count; ++i) {
        if constexpr (Loop) {
            if (pos >= end) pos -= end * std::floor(pos / end);
        }
        std::size_t a = static_cast<std::size_t>(pos);
        if (a >= frames) a = frames - 1; // rounding at the very end of a clip that does not loop
        std::size_t b = a + 1;
        if (b >= frames) b = Loop ? 0 : frames - 1;
        const float t = static_cast<float>(pos - static_cast<double>(a));
        const float gain = gainStart + gainStep * static_cast<float>(i); // no running sum: it drifts
        if constexpr (Channels == 1) {
            const float s = src[a] + (src[b] - src[a]) * t;
            out[2 * i] += s * gain;
            out[2 * i + 1] += s * gain;
        } else {
            const float l = src[2 * a] + (src[2 * b] - src[2 * a]) * t;
            const float r = src[2 * a + 1] + (src[2 * b + 1] - src[2 * a + 1]) * t;
            out[2 * i] += l * gain;
            out[2 * i + 1] += r * gain;
        }
        pos += step;
    }
}

} // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate) {
    if (sampleRate <= 0) throw std::invalid_argument("audio mixer: the sample rate must be positive");
}

int AudioMixer::BeginBlock(double seconds) {
    seconds_ = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    carry_ += seconds_ * sampleRate_;
    frames_ = static_cast<int>(std::floor(carry_));
    carry_ -= frames_;
    buffer_.assign(static_cast<std::size_t>(frames_) * 2, 0.0f);
    return frames_;
}

void AudioMixer::Add(const AudioSegment& s) {
    if (!s.clip || s.clip->samples() == 0 || frames_ == 0 || seconds_ <= 0.0 || s.pitch <= 0.0) return;
    const double perSecond = frames_ / seconds_;
    const int f0 = std::clamp(static_cast<int>(std::lround(s.timeStart * perSecond)), 0, frames_);
    const int f1 = std::clamp(static_cast<int>(std::lround(s.timeEnd * perSecond)), 0, frames_);
    const int count = f1 - f0;
    if (count <= 0) return;
    const double rate = s.clip->frequency();
    const double pos = s.clipStart * rate;
    const double step = s.pitch * rate / sampleRate_;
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
