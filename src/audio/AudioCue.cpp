/*
 * Runs cues as coroutines: start a clip, reach the objects one by one with a delay after each,
 * wait out the rest of the clip, then send the done messages. CueIn only wraps its arguments; the
 * static CueInRoutine does the work on its own copy of the cue, so the owner may change or
 * disappear during a wait.
 */
#include "audio/AudioCue.h"

#include "audio/AudioClipSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

TOVRA_REGISTER_TYPE(AudioCue, "AudioCue");
TOVRA_REGISTER_TYPE(AudioCue2, "AudioCue2");

void AudioCue::Register(engine::TypeBuilder<AudioCue>& t) {
    t.Setting("audioClip", &AudioCue::audioClip);
    t.Setting("delayBetweenObjects", &AudioCue::delayBetweenObjects);
    t.Setting("objects", &AudioCue::objects);
}

void AudioCue::Initialize() const {
    for (auto& o : objects)
        o.Initialize();
}

void AudioCue::InitializeCueArray(const std::vector<AudioCue>& audioCues) {
    for (auto& cue : audioCues)
        cue.Initialize();
}

void AudioCue::Reset() const {
    for (auto& o : objects)
        o.Reset();
}

engine::Routine AudioCue::CueIn(engine::AudioSource* audioSource) const {
    return CueInRoutine(*this, engine::Ref<engine::AudioSource>(audioSource));
}

// By value on purpose: the parameters live in the coroutine frame, whereas `this` or a reference
// could dangle after a co_await.
engine::Routine AudioCue::CueInRoutine(AudioCue cue, engine::Ref<engine::AudioSource> source) {
    if (auto* s = source.get()) {
        s->SetClip(cue.audioClip);
        s->SetVolume(1);
        s->Play();
    }
    // The clip time not yet covered by the delays. A 5 s clip with three objects 1 s apart leaves
    // 2 s to wait after the last; if the delays outlast the clip, the done messages follow at
    // once.
    float remaining = cue.audioClip ? static_cast<float>(cue.audioClip->length()) : 0.0f;
    for (auto& o : cue.objects) {
        o.Reach();
        if (cue.delayBetweenObjects > 0) {
            co_await engine::Seconds(cue.delayBetweenObjects);
            remaining -= cue.delayBetweenObjects;
        }
    }
    if (cue.audioClip && remaining > 0) co_await engine::Seconds(remaining);
    for (auto& o : cue.objects)
        o.Done();
    cue.Reset();
}

void AudioCue2::Register(engine::TypeBuilder<AudioCue2>& t) {
    t.Setting("audioClip", &AudioCue2::audioClip);
    t.Setting("delayBetweenObjects", &AudioCue2::delayBetweenObjects);
    t.Setting("objects", &AudioCue2::objects);
}

engine::Routine AudioCue2::CueIn(engine::AudioSource* audioSource) const {
    return CueInRoutine(*this, engine::Ref<engine::AudioSource>(audioSource));
}

engine::Routine AudioCue2::CueInRoutine(AudioCue2 cue, engine::Ref<engine::AudioSource> source) {
    // Stays 0 without a source or a clip, so then only the delays pace the objects.
    float remaining = 0;
    if (auto* s = source.get()) {
        auto& clipSource = cue.audioClip.audioClipSource;
        s->SetClip(clipSource ? clipSource->GetNextClip() : nullptr);
        if (clipSource) {
            s->SetVolume(clipSource->volume);
            s->SetPitch(clipSource->pitch);
        }
        s->Play();
        if (s->clip()) remaining = static_cast<float>(s->clip()->length());
    }
    for (auto& o : cue.objects) {
        o.Reach();
        if (cue.delayBetweenObjects > 0) {
            co_await engine::Seconds(cue.delayBetweenObjects);
            remaining -= cue.delayBetweenObjects;
        }
    }
    if (remaining > 0) co_await engine::Seconds(remaining);
    for (auto& o : cue.objects)
        o.Done();
}
