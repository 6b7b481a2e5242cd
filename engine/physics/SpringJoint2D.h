#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <array>
#include <memory>

class b2Joint;

namespace engine {

class PhysicsWorld2D;
class Rigidbody2D;

// A damped spring between its object's body (at `anchor`, in the body's local space) and the
// connected body (at `connectedAnchor`, local to that body), or a fixed world point (`connectedAnchor`
// in world space) when no body is connected. With `autoConfigureDistance` the rest length is the
// distance when the joint is made; otherwise `distance`. A frequency of 0 makes the link rigid.
class SpringJoint2D : public Component {
public:
    Ref<Rigidbody2D> connectedBody;
    Vector2 anchor;
    Vector2 connectedAnchor;
    bool autoConfigureDistance = true;
    float distance = 0;
    float frequency = 1;    // Hz
    float dampingRatio = 0; // 1: critically damped
    bool enableCollision = false;

    ~SpringJoint2D() override;

    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeBuilder<SpringJoint2D>& t);

private:
    friend class PhysicsWorld2D;
    using Signature = std::array<float, 8>;
    Signature CurrentSignature() const;
    void DestroyJoint();
    void Rebuild(PhysicsWorld2D& world);

    b2Joint* joint_ = nullptr;
    std::weak_ptr<PhysicsWorld2D> world_;
    Ref<Rigidbody2D> builtA_, builtB_;
    Signature built_{};
    bool warned_ = false;
};

} // namespace engine
