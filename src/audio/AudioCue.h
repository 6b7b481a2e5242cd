#pragma once

#include "audio/EnhancedAudioClip.h"
#include "engine/core/Routine.h"
#include "messages/Message.h"

#include <memory>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

// One clip played while a list of objects is switched and messaged one after another.
class AudioCue {
public:
    std::shared_ptr<engine::AudioClip> audioClip;
    float delayBetweenObjects = 0;
    std::vector<CueObject> objects;

    // Each object's initialization message, then the state opposite to its activation.
    void Initialize() const;
    static void InitializeCueArray(const std::vector<AudioCue>& audioCues);
    // Plays the clip at volume 1, reaches the objects in turn, and when the clip has ended sends their
    // done messages and resets.
    engine::Routine CueIn(engine::AudioSource* audioSource) const;
    void Reset() const;

    static void Register(engine::TypeBuilder<AudioCue>& t);

private:
    static engine::Routine CueInRoutine(AudioCue cue, engine::Ref<engine::AudioSource> source);
};

// The same with the clip drawn from an enhanced clip's source (its volume and pitch too), and no
// reset at the end.
class AudioCue2 {
public:
    EnhancedAudioClip audioClip;
    float delayBetweenObjects = 0;
    std::vector<CueObject> objects;

    engine::Routine CueIn(engine::AudioSource* audioSource) const;

    static void Register(engine::TypeBuilder<AudioCue2>& t);

private:
    static engine::Routine CueInRoutine(AudioCue2 cue, engine::Ref<engine::AudioSource> source);
};
