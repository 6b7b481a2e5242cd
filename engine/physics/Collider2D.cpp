/*
 * Keeps a Box2D fixture in step with a collider component. OnEnable registers the collider with
 * the current world; Rebuild then attaches it to the nearest live rigidbody, or to a static body
 * of its own, and makes a new fixture only when something in its signature or its body changed.
 * DestroyFixture drops everything and marks the collider dirty, so the next Rebuild starts afresh.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>

namespace engine {

namespace {

// Holds for a turn about z alone: at 90 degrees z and w are equal, so atan2 gives 45 and doubling
// restores 90.
float AngleOf(Quaternion q) {
    return 2.0f * std::atan2(q.z, q.w);
}

} // namespace

TOVRA_REGISTER_TYPE(Collider2D, "engine.physics.Collider2D");

void Collider2D::Register(TypeBuilder<Collider2D>& t) {
    t.Base<Component>();
    t.Setting("isTrigger", &Collider2D::isTrigger);
    t.Setting("offset", &Collider2D::offset);
    t.Setting("friction", &Collider2D::friction);
    t.Setting("bounciness", &Collider2D::bounciness);
}

Collider2D::~Collider2D() {
    DestroyFixture();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    Rigidbody2D* rb = body_.get();
    // The remembered rigidbody counts only while the fixture really sits on its present body.
    return rb && rb->body_ && fixture_ && fixture_->GetBody() == rb->body_ ? rb : nullptr;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    if (auto w = world_.lock()) w->Sync();
    return fixture_ && fixture_->TestPoint({point.x, point.y});
}

void Collider2D::OnEnable() {
    auto w = PhysicsWorld2D::Current();
    if (!w) return;
    world_ = w;
    order_ = w->NextOrder();
    dirty_ = true;
    w->Add(this);
}

void Collider2D::OnDisable() {
    DestroyFixture();
    if (auto w = world_.lock()) w->Remove(this);
}

void Collider2D::DestroyFixture() {
    auto w = world_.lock();
    if (w) {
        // The fixture goes before the body, because destroying a body frees its fixtures as well.
        if (fixture_) fixture_->GetBody()->DestroyFixture(fixture_);
        if (ownBody_) w->b2().DestroyBody(ownBody_);
    }
    fixture_ = nullptr;
    ownBody_ = nullptr;
    body_.Reset();
    dirty_ = true;
}

Collider2D::Signature Collider2D::CurrentSignature(Rigidbody2D* rb) const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    Vector2 rel;
    float relAngle = 0;
    if (rb && rb->gameObject() != gameObject()) {
        const Transform& bt = rb->transform();
        rel = bt.InverseTransformPoint(t.position());
        Vector3 bs = bt.lossyScale();
        // The inverse transform divides by the body's scale, but Box2D bodies have none, so it is
        // multiplied back: 3 units away under scale 2 is 1.5 locally, then 3 again.
        rel = {rel.x * bs.x, rel.y * bs.y};
        relAngle = AngleOf(t.rotation()) - AngleOf(bt.rotation());
    }
    auto shape = ShapeParameters();
    // Rebuild reads entries 5 to 9 by index, so this order must not change alone.
    return {isTrigger ? 1.0f : 0.0f, offset.x, offset.y, shape[0], shape[1], std::fabs(s.x),
            std::fabs(s.y),          rel.x,    rel.y,    relAngle, friction, bounciness};
}

bool Collider2D::Rebuild(PhysicsWorld2D& world) {
    // The body of this object or the nearest ancestor that has one alive in the world.
    Rigidbody2D* rb = nullptr;
    for (SceneObject* o = gameObject(); o && !rb; o = o->parent())
        for (auto* candidate : o->GetComponents<Rigidbody2D>())
            if (candidate->body_) {
                rb = candidate;
                break;
            }
    bool onRightBody = fixture_ && (rb ? fixture_->GetBody() == rb->body_ : ownBody_ != nullptr);
    if (!dirty_ && onRightBody) {
        Signature now = CurrentSignature(rb);
        if (now == built_) return false;
    }
    if (fixture_) fixture_->GetBody()->DestroyFixture(fixture_);
    fixture_ = nullptr;
    // The collider has found a rigidbody, so its stand-alone body is no longer needed.
    if (rb && ownBody_) {
        world.b2().DestroyBody(ownBody_);
        ownBody_ = nullptr;
    }
    b2Body* target = rb ? rb->body_ : ownBody_;
    if (!target) {
        const Transform& t = transform();
        Vector2 p = t.position();
        b2BodyDef def;
        def.position = {p.x, p.y};
        def.angle = AngleOf(t.rotation());
        ownBody_ = world.b2().CreateBody(&def);
        target = ownBody_;
        lastPosition_ = p;
        lastAngle_ = def.angle * kRad2Deg;
    }
    built_ = CurrentSignature(rb);
    body_ = rb;
    Vector2 center{built_[7], built_[8]};
    Vector2 scale{built_[5], built_[6]};
    float angle = built_[9];
    // The offset turns with the collider within the body.
    Vector2 off{offset.x * scale.x, offset.y * scale.y};
    float c = std::cos(angle), s = std::sin(angle);
    // Offset (1, 0) at 90 degrees lands at (0, 1) from the collider's position.
    center += Vector2{off.x * c - off.y * s, off.x * s + off.y * c};
    fixture_ = CreateFixture(*target, center, angle, scale);
    dirty_ = false;
    return true;
}

b2Fixture* Collider2D::AddShape(b2Body& body, const b2Shape& shape) {
    b2FixtureDef def;
    // Box2D clones the shape, so the caller's may be a local variable.
    def.shape = &shape;
    def.density = 1;
    def.friction = friction;
    def.restitution = bounciness;
    def.isSensor = isTrigger;
    // Leads from a fixture back to its collider.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    return body.CreateFixture(&def);
}

} // namespace engine
