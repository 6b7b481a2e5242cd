/*
 * Lets a pointer pull a physics body through a spring instead of setting the body's position. A
 * press creates a separate anchor object, dragging moves only that anchor, and release destroys
 * it. The reference to the anchor doubles as the "being held" state that the drag and release
 * handlers check.
 */
#include "minigames/plaza/DraggableRigidbody.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(DraggableRigidbody, "Quarn.Tovra.Minigames.PlazaTentacion.DraggableRigidbody");

void DraggableRigidbody::Register(engine::TypeBuilder<DraggableRigidbody>& t) {
    t.Base<engine::Component>();
    t.Setting("draggingEnabled", &DraggableRigidbody::draggingEnabled);
}

engine::SceneObject* DraggableRigidbody::AttachJoint(engine::Rigidbody2D* body, engine::Vector2 position) {
    auto* world = engine::World::Current();
    if (!world) return nullptr;
    engine::SceneObject* point = world->CreateObject("Attachment Point");
    point->transform().SetPosition({position.x, position.y, 0});
    auto* rb = point->AddComponent<engine::Rigidbody2D>();
    // Kinematic, so the spring's pull moves the dragged body and not the anchor, which goes only
    // where the pointer puts it.
    rb->bodyType = engine::RigidbodyType2D::Kinematic;
    auto* joint = point->AddComponent<engine::SpringJoint2D>();
    joint->connectedBody = engine::Ref<engine::Rigidbody2D>(body);
    // Automatic distance is off so that the rest length of 0 set next stands, drawing the body
    // right up to the pointer. A damping ratio of 1 lets it settle without swinging.
    joint->autoConfigureDistance = false;
    joint->distance = 0;
    joint->dampingRatio = 1;
    joint->frequency = 4;
    return point;
}

void DraggableRigidbody::OnPointerDown(engine::PointerEventData& e) {
    if (!draggingEnabled) return;
    const engine::Vector2 at = engine::Physics2D::ScreenToWorldPlane(e.position);
    // The collider under the pointer decides which body is pulled. The early returns come before
    // the old anchor is touched, so a press on empty space changes nothing.
    engine::Collider2D* hit = engine::Physics2D::OverlapPoint(at);
    if (!hit) return;
    engine::Rigidbody2D* body = hit->attachedRigidbody();
    if (!body) return;
    // A second press while one is held would leave the first point hanging on for good.
    if (auto* old = jointTrans.get()) engine::Destroy(old);
    jointTrans = engine::Ref<engine::SceneObject>(AttachJoint(body, at));
    if (auto* own = GetComponent<engine::Rigidbody2D>()) own->gravityScale = 1;
}

void DraggableRigidbody::OnDrag(engine::PointerEventData& e) {
    if (!draggingEnabled) return;
    if (auto* point = jointTrans.get()) {
        const engine::Vector2 at = engine::Physics2D::ScreenToWorldPlane(e.position);
        point->transform().SetPosition({at.x, at.y, 0});
    }
}

void DraggableRigidbody::OnPointerUp(engine::PointerEventData&) {
    // A press that grabbed nothing made no anchor, so its release leaves gravity as it was.
    if (!draggingEnabled || !jointTrans) return;
    if (auto* own = GetComponent<engine::Rigidbody2D>()) own->gravityScale = 0;
    engine::Destroy(jointTrans.get());
    jointTrans = {};
}

void DraggableRigidbody::OnDestroy() {
    // The anchor is an object of its own in the world, so it has to be removed explicitly when
    // this component goes.
    if (auto* point = jointTrans.get()) engine::Destroy(point);
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
