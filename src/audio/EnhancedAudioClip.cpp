/*
 * Cues in one clip as a timed routine: start pause, playback with start messages, end pause, end
 * messages, then a wait for Advance unless the clip advances by itself. CueIn and CueInNoTimeScale
 * differ in the clock and share CueInRoutine; RepeatRoutine takes the playback part alone. Both
 * routines set up the source through StartPlayback. Settings are copied into the routine, while
 * the shared Runtime carries the times and the advance flag between copies.
 */
#include "audio/EnhancedAudioClip.h"

#include "audio/AudioClipSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

#include <algorithm>

TOVRA_REGISTER_TYPE(EnhancedAudioClip, "EnhancedAudioClip");

std::optional<EnhancedAudioClip> EnhancedAudioClip::current;
std::optional<EnhancedAudioClip> EnhancedAudioClip::currentVoiceOver;

EnhancedAudioClip::EnhancedAudioClip() : runtime_(std::make_shared<Runtime>()) {}

void EnhancedAudioClip::Register(engine::TypeBuilder<EnhancedAudioClip>& t) {
    t.Setting("enabled", &EnhancedAudioClip::enabled);
    t.Setting("audioClipSource", &EnhancedAudioClip::audioClipSource);
    t.Setting("startTime", &EnhancedAudioClip::startTime);
    t.Setting("endTime", &EnhancedAudioClip::endTime);
    t.Setting("startPause", &EnhancedAudioClip::startPause);
    t.Setting("endPause", &EnhancedAudioClip::endPause);
    t.Setting("autoAdvance", &EnhancedAudioClip::autoAdvance);
    t.Setting("playbackStartMessages", &EnhancedAudioClip::playbackStartMessages);
    t.Setting("showPlaybackStartMessages", &EnhancedAudioClip::showPlaybackStartMessages);
    t.Setting("playbackStartMessagesDelay", &EnhancedAudioClip::playbackStartMessagesDelay);
    t.Setting("playbackEndMessages", &EnhancedAudioClip::playbackEndMessages);
    t.Setting("showPlaybackEndMessages", &EnhancedAudioClip::showPlaybackEndMessages);
    t.Setting("playbackEndMessagesDelay", &EnhancedAudioClip::playbackEndMessagesDelay);
}

EnhancedAudioClip EnhancedAudioClip::Copy(const EnhancedAudioClip& other) {
    EnhancedAudioClip copy = other;
    // Advance on the copy no longer reaches the original's cue-in; the clip source pointer is
    // still shared, so both draw from the same source.
    copy.runtime_ = std::make_shared<Runtime>();
    return copy;
}

void EnhancedAudioClip::Reset() const {
    for (auto& m : playbackStartMessages)
        m.Reset();
    for (auto& m : playbackEndMessages)
        m.Reset();
}

void EnhancedAudioClip::Advance() {
    runtime_->advance = true;
}

engine::Routine EnhancedAudioClip::CueIn(engine::AudioSource* audioSource) const {
    // The raw pointer becomes a Ref before the routine first waits, since the source can be
    // destroyed during a pause.
    return CueInRoutine(*this, engine::Ref<engine::AudioSource>(audioSource), false);
}

engine::Routine EnhancedAudioClip::CueInNoTimeScale(engine::AudioSource* audioSource) const {
    return CueInRoutine(*this, engine::Ref<engine::AudioSource>(audioSource), true);
}

engine::Routine EnhancedAudioClip::Repeat(engine::AudioSource* audioSource) const {
    return RepeatRoutine(*this, engine::Ref<engine::AudioSource>(audioSource));
}

float EnhancedAudioClip::StartPlayback(engine::AudioSource* source, bool ignoreListenerPause) const {
    Runtime& rt = *runtime_;
    if (!source) {
        // The source went with its object: nothing sounds, the pauses and messages still run.
        rt.playbackStartTime = std::max(startTime, 0.0f);
        rt.playbackEndTime = 0;
        return 0;
    }
    if (audioClipSource) {
        source->SetClip(audioClipSource->GetNextClip());
        source->SetVolume(audioClipSource->volume);
        source->SetPitch(audioClipSource->pitch);
        if (ignoreListenerPause) source->SetIgnoreListenerPause(true);
    } else {
        source->SetClip(nullptr);
    }
    const auto& clip = source->clip();
    rt.playbackStartTime = std::max(startTime, 0.0f);
    // With startTime 2 and endTime 5 the span is 3 seconds; with endTime 0 and a clip of 10
    // seconds it is 8.
    rt.playbackEndTime = clip ? (endTime > 0 ? endTime : static_cast<float>(clip->length())) : 0.0f;
    // The source clamps a start beyond the clip to its end, as a player would.
    source->SetTime(rt.playbackStartTime);
    source->Play();
    return clip ? rt.playbackEndTime - rt.playbackStartTime : 0.0f;
}

engine::Routine EnhancedAudioClip::CueInRoutine(EnhancedAudioClip clip,
                                                engine::Ref<engine::AudioSource> source, bool realTime) {
    if (!clip.enabled) co_return;
    current = clip;
    // Cleared at the start, so an Advance from before this cue-in does not count; one that arrives
    // during playback stays set and lets the last wait pass at once.
    clip.runtime_->advance = false;
    clip.runtime_->audioSource = source;

    co_await engine::WaitSeconds(clip.startPause, realTime);

    float remaining = clip.StartPlayback(source.get(), realTime);
    if (clip.audioClipSource && clip.audioClipSource->isVoiceOver) currentVoiceOver = clip;
    clip.runtime_->internalTime = source ? static_cast<float>(source->time()) : 0.0f;

    for (auto& m : clip.playbackStartMessages) {
        m.Send();
        if (clip.playbackStartMessagesDelay > 0) {
            co_await engine::WaitSeconds(clip.playbackStartMessagesDelay, realTime);
            // The delays run while the clip sounds, so they come off its span: 3 seconds with two
            // messages 0.5 apart leave 2 to wait. Delays longer than the span leave nothing to
            // wait.
            remaining -= clip.playbackStartMessagesDelay;
        }
    }
    if (source && source->clip() && remaining > 0) co_await engine::WaitSeconds(remaining, realTime);

    // An endTime before the clip's own end leaves the source still playing here, so it is halted
    // before the end pause.
    if (auto* s = source.get()) s->Pause();
    co_await engine::WaitSeconds(clip.endPause, realTime);

    for (auto& m : clip.playbackEndMessages) {
        m.Send();
        if (clip.playbackEndMessagesDelay > 0)
            co_await engine::WaitSeconds(clip.playbackEndMessagesDelay, realTime);
    }
    if (clip.autoAdvance) co_return;
    while (!clip.runtime_->advance)
        co_await engine::NextFrame();
}

engine::Routine EnhancedAudioClip::RepeatRoutine(EnhancedAudioClip clip,
                                                 engine::Ref<engine::AudioSource> source) {
    // Neither enabled nor the advance flag is looked at here; the start and end times in the
    // shared state are set anew.
    float span = clip.StartPlayback(source.get(), false);
    if (source && source->clip() && span > 0) co_await engine::Seconds(span);
    if (auto* s = source.get()) s->Pause();
}
