/*
 * Checks the key before preparing anything, so without it the sequence is neither initialised nor
 * played. The key is removed right after Play, not at the narration's end, so a narration cut
 * short uses it up too.
 */
#include "audio/PlayAudioCueSequenceOnceWithKey.h"

#include "userdata/UserDataManager.h"

TOVRA_REGISTER_TYPE(PlayAudioCueSequenceOnceWithKey, "PlayAudioCueSequenceOnceWithKey");

void PlayAudioCueSequenceOnceWithKey::Register(engine::TypeBuilder<PlayAudioCueSequenceOnceWithKey>& t) {
    t.Base<AudioCueSequence>();
    t.Setting("oneTimeKey", &PlayAudioCueSequenceOnceWithKey::oneTimeKey);
}

void PlayAudioCueSequenceOnceWithKey::FirstFrame() {
    if (!(userDataContainsKey ? userDataContainsKey(oneTimeKey) : UserDataManager::ContainsKey(oneTimeKey)))
        return;
    InitializeSequence(0);
    Play();
    if (userDataRemoveKey)
        userDataRemoveKey(oneTimeKey);
    else
        UserDataManager::RemoveKey(oneTimeKey);
}
