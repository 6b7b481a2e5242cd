/*
 * Prepares the sequence on the first frame and starts it on a pointer press; the selectable
 * control is looked up at each press, so one switched off in the meantime keeps it silent.
 */
#include "audio/ButtonEffectAudioCueSequence.h"

#include "engine/ui/Selectable.h"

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
    if (auto* control = GetComponent<engine::Selectable>(); control && control->interactable) Play();
}

} // namespace Tovra::Framework
