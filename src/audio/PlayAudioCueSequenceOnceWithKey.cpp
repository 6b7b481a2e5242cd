/*
 * Gates the narration on a key in the user's data: present, the clips are readied and played and
 * the key is taken out; absent, neither happens.
 */
#include "audio/PlayAudioCueSequenceOnceWithKey.h"

#include "userdata/UserDataManager.h"

TOVRA_REGISTER_TYPE(PlayAudioCueSequenceOnceWithKey, "PlayAudioCueSequenceOnceWithKey");

// The signed-in user's dictionary; tests put their own in its place.
std::function<bool(const std::string&)> PlayAudioCueSequenceOnceWithKey::userDataContainsKey =
    [](const std::string& key) { return UserDataManager::ContainsKey(key); };
std::function<void(const std::string&)> PlayAudioCueSequenceOnceWithKey::userDataRemoveKey =
    [](const std::string& key) { UserDataManager::RemoveKey(key); };

void PlayAudioCueSequenceOnceWithKey::Register(engine::TypeBuilder<PlayAudioCueSequenceOnceWithKey>& t) {
    t.Base<AudioCueSequence>();
    t.Setting("oneTimeKey", &PlayAudioCueSequenceOnceWithKey::oneTimeKey);
}

void PlayAudioCueSequenceOnceWithKey::FirstFrame() {
    if (!userDataContainsKey || !userDataContainsKey(oneTimeKey)) return;
    InitializeSequence(0);
    Play();
    // The key goes as soon as the narration has been started, not when it ends, so one stopped
    // midway does not play again on its account.
    if (userDataRemoveKey) userDataRemoveKey(oneTimeKey);
}
