/*
 * Looks up the object's audio source once, in Awake; without one at that moment, or after it is
 * gone, StopAudio does nothing.
 */
#include "audio/AudioStopper.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(AudioStopper, "AudioStopper");

void AudioStopper::Register(engine::TypeBuilder<AudioStopper>& t) {
    t.Base<engine::Component>();
    t.Message("StopAudio", &AudioStopper::StopAudio);
}

void AudioStopper::Awake() {
    audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

void AudioStopper::StopAudio() {
    if (auto* s = audioSource.get()) s->Stop();
}
