#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class b2World;
class b2Body;

namespace engine {

class Collider2D;
class Rigidbody2D;
class SpringJoint2D;
class World;

// The Box2D world behind one engine World, owned by that world's input-phase hook so that it dies
// with the world. Components find it through Current() and hold it weakly.
class PhysicsWorld2D {
public:
    PhysicsWorld2D();
    ~PhysicsWorld2D();
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    // The current world's, made (and its hook installed) on first use; null without a world.
    static std::shared_ptr<PhysicsWorld2D> Current();
    // The current world's when it has one already.
    static std::shared_ptr<PhysicsWorld2D> Existing();

    b2World& b2() { return *world_; }
    b2Body* ground() { return ground_; }

    void Add(Rigidbody2D* rb);
    void Add(Collider2D* c);
    void Add(SpringJoint2D* j);
    void Remove(Rigidbody2D* rb);
    void Remove(Collider2D* c);
    void Remove(SpringJoint2D* j);
    // Colliders under the body's object must move onto it (or off it) before the next step.
    void MarkCollidersDirty(Rigidbody2D* rb);

    // Scaled frame time in: as many fixed steps as it covers.
    void Advance(float scaledDelta);
    // Whether a body is still moving (Box2D has not put every dynamic or kinematic body to sleep).
    bool AnyAwake() const;
    void StepOnce(float dt);
    // Brings Box2D up to date with the scene: shapes, bodies' settings, transforms moved by code.
    void Sync();

    Vector2 gravity() const;
    void SetGravity(Vector2 g);
    float fixedDeltaTime = 0.02f;
    bool autoSimulation = true;
    bool queriesHitTriggers = true;

    const std::vector<Ref<Collider2D>>& colliders() const { return colliders_; }
    std::uint64_t NextOrder() { return ++order_; }

    // Called from Box2D's listeners.
    struct Event {
        Ref<Collider2D> a, b;
        bool begin = false;
        bool trigger = false;
        Vector2 relativeVelocity; // b's minus a's
        Vector2 normal;           // from a towards b
        std::vector<Vector2> points;
    };
    void Queue(Event e) { pending_.push_back(std::move(e)); }

private:
    void Deliver();
    void DeliverSide(const Event& e, bool flipped);
    void WriteBack();

    struct Listener;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    b2Body* ground_ = nullptr;
    std::vector<Ref<Rigidbody2D>> bodies_;
    std::vector<Ref<Collider2D>> colliders_;
    std::vector<Ref<SpringJoint2D>> joints_;
    std::vector<Event> pending_;
    // Pairs touching as of the last delivery, so a shape rebuilt under a resting contact is no
    // exit-and-enter.
    std::map<std::pair<const Collider2D*, const Collider2D*>, std::pair<Ref<Collider2D>, Ref<Collider2D>>>
        touching_;
    double accumulator_ = 0;
    std::uint64_t order_ = 0;
    bool delivering_ = false;
};

} // namespace engine
