#pragma once

#include "audio/OptimizedGameObject.h"

namespace engine {
class AudioSource;
}

namespace Tovra::Framework {

class CustomInputField;

// Cued in, presses its field as a finger would (keyboard up) and plays its sound from the field.
class CueEffectStartTextInput : public OptimizedGameObject {
public:
    engine::Ref<CustomInputField> targetInputField;
    EnhancedAudioClip startInputSFX;

    void CueIn();
    void CueOut() {}
    void Awake() override;
    static void Register(engine::TypeBuilder<CueEffectStartTextInput>& t);

private:
    engine::Ref<engine::AudioSource> targetAudioSource;
};

// Cued in, slides the keyboard out.
class CueEffectEndTextInput : public OptimizedGameObject {
public:
    void CueIn();
    void CueOut() {}
    static void Register(engine::TypeBuilder<CueEffectEndTextInput>& t);
};

} // namespace Tovra::Framework
