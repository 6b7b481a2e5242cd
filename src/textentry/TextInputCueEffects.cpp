#include "textentry/TextInputCueEffects.h"

#include "textentry/CustomInputField.h"
#include "textentry/UIKeyboard.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(CueEffectStartTextInput, "Tovra.Framework.CueEffectStartTextInput");
TOVRA_REGISTER_TYPE(CueEffectEndTextInput, "Tovra.Framework.CueEffectEndTextInput");

void CueEffectStartTextInput::Register(engine::TypeBuilder<CueEffectStartTextInput>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("targetInputField", &CueEffectStartTextInput::targetInputField);
    t.Setting("startInputSFX", &CueEffectStartTextInput::startInputSFX);
    t.Message("CueIn", &CueEffectStartTextInput::CueIn);
    t.Message("CueOut", &CueEffectStartTextInput::CueOut);
}

void CueEffectStartTextInput::Awake() {
    if (!targetInputField) targetInputField = engine::Ref<CustomInputField>(GetComponent<CustomInputField>());
    if (CustomInputField* field = targetInputField.get())
        targetAudioSource = engine::Ref<engine::AudioSource>(engine::SilentAudioSource(*field->gameObject()));
}

void CueEffectStartTextInput::CueIn() {
    if (CustomInputField* field = targetInputField.get()) field->PointerDown();
    // Ends the sound routine of an earlier cue before another one starts.
    StopAllRoutines();
    if (engine::AudioSource* source = targetAudioSource.get(); source && gameObject()->activeInHierarchy())
        StartRoutine(startInputSFX.CueIn(source), "StartInputSFX");
}

void CueEffectEndTextInput::Register(engine::TypeBuilder<CueEffectEndTextInput>& t) {
    t.Base<OptimizedGameObject>();
    t.Message("CueIn", &CueEffectEndTextInput::CueIn);
    t.Message("CueOut", &CueEffectEndTextInput::CueOut);
}

void CueEffectEndTextInput::CueIn() {
    UIKeyboard::Hide();
}

} // namespace Tovra::Framework
