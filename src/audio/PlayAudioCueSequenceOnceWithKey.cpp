#include "audio/PlayAudioCueSequenceOnceWithKey.h"

TOVRA_REGISTER_TYPE(PlayAudioCueSequenceOnceWithKey, "PlayAudioCueSequenceOnceWithKey");

std::function<bool(const std::string&)> PlayAudioCueSequenceOnceWithKey::userDataContainsKey;
std::function<void(const std::string&)> PlayAudioCueSequenceOnceWithKey::userDataRemoveKey;

void PlayAudioCueSequenceOnceWithKey::Register(engine::TypeBuilder<PlayAudioCueSequenceOnceWithKey>& t) {
    t.Base<AudioCueSequence>();
    t.Setting("oneTimeKey", &PlayAudioCueSequenceOnceWithKey::oneTimeKey);
}

void PlayAudioCueSequenceOnceWithKey::FirstFrame() {
    if (!userDataContainsKey || !userDataContainsKey(oneTimeKey)) return;
    InitializeSequence(0);
    Play();
    if (userDataRemoveKey) userDataRemoveKey(oneTimeKey);
}
