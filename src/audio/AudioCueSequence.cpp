/*
 * Plays a list of enhanced clips in order by way of two routines. Play resets the enabled clips,
 * then WaitForWebCam polls the optional camera test and starts PlaySequence, which awaits the
 * cue-in of each enabled clip. The clip being played is kept in current, through which Advance
 * releases it.
 */
#include "audio/AudioCueSequence.h"

#include "engine/audio/AudioSource.h"

TOVRA_REGISTER_TYPE(AudioCueSequence, "AudioCueSequence");

std::function<AudioCueSequence::WebCamReadyTest(engine::SceneObject*)> AudioCueSequence::findWebCamPhoto;

void AudioCueSequence::Register(engine::TypeBuilder<AudioCueSequence>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("audioClips", &AudioCueSequence::audioClips);
    t.Message("Play", &AudioCueSequence::Play);
    t.Message("Stop", &AudioCueSequence::Stop);
    t.Message("Advance", &AudioCueSequence::Advance);
}

void AudioCueSequence::Start() {
    FirstFrame();
}

void AudioCueSequence::FirstFrame() {
    Play();
}

void AudioCueSequence::Play() {
    InitializeSequence(0);
    StartRoutine(WaitForWebCam(), "WaitForWebCam");
}

// The source is silenced as well as the routines, because ending a cue-in routine midway skips the
// pause at its end.
void AudioCueSequence::Stop() {
    if (auto* source = cachedAudio()) source->Stop();
    StopAllRoutines();
}

void AudioCueSequence::Advance() {
    if (current) current->Advance();
}

void AudioCueSequence::InitializeSequence(int startIndex) {
    for (std::size_t i = startIndex > 0 ? static_cast<std::size_t>(startIndex) : 0; i < audioClips.size();
         ++i)
        if (audioClips[i].enabled) audioClips[i].Reset();
}

engine::Routine AudioCueSequence::WaitForWebCam() {
    WebCamReadyTest ready = findWebCamPhoto ? findWebCamPhoto(gameObject()) : WebCamReadyTest();
    if (ready)
        while (!ready())
            co_await engine::NextFrame();
    StartRoutine(PlaySequence(0), "PlaySequence");
    co_await engine::NextFrame();
}

engine::Routine AudioCueSequence::PlaySequence(int startIndex) {
    // By index, not iterator: subclasses may change the list while a clip plays.
    for (std::size_t i = startIndex > 0 ? static_cast<std::size_t>(startIndex) : 0; i < audioClips.size();
         ++i) {
        if (!audioClips[i].enabled) continue;
        // The copy shares its run-time state with the cue-in, so Advance reaches this clip even
        // after the list has changed.
        current = audioClips[i];
        co_await current->CueIn(cachedAudio());
    }
}
