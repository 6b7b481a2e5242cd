#pragma once

#include "audio/AudioCueSequence.h"
#include "engine/ui/PointerEvents.h"

namespace Tovra::Framework {

// A narration played when its object is pressed, provided the object's selectable control is
// interactable (an object without one plays nothing).
class ButtonEffectAudioCueSequence : public AudioCueSequence, public engine::IPointerDownHandler {
public:
    void OnPointerDown(engine::PointerEventData& e) override;

    static void Register(engine::TypeBuilder<ButtonEffectAudioCueSequence>& t);

protected:
    void FirstFrame() override;
};

} // namespace Tovra::Framework
