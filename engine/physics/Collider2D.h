#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <array>
#include <functional>
#include <memory>

class b2Body;
class b2Fixture;
class b2Shape;

namespace engine {

class PhysicsWorld2D;
class Rigidbody2D;
struct Collision2D;

// The shape of a 2D collider. Without a body on its object or an ancestor it is static, placed at its
// transform. A trigger reports overlaps and pushes nothing.
class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vector2 offset;
    float friction = 0.4f;
    float bounciness = 0;

    // Code's own callbacks, called after the step beside the named messages.
    std::function<void(Collider2D&other)> onTriggerEnter, onTriggerExit;
    std::function<void(const Collision2D&)> onCollisionEnter, onCollisionExit;

    ~Collider2D() override;

    // The body this collider moves with (null when static).
    Rigidbody2D* attachedRigidbody() const;
    // Whether the world point lies inside the shape.
    bool OverlapPoint(Vector2 point) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeBuilder<Collider2D>& t);

protected:
    // The shape's numbers besides the common ones; a change rebuilds the shape before the next step.
    virtual std::array<float, 2> ShapeParameters() const = 0;
    // Adds the shape to the body: centre and angle (radians) within the body, scale of the transform.
    virtual b2Fixture* CreateFixture(b2Body& body, Vector2 center, float angle, Vector2 scale) = 0;
    // Adds the shape with this collider's trigger flag, friction and bounciness.
    b2Fixture* AddShape(b2Body& body, const b2Shape& shape);

private:
    friend class PhysicsWorld2D;
    friend class Physics2D;
    using Signature = std::array<float, 12>;
    Signature CurrentSignature(Rigidbody2D* rb) const;
    void DestroyFixture();
    // Makes the shape again when it or its place on the body changed; true when it did.
    bool Rebuild(PhysicsWorld2D& world);

    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr; // the static body of a collider without a rigidbody
    Ref<Rigidbody2D> body_;
    Signature built_{};
    bool dirty_ = true;
    std::weak_ptr<PhysicsWorld2D> world_;
    std::uint64_t order_ = 0;
    Vector2 lastPosition_;
    float lastAngle_ = 0;
};

} // namespace engine
