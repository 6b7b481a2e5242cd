#pragma once

#include "audio/AudioCueSequence.h"

#include <functional>
#include <string>

// A narration played once: on its first frame, if the signed-in user's data holds `oneTimeKey`, it
// plays and the key is removed, so later instances of the screen stay silent.
class PlayAudioCueSequenceOnceWithKey : public AudioCueSequence {
public:
    std::string oneTimeKey;

    // The signed-in user's dictionary (UserDataManager) answers unless a function is set here (tests).
    static inline std::function<bool(const std::string&)> userDataContainsKey;
    static inline std::function<void(const std::string&)> userDataRemoveKey;

    static void Register(engine::TypeBuilder<PlayAudioCueSequenceOnceWithKey>& t);

protected:
    void FirstFrame() override;
};
