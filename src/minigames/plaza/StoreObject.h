#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// A shop's sign: it grows while the dragged character is over it and jumps when its product is
// bought; the end of the jump tells the manager which building was chosen.
class StoreObject : public OptimizedGameObject {
public:
    int price = 0;
    float duration = 1.5f;
    float jumpHeight = 1;
    bool selected = false;
    float originalYPos = 0;
    EnhancedAudioClip AudioQue;

    void JumpAnimation();
    void Select();
    void Unselect();
    bool IsMouseOver() const;

    static void Register(engine::TypeBuilder<StoreObject>& t);

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
