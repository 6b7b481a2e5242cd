/*
 * Ties a component to a Box2D body: enabling builds the body from the transform and the settings,
 * disabling or destruction removes it, and the calls in between forward to it. A null body_ means
 * there is no body: forces and velocity changes are then ignored, velocities read as zero, and
 * position and rotation come from the transform. Angles are degrees on the outside and radians
 * inside Box2D. The world is held weakly, so teardown can tell whether it still exists.
 * FixedUpdate works apart from the body and passes a message on to the object's components.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <cmath>

namespace engine {

TOVRA_REGISTER_TYPE(Rigidbody2D, "engine.physics.Rigidbody2D");

void Rigidbody2D::Register(TypeBuilder<Rigidbody2D>& t) {
    t.Base<Component>();
    t.Setting("bodyType", &Rigidbody2D::bodyType);
    t.Setting("mass", &Rigidbody2D::mass);
    t.Setting("gravityScale", &Rigidbody2D::gravityScale);
    t.Setting("linearDrag", &Rigidbody2D::linearDrag);
    t.Setting("angularDrag", &Rigidbody2D::angularDrag);
    t.Setting("freezeRotation", &Rigidbody2D::freezeRotation);
}

Rigidbody2D::~Rigidbody2D() {
    // The object and its tree may be half torn down by now: leave the colliders be.
    DestroyBody(false);
}

void Rigidbody2D::OnEnable() {
    auto w = PhysicsWorld2D::Current();
    // A second enable must not create another body, since the first would stay in the world with
    // nothing pointing to it.
    if (!w || body_) return;
    world_ = w;
    const Transform& t = transform();
    Vector2 p = t.position();
    Quaternion q = t.rotation();
    // For a turn about z, q.z is sin(angle/2) and q.w is cos(angle/2). A quarter turn has both
    // near 0.7071, so atan2 gives pi/4 and the doubled result is pi/2.
    float angle = 2.0f * std::atan2(q.z, q.w);
    b2BodyDef def;
    def.type = bodyType == RigidbodyType2D::Kinematic ? b2_kinematicBody
               : bodyType == RigidbodyType2D::Static  ? b2_staticBody
                                                      : b2_dynamicBody;
    def.position = {p.x, p.y};
    def.angle = angle;
    def.gravityScale = gravityScale;
    def.fixedRotation = freezeRotation;
    def.linearDamping = linearDrag;
    def.angularDamping = angularDrag;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    body_ = w->b2().CreateBody(&def);
    lastPosition_ = p;
    lastAngle_ = angle * kRad2Deg;
    // b2BodyDef has no mass field, so the new body is flagged to get its mass later.
    massDirty_ = true;
    w->Add(this);
    w->MarkCollidersDirty(this);
}

void Rigidbody2D::OnDisable() {
    DestroyBody(true);
}

void Rigidbody2D::DestroyBody(bool moveColliders) {
    auto w = world_.lock();
    // A repeated call ends here, as when the destructor runs after OnDisable. Without the world
    // the body cannot be destroyed through it, so just the pointer is dropped.
    if (!w || !body_) {
        body_ = nullptr;
        return;
    }
    // Box2D takes the shapes and joints with the body; the destruction listener tells their owners,
    // which find their way onto another body (or their own) before the next step.
    w->b2().DestroyBody(body_);
    // Cleared before the world is told, so nothing called from here on can reach the freed body.
    body_ = nullptr;
    w->Remove(this);
    if (moveColliders) w->MarkCollidersDirty(this);
}

void Rigidbody2D::FixedUpdate() {
    SceneObject* o = gameObject();
    const auto& comps = o->components();
    const Component* last = comps.empty() ? nullptr : comps.back().get();
    // The count catches a plain add or remove, and the last pointer catches the last component
    // being swapped for another. That pointer is only compared, never followed, so it may be
    // stale.
    if (comps.size() != receiversOf_ || last != receiversLast_) {
        fixedReceivers_.clear();
        for (auto& c : comps)
            if (c->IsAlive() && c->typeInfo() && c->typeInfo()->HasMessage("FixedUpdate"))
                fixedReceivers_.emplace_back(c.get());
        receiversOf_ = comps.size();
        receiversLast_ = last;
    }
    if (fixedReceivers_.empty()) return;
    // A snapshot: a receiver may add or remove components, or deactivate the object.
    auto receivers = fixedReceivers_;
    // The checks below run again before each call, so a receiver that was destroyed or disabled by
    // an earlier one is skipped.
    Ref<SceneObject> self(o);
    for (auto& c : receivers)
        if (c && self && o->activeInHierarchy() && c->enabled()) CallMessage(c.get(), "FixedUpdate", {});
}

Vector2 Rigidbody2D::velocity() const {
    if (!body_) return {};
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : 0;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

// An impulse of 6 on a mass of 2 changes the velocity by 3 at once; a force of 6 over a 0.02 s
// step changes it by 0.06. Passing true wakes a sleeping body, which would otherwise ignore the
// push.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else
        body_->ApplyForceToCenter({force.x, force.y}, true);
}

// A push off the centre of mass also turns the body: (0, 3) applied 2 units to its right adds a
// turning effect of 6.
void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulse({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
    else
        body_->ApplyForce({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyAngularImpulse(torque, true);
    else
        body_->ApplyTorque(torque, true);
}

Vector2 Rigidbody2D::position() const {
    if (!body_) return transform().position();
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    if (!body_) return transform().eulerAngles().z;
    // Box2D does not wrap the angle, so one and a quarter turns read as 450.
    return body_->GetAngle() * kRad2Deg;
}

void Rigidbody2D::MovePosition(Vector2 p) {
    Transform& t = transform();
    t.SetPosition({p.x, p.y, t.position().z});
    if (body_) {
        body_->SetTransform({p.x, p.y}, body_->GetAngle());
        body_->SetAwake(true);
        // Takes what the transform now reports instead of p, so a later comparison of the two
        // matches exactly.
        lastPosition_ = t.position();
    }
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

} // namespace engine
