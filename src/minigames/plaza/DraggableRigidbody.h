#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Rigidbody2D;
}

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// Hangs the object's 2D body from the finger on a damped spring while a press is held; released,
// it floats without gravity.
class DraggableRigidbody : public engine::Component,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler {
public:
    bool draggingEnabled = true;
    engine::Ref<engine::SceneObject> jointTrans;

    // A new "Attachment Point" at the position: a kinematic body with a spring joint to `body`.
    engine::SceneObject* AttachJoint(engine::Rigidbody2D* body, engine::Vector2 position);

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData& e) override;

    static void Register(engine::TypeBuilder<DraggableRigidbody>& t);

protected:
    void OnDestroy() override;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
