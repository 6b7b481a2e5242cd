#pragma once

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

// Stops its object's audio source on request (the named message "StopAudio" from scene content).
class AudioStopper : public engine::Component {
public:
    void StopAudio();

    void Awake() override;

    static void Register(engine::TypeBuilder<AudioStopper>& t);

private:
    engine::Ref<engine::AudioSource> audioSource;
};
