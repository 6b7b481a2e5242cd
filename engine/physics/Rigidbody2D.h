#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstddef>
#include <memory>
#include <vector>

class b2Body;

namespace engine {

class PhysicsWorld2D;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

// A 2D physics body. Its colliders are the Collider2D components of its object and of descendants
// that have no body of their own. The settings are read again before every step, so code may change
// them at any time. Moving the transform by code teleports the body; after each step the body's
// position and turn are written back to the transform (z is kept).
class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 1;
    float gravityScale = 1;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    bool freezeRotation = false;

    ~Rigidbody2D() override;

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const; // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool on) { bodyType = on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic; }

    // A force lasts for the next step; an impulse changes the velocity at once.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddImpulse(Vector2 impulse) { AddForce(impulse, ForceMode2D::Impulse); }
    void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    // The body's place in the world (the transform's, before the first step).
    Vector2 position() const;
    float rotation() const; // degrees
    // Teleports the body and its transform.
    void MovePosition(Vector2 p);
    bool IsAwake() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeBuilder<Rigidbody2D>& t);

private:
    friend class PhysicsWorld2D;
    friend class Collider2D;
    friend class SpringJoint2D;
    void DestroyBody(bool moveColliders);
    // Calls "FixedUpdate" on the enabled components of the object that answer it.
    void FixedUpdate();

    b2Body* body_ = nullptr;
    std::weak_ptr<PhysicsWorld2D> world_;
    Vector2 lastPosition_; // what the last step wrote to the transform (or the body was made at)
    float lastAngle_ = 0;  // degrees
    float appliedMass_ = -1;
    bool massDirty_ = true;
    // Which components answer "FixedUpdate", found again when the object's components change.
    std::vector<Ref<Component>> fixedReceivers_;
    std::size_t receiversOf_ = static_cast<std::size_t>(-1);
    const Component* receiversLast_ = nullptr;
};

} // namespace engine
