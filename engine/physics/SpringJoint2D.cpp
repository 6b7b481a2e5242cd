/*
 * Keeps a Box2D distance joint in step with the component's settings and the two bodies it links.
 * Rebuild compares the present bodies and values with those the joint was made from, leaves it
 * alone when they match, and otherwise destroys it and makes a new one if both ends exist.
 * Enabling only registers with the world; the joint itself appears when Rebuild is called.
 */
#include "engine/physics/SpringJoint2D.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>

namespace engine {

TOVRA_REGISTER_TYPE(SpringJoint2D, "engine.physics.SpringJoint2D");

void SpringJoint2D::Register(TypeBuilder<SpringJoint2D>& t) {
    t.Base<Component>();
    t.Setting("connectedBody", &SpringJoint2D::connectedBody);
    t.Setting("anchor", &SpringJoint2D::anchor);
    t.Setting("connectedAnchor", &SpringJoint2D::connectedAnchor);
    t.Setting("autoConfigureDistance", &SpringJoint2D::autoConfigureDistance);
    t.Setting("distance", &SpringJoint2D::distance);
    t.Setting("frequency", &SpringJoint2D::frequency);
    t.Setting("dampingRatio", &SpringJoint2D::dampingRatio);
    t.Setting("enableCollision", &SpringJoint2D::enableCollision);
}

SpringJoint2D::~SpringJoint2D() {
    DestroyJoint();
}

void SpringJoint2D::OnEnable() {
    auto w = PhysicsWorld2D::Current();
    if (!w) return;
    world_ = w;
    w->Add(this);
}

void SpringJoint2D::OnDisable() {
    DestroyJoint();
    if (auto w = world_.lock()) w->Remove(this);
}

void SpringJoint2D::DestroyJoint() {
    if (auto w = world_.lock(); w && joint_) w->b2().DestroyJoint(joint_);
    joint_ = nullptr;
}

SpringJoint2D::Signature SpringJoint2D::CurrentSignature() const {
    // In automatic mode distance is a result, so -1 takes its place and editing it forces no
    // rebuild. Turning that mode off with a distance of 3 changes the entry from -1 to 3, which
    // does.
    return {anchor.x,
            anchor.y,
            connectedAnchor.x,
            connectedAnchor.y,
            autoConfigureDistance ? -1.0f : distance,
            frequency,
            dampingRatio,
            enableCollision ? 1.0f : 0.0f};
}

void SpringJoint2D::Rebuild(PhysicsWorld2D& world) {
    Rigidbody2D* own = GetComponent<Rigidbody2D>();
    Rigidbody2D* other = connectedBody.get();
    b2Body* a = own ? own->body_ : nullptr;
    // A body that was connected and has gone takes the joint with it: no falling back to the world.
    b2Body* b = other ? other->body_ : (connectedBody.WasDestroyed() ? nullptr : world.ground());
    // The raw bodies are compared too, because a Rigidbody2D that was disabled and enabled again
    // is the same component with a new b2Body.
    if (joint_ && builtA_.get() == own && builtB_.get() == other && joint_->GetBodyA() == a &&
        joint_->GetBodyB() == b && CurrentSignature() == built_)
        return;
    DestroyJoint();
    // Box2D does not allow a joint from a body to itself. A missing Rigidbody2D is reported once,
    // while one that merely has no body yet stays silent.
    if (!a || !b || a == b) {
        if (!own && !warned_) {
            Log::Warning("SpringJoint2D on '" + gameObject()->Path() + "' needs a Rigidbody2D on its object");
            warned_ = true;
        }
        return;
    }
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = {anchor.x, anchor.y};
    def.localAnchorB = {connectedAnchor.x, connectedAnchor.y};
    def.collideConnected = enableCollision;
    if (autoConfigureDistance) {
        // Measured between the anchors in world space: points at (0, 0) and (3, 4) give a rest
        // length of 5.
        b2Vec2 d = b->GetWorldPoint(def.localAnchorB) - a->GetWorldPoint(def.localAnchorA);
        distance = d.Length();
    }
    def.length = std::max(distance, 0.0f);
    // The spring may stretch freely, and its stiffness comes from the bodies' present masses: 1 Hz
    // with a mass of 1 against the ground gives about 39.5. In the other branch, equal limits hold
    // the length fixed.
    if (frequency > 0) {
        def.minLength = 0;
        def.maxLength = FLT_MAX;
        b2LinearStiffness(def.stiffness, def.damping, frequency, std::max(0.0f, dampingRatio), a, b);
    } else {
        def.minLength = def.maxLength = def.length;
    }
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    joint_ = world.b2().CreateJoint(&def);
    builtA_ = own;
    builtB_ = other;
    built_ = CurrentSignature();
    // A sleeping body would not feel the new joint until something else woke it.
    a->SetAwake(true);
}

} // namespace engine
