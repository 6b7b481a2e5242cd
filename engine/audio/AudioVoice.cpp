/*
 * Keeps the playback state of one sound source and its one-shots as plain numbers, and turns each
 * time step into the clip stretches heard during it. The play, pause, stop and seek calls only
 * change that state; nothing reaches a mixer until Advance, which works out the gain once and
 * passes it to AdvanceMain and AdvanceOneShot. Both describe what was heard as an AudioSegment
 * whose times are seconds within the step. A last gain of -1 marks a break in the sound, so the
 * next segment starts at the current gain instead of ramping from an old one.
 */
#include "engine/audio/AudioVoice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Sums of frame steps never land exactly on a clip's end or a delay's expiry; what is left below
// this is taken as reached, so a 1 s clip advanced by sixty 1/60 s steps ends on the sixtieth.
constexpr double kEpsilon = 1e-9;

// std::clamp lets NaN through, so the setters replace non-finite values before clamping. An
// infinite volume therefore becomes 0, not 1.
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

} // namespace

AudioVoice::AudioVoice() = default;
AudioVoice::~AudioVoice() = default;

void AudioVoice::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    state_ = State::Stopped;
    paused_ = false;
    position_ = 0.0;
    delay_ = 0.0;
    positionSet_ = false;
    lastGain_ = -1.0f;
}

void AudioVoice::SetTime(double seconds) {
    const double length = clip_ ? clip_->length() : 0.0;
    position_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, length) : 0.0;
    // Tells the next StartPlaying to keep this position. Advance clears it once the voice's clock
    // moves.
    positionSet_ = true;
}

void AudioVoice::SetVolume(float volume) {
    volume_ = std::clamp(Finite(volume, 0.0f), 0.0f, 1.0f);
}

void AudioVoice::SetPitch(float pitch) {
    pitch_ = std::clamp(Finite(pitch, 1.0f), 0.0f, 3.0f);
}

void AudioVoice::StartPlaying(double delay) {
    if (!clip_) return;
    // Playing again while playing replays from the start, as a button pressed twice should; a
    // position just set (seek, then play) wins. A paused voice goes on from where it was held.
    if (state_ != State::Stopped && !paused_ && !positionSet_) position_ = 0.0;
    lastGain_ = -1.0f; // every start is a break in the sound: no ramp from what played before
    positionSet_ = false;
    paused_ = false;
    if (delay > 0.0) {
        state_ = State::Delayed;
        delay_ = delay;
    } else {
        state_ = State::Playing;
        // A pending delay is dropped: a voice paused with 2 s left to wait plays at once.
        delay_ = 0.0;
    }
}

void AudioVoice::Play() {
    StartPlaying(0.0);
}

void AudioVoice::Play(double delaySeconds) {
    StartPlaying(std::isfinite(delaySeconds) ? delaySeconds : 0.0);
}

void AudioVoice::Pause() {
    if (state_ != State::Stopped) paused_ = true;
    // Each one-shot has its own flag, so one added after this call sounds even though the voice is
    // paused.
    for (auto& shot : oneShots_)
        shot.paused = true;
}

void AudioVoice::UnPause() {
    paused_ = false;
    for (auto& shot : oneShots_)
        shot.paused = false;
}

void AudioVoice::Stop() {
    state_ = State::Stopped;
    paused_ = false;
    position_ = 0.0;
    delay_ = 0.0;
    positionSet_ = false;
    lastGain_ = -1.0f;
    oneShots_.clear();
}

void AudioVoice::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        Log::Warning("PlayOneShot was called without an audio clip");
        return;
    }
    // New shots go to the back and erase_if keeps their order, so the front one is the oldest.
    if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
    OneShot shot;
    shot.clip = std::move(clip);
    shot.volumeScale = std::max(Finite(volumeScale, 0.0f), 0.0f);
    oneShots_.push_back(std::move(shot));
}

bool AudioVoice::isPlaying() const {
    if (state_ != State::Stopped && !paused_) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) { return !s.paused; });
}

double AudioVoice::SecondsUntilChange() const {
    double next = std::numeric_limits<double>::infinity();
    if (pitch_ <= 0) return next;
    if (!paused_ && state_ == State::Delayed) next = delay_;
    // Clip time becomes clock time by dividing by pitch: at 1 s of a 3 s clip with pitch 2, (3 -
    // 1) / 2 = 1 s.
    if (!paused_ && state_ == State::Playing && !loop_ && clip_)
        next = std::max(0.0, clip_->length() - position_) / pitch_;
    for (const OneShot& s : oneShots_)
        if (!s.paused && s.clip) next = std::min(next, std::max(0.0, s.clip->length() - s.position) / pitch_);
    return next;
}

float AudioVoice::Gain() const {
    if (mute_) return 0.0f;
    return volume_ * (group_ ? group_->EffectiveVolume() : 1.0f) * AudioListener::Volume();
}

void AudioVoice::Advance(double dt, AudioMixer* mixer) {
    if (!(dt > 0.0) || !std::isfinite(dt)) return;
    if (AudioListener::IsPaused() && !ignoreListenerPause_) {
        // Leaving before positionSet_ is cleared keeps a seek made during the pause valid for a
        // later Play().
        lastGain_ = -1.0f;
        for (auto& shot : oneShots_)
            shot.lastGain = -1.0f;
        return;
    }
    positionSet_ = false;
    const float gain = Gain();
    if (state_ != State::Stopped && !paused_)
        AdvanceMain(dt, mixer, gain);
    else
        lastGain_ = -1.0f;
    // The predicate does the advancing and returns true for a finished shot. It is applied exactly
    // once per element, so no shot moves twice in a step.
    std::erase_if(oneShots_,
                  [&](OneShot& shot) { return AdvanceOneShot(shot, dt, mixer, gain * shot.volumeScale); });
}

void AudioVoice::AdvanceMain(double dt, AudioMixer* mixer, float gain) {
    double t = 0.0;
    if (state_ == State::Delayed) {
        if (delay_ > dt + kEpsilon) {
            delay_ -= dt;
            return;
        }
        // The delay ends inside this step, so sound starts t seconds in: a delay of 0.004 in a
        // step of 0.016 leaves 0.012 s of playback.
        t = std::min(delay_, dt);
        delay_ = 0.0;
        state_ = State::Playing;
    }
    // Tested after the delay, so a delay still runs out at pitch 0, and before the division by
    // pitch.
    if (pitch_ <= 0.0f) {
        lastGain_ = -1.0f;
        return;
    }
    // clip_ is set here: StartPlaying refuses to start without one, and SetClip stops the voice on
    // a change.
    const double length = clip_->length();
    const double pitch = pitch_;
    const double rest = dt - t;
    AudioSegment segment;
    segment.clip = clip_.get();
    segment.clipStart = position_;
    segment.pitch = pitch;
    segment.loop = loop_;
    segment.timeStart = t;
    segment.gainStart = lastGain_ >= 0.0f ? lastGain_ : gain;
    segment.gainEnd = gain;

    if (loop_ && length > 0.0) {
        segment.timeEnd = dt;
        // The remainder wraps any number of rounds: in a 2 s clip, 1.9 + 0.2 * 1.5 = 2.2 becomes
        // 0.2. A clip of length 0 takes the other branch and ends.
        position_ = std::fmod(position_ + rest * pitch, length);
        lastGain_ = gain;
    } else {
        const double toEnd = (length - position_) / pitch;
        if (toEnd <= rest + kEpsilon) {
            segment.timeEnd = t + std::max(toEnd, 0.0);
            state_ = State::Stopped;
            position_ = 0.0;
            lastGain_ = -1.0f;
        } else {
            segment.timeEnd = dt;
            position_ += rest * pitch;
            lastGain_ = gain;
        }
    }
    if (mixer && segment.timeEnd > segment.timeStart) mixer->Add(segment);
}

// Returns true at the clip's end, which makes Advance remove the shot. With 0.5 s of clip left at
// pitch 2, toEnd is 0.25, so a longer step closes the segment there.
bool AudioVoice::AdvanceOneShot(OneShot& shot, double dt, AudioMixer* mixer, float gain) {
    if (shot.paused || pitch_ <= 0.0f) {
        shot.lastGain = -1.0f;
        return false;
    }
    const double pitch = pitch_;
    const double toEnd = (shot.clip->length() - shot.position) / pitch;
    AudioSegment segment;
    segment.clip = shot.clip.get();
    segment.clipStart = shot.position;
    segment.pitch = pitch;
    segment.gainStart = shot.lastGain >= 0.0f ? shot.lastGain : gain;
    segment.gainEnd = gain;
    const bool ends = toEnd <= dt + kEpsilon;
    segment.timeEnd = ends ? std::max(toEnd, 0.0) : dt;
    if (mixer && segment.timeEnd > 0.0) mixer->Add(segment);
    shot.position += segment.timeEnd * pitch;
    shot.lastGain = gain;
    return ends;
}

} // namespace engine
