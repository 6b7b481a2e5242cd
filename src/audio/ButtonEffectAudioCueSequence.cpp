/*
 * Moves the narration's start from the first frame to a pointer press: the first frame resets the
 * clips' messages, so their targets wait in the opposite state until Play runs.
 */
#include "audio/ButtonEffectAudioCueSequence.h"

#include "audio/UiControls.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::ButtonEffectAudioCueSequence,
                    "Tovra.Framework.ButtonEffectAudioCueSequence");

namespace Tovra::Framework {

void ButtonEffectAudioCueSequence::Register(engine::TypeBuilder<ButtonEffectAudioCueSequence>& t) {
    t.Base<AudioCueSequence>();
}

void ButtonEffectAudioCueSequence::FirstFrame() {
    InitializeSequence(0);
}

void ButtonEffectAudioCueSequence::OnPointerDown(engine::PointerEventData&) {
    if (AudioUi::IsInteractable(AudioUi::FindSelectable(gameObject()))) Play();
}

} // namespace Tovra::Framework
