#pragma once

#include "audio/AudioCue.h"
#include "audio/OptimizedGameObject.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Graphic;
}

namespace Tovra::Framework {

// One button of a chain: a press plays its cue and makes it unpressable; when the clip has ended the
// next button becomes pressable and sounds. The pressable state is the raycast-target flag of the
// button's UI graphic.
class AudioCueButton : public OptimizedGameObject, public engine::IPointerDownHandler {
public:
    AudioCue audioCue;
    engine::Ref<AudioCueButton> next;
    bool notifyHUDWhenDone = false;

    void OnPointerDown(engine::PointerEventData& e) override;
    // Pressable again, and the button's audio source plays whatever clip it holds.
    void EnableClick();

    void Awake() override;
    void Start() override;

    static void Register(engine::TypeBuilder<AudioCueButton>& t);

private:
    void EnableNext();
    void Reset();
    void SetPressable(bool pressable);

    engine::Ref<engine::Graphic> cachedMaskableGraphic;
};

} // namespace Tovra::Framework
