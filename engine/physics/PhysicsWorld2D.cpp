/*
 * Runs a Box2D world beside an engine World and keeps the scene's components and the Box2D bodies
 * in agreement. Unless autoSimulation is off, a hook in the input phase turns scaled frame time
 * into fixed steps. A step calls FixedUpdate, copies component changes into Box2D (Sync), steps
 * it, writes poses back to the transforms (WriteBack) and then sends the contact messages
 * (Deliver). Contact changes go from the Listener into pending_, and Deliver compares them with
 * touching_, the pairs already reported as in contact. The pose remembered on a body tells a move
 * made by code from one made by the simulation.
 */
#include "engine/physics/PhysicsWorld2D.h"

#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Ties a physics world to its World. The raw pointer is only compared, never followed, and the
// weak one keeps the registry from extending the physics world's life.
struct Installed {
    World* world;
    std::weak_ptr<PhysicsWorld2D> physics;
};

std::vector<Installed>& Registry() {
    static std::vector<Installed> r;
    return r;
}

// The integer must have been made from a T* itself: the cast checks nothing and does not adjust
// between base and derived pointers.
template <class T>
T* FromUserData(std::uintptr_t p) {
    return reinterpret_cast<T*>(p);
}

// A long frame (a stall, a breakpoint) must not turn into hundreds of steps.
constexpr double kMaxFrameSeconds = 1.0 / 3.0;

} // namespace

struct PhysicsWorld2D::Listener : b2ContactListener, b2DestructionListener {
    PhysicsWorld2D* owner = nullptr;

    // Box2D calls this when destroying a body takes its joints along; without the reset the
    // component would keep a pointer to a freed joint.
    void SayGoodbye(b2Joint* joint) override {
        if (auto* j = FromUserData<SpringJoint2D>(joint->GetUserData().pointer)) j->joint_ = nullptr;
    }
    // Likewise for fixtures that go with their body. The dirty flag makes the collider a candidate
    // for a new shape at the next Sync.
    void SayGoodbye(b2Fixture* fixture) override {
        if (auto* c = FromUserData<Collider2D>(fixture->GetUserData().pointer)) {
            c->fixture_ = nullptr;
            c->dirty_ = true;
        }
    }
    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }

    // Turns a Box2D contact change into an Event seen from fixture A: the normal points from A to
    // B and the velocity is B's minus A's. DeliverSide negates both for the other side. Points,
    // normal and velocity are filled in only when a solid contact begins.
    void Record(b2Contact* contact, bool begin) {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        auto* a = FromUserData<Collider2D>(fa->GetUserData().pointer);
        auto* b = FromUserData<Collider2D>(fb->GetUserData().pointer);
        if (!a || !b) return;
        Event e;
        e.a = a;
        e.b = b;
        e.begin = begin;
        e.trigger = fa->IsSensor() || fb->IsSensor();
        if (begin && !e.trigger) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int n = contact->GetManifold()->pointCount;
            e.normal = {wm.normal.x, wm.normal.y};
            for (int i = 0; i < n; ++i)
                e.points.push_back({wm.points[i].x, wm.points[i].y});
            // The velocities are taken at the first contact point, so spin counts too; without a
            // point, A's centre of mass stands in.
            b2Vec2 at = n > 0 ? wm.points[0] : fa->GetBody()->GetWorldCenter();
            b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
            b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(at);
            e.relativeVelocity = {vb.x - va.x, vb.y - va.y};
        }
        // Only queued here: the Box2D world is locked during Step, when bodies and fixtures may
        // not be created or destroyed, and game callbacks may want to do just that.
        owner->Queue(std::move(e));
    }
};

PhysicsWorld2D::PhysicsWorld2D()
    : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))), listener_(std::make_unique<Listener>()) {
    listener_->owner = this;
    world_->SetContactListener(listener_.get());
    world_->SetDestructionListener(listener_.get());
    // A default definition gives a static body at the origin; it has no shape, so nothing collides
    // with it.
    b2BodyDef def;
    ground_ = world_->CreateBody(&def);
}

PhysicsWorld2D::~PhysicsWorld2D() {
    // Components outliving the world find it expired and leave Box2D alone.
    world_->SetContactListener(nullptr);
    world_->SetDestructionListener(nullptr);
}

// Looks up the current World's physics without creating it; null when there is no current World or
// it has no physics yet.
std::shared_ptr<PhysicsWorld2D> PhysicsWorld2D::Existing() {
    World* w = World::Current();
    if (!w) return nullptr;
    auto& reg = Registry();
    // Clears out entries of physics worlds that are gone, so the list does not grow as Worlds come
    // and go.
    std::erase_if(reg, [](const Installed& e) { return e.physics.expired(); });
    for (auto& e : reg)
        if (e.world == w)
            if (auto p = e.physics.lock()) return p;
    return nullptr;
}

// Like Existing, but creates the physics on first use; still null without a current World.
std::shared_ptr<PhysicsWorld2D> PhysicsWorld2D::Current() {
    if (auto p = Existing()) return p;
    World* w = World::Current();
    if (!w) return nullptr;
    auto p = std::make_shared<PhysicsWorld2D>();
    // Physics steps first in the frame, so this frame's pointer events and updates see this step.
    w->AddHook(World::Phase::Input, [p, w] {
        if (!p->autoSimulation) return;
        p->Advance(w->clock().deltaTime);
        // Asked after the steps, so a World whose bodies have all come to rest is no longer kept
        // awake from here.
        if (p->AnyAwake()) w->KeepAwake();
    });
    Registry().push_back({w, p});
    // World-space colliders take the pointer events the UI leaves.
    UiSystem::EnsureInstalled();
    EventSystem::SetWorldRaycaster([](Vector2 screen) { return Physics2D::PointerRaycast(screen); });
    return p;
}

Vector2 PhysicsWorld2D::gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld2D::SetGravity(Vector2 g) {
    world_->SetGravity({g.x, g.y});
}

void PhysicsWorld2D::Add(Rigidbody2D* rb) {
    bodies_.emplace_back(rb);
}
void PhysicsWorld2D::Add(Collider2D* c) {
    colliders_.emplace_back(c);
}
void PhysicsWorld2D::Add(SpringJoint2D* j) {
    joints_.emplace_back(j);
}
void PhysicsWorld2D::Remove(Rigidbody2D* rb) {
    // References that have already gone null are dropped in the same pass; the other two overloads
    // do the same.
    std::erase_if(bodies_, [rb](const Ref<Rigidbody2D>& r) { return !r || r.get() == rb; });
}
void PhysicsWorld2D::Remove(Collider2D* c) {
    std::erase_if(colliders_, [c](const Ref<Collider2D>& r) { return !r || r.get() == c; });
}
void PhysicsWorld2D::Remove(SpringJoint2D* j) {
    std::erase_if(joints_, [j](const Ref<SpringJoint2D>& r) { return !r || r.get() == j; });
}

// Marks the colliders on the body's object and on everything below it, so the next Sync looks at
// their shapes again.
void PhysicsWorld2D::MarkCollidersDirty(Rigidbody2D* rb) {
    SceneObject* root = rb->gameObject();
    for (auto& c : colliders_)
        if (c && (c->gameObject() == root || c->gameObject()->IsChildOf(root))) c->dirty_ = true;
}

void PhysicsWorld2D::Advance(float scaledDelta) {
    // A step of zero or less would never use up the accumulator, and the loop below would not end.
    if (fixedDeltaTime <= 0) return;
    accumulator_ += std::min<double>(std::max(0.0f, scaledDelta), kMaxFrameSeconds);
    // A hair of slack so 0.02 s frames of float time do not drift a step behind.
    while (accumulator_ >= fixedDeltaTime - 1e-6) {
        accumulator_ -= fixedDeltaTime;
        StepOnce(fixedDeltaTime);
    }
}

bool PhysicsWorld2D::AnyAwake() const {
    for (auto& ref : bodies_)
        if (const Rigidbody2D* rb = ref.get())
            if (rb->body_ && rb->body_->GetType() != b2_staticBody && rb->body_->IsAwake() &&
                rb->gameObject()->activeInHierarchy())
                return true;
    return false;
}

void PhysicsWorld2D::StepOnce(float dt) {
    // Iterates over a copy, since a FixedUpdate may add or remove bodies and so change bodies_
    // during the loop.
    std::vector<Ref<Rigidbody2D>> bodies = bodies_;
    for (auto& rb : bodies)
        if (rb && rb->gameObject()->activeInHierarchy()) rb->FixedUpdate();
    // Sync comes after FixedUpdate so that this step sees what the scripts changed, and WriteBack
    // comes before Deliver so that callbacks read the new positions.
    Sync();
    world_->Step(dt, 8, 3);
    WriteBack();
    Deliver();
}

namespace {

// The rotation about z in degrees, for example 90 for z = w = 0.7071. The quaternions q and -q are
// the same rotation but give angles 360 apart, which Moved allows for.
float AngleOf(const Transform& t) {
    Quaternion q = t.rotation();
    return 2.0f * std::atan2(q.z, q.w) * kRad2Deg;
}

bool Moved(Vector2 a, Vector2 b, float angleA, float angleB) {
    constexpr float eps = 1e-5f;
    // Compares angles around the circle: 359 and -1 differ by 360, which fmod turns into 0, so
    // that is no move.
    float da = std::fmod(std::fabs(angleA - angleB), 360.0f);
    da = std::min(da, 360.0f - da);
    return std::fabs(a.x - b.x) > eps || std::fabs(a.y - b.y) > eps || da > 1e-3f;
}

// Box2D leaves contacts between a sleeping body and a static one alone, so a static collider moved
// by code into a resting body would never be noticed: wake what it lands on.
struct WakeOverlapping : b2QueryCallback {
    const b2Body* mover = nullptr;
    bool ReportFixture(b2Fixture* f) override {
        b2Body* b = f->GetBody();
        // The mover itself is left out, and so are static bodies, which have no sleep to wake
        // from.
        if (b != mover && b->GetType() != b2_staticBody && !b->IsAwake()) b->SetAwake(true);
        return true;
    }
};

// Works with bounding boxes at the body's present transform, so call it after SetTransform. It may
// wake a body that is near but not touching, which costs only a little work.
void WakeAround(b2World& world, b2Body* moved) {
    WakeOverlapping q;
    q.mover = moved;
    for (b2Fixture* f = moved->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, moved->GetTransform(), 0);
        world.QueryAABB(&q, box);
    }
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
    case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
    case RigidbodyType2D::Static:
        return b2_staticBody;
    default:
        return b2_dynamicBody;
    }
}

} // namespace

// Brings Box2D up to date before a step. The order matters: body settings and poses first, then
// shapes, then masses, which depend on the shapes, and joints last, once the bodies are in place.
void PhysicsWorld2D::Sync() {
    std::erase_if(bodies_, [](const Ref<Rigidbody2D>& r) { return !r; });
    std::erase_if(colliders_, [](const Ref<Collider2D>& r) { return !r; });
    std::erase_if(joints_, [](const Ref<SpringJoint2D>& r) { return !r; });

    for (auto& ref : bodies_) {
        Rigidbody2D* rb = ref.get();
        b2Body* b = rb->body_;
        if (!b) continue;
        if (b->GetType() != ToB2(rb->bodyType)) {
            b->SetType(ToB2(rb->bodyType));
            // SetType makes Box2D compute the mass from the shapes again, so the mass setting has
            // to be applied anew below.
            rb->massDirty_ = true;
        }
        if (b->GetGravityScale() != rb->gravityScale) b->SetGravityScale(rb->gravityScale);
        if (b->IsFixedRotation() != rb->freezeRotation) b->SetFixedRotation(rb->freezeRotation);
        if (b->GetLinearDamping() != rb->linearDrag) b->SetLinearDamping(std::max(0.0f, rb->linearDrag));
        if (b->GetAngularDamping() != rb->angularDrag) b->SetAngularDamping(std::max(0.0f, rb->angularDrag));
        const Transform& t = rb->transform();
        Vector2 p = t.position();
        float angle = AngleOf(t);
        // WriteBack stored the pose it left in the transform, so a difference here means that code
        // moved the object. The body is then put there directly, without sweeping through what
        // lies between.
        if (Moved(p, rb->lastPosition_, angle, rb->lastAngle_)) {
            b->SetTransform({p.x, p.y}, angle * kDeg2Rad);
            b->SetAwake(true);
            rb->lastPosition_ = p;
            rb->lastAngle_ = angle;
        }
    }
    for (auto& ref : colliders_) {
        Collider2D* c = ref.get();
        if (c->Rebuild(*this)) {
            if (Rigidbody2D* rb = c->body_.get()) rb->massDirty_ = true;
            // A new shape may land on a sleeping body.
            if (c->fixture_) {
                b2Body* b = c->fixture_->GetBody();
                if (b->GetType() != b2_staticBody) b->SetAwake(true);
                WakeAround(*world_, b);
            }
        }
        if (c->ownBody_) {
            const Transform& t = c->transform();
            Vector2 p = t.position();
            float angle = AngleOf(t);
            if (Moved(p, c->lastPosition_, angle, c->lastAngle_)) {
                c->ownBody_->SetTransform({p.x, p.y}, angle * kDeg2Rad);
                WakeAround(*world_, c->ownBody_);
                c->lastPosition_ = p;
                c->lastAngle_ = angle;
            }
        }
    }
    for (auto& ref : bodies_) {
        Rigidbody2D* rb = ref.get();
        b2Body* b = rb->body_;
        // A body that is not dynamic keeps its massDirty_ flag, so the mass is applied once it
        // becomes dynamic.
        if (!b || b->GetType() != b2_dynamicBody) continue;
        if (!rb->massDirty_ && rb->appliedMass_ == rb->mass) continue;
        // The body weighs what the setting says, whatever its shapes' areas.
        b->ResetMassData();
        b2MassData md;
        b->GetMassData(&md);
        // Box2D takes a mass of 0 or less as 1, hence the small floor.
        float m = std::max(1e-4f, rb->mass);
        if (md.mass > 0) {
            md.I *= m / md.mass;
        } else {
            // No shape gives any mass: the centre goes to the body's origin, and with zero inertia
            // torques do not turn it.
            md.center.SetZero();
            md.I = 0;
        }
        md.mass = m;
        b->SetMassData(&md);
        // Stores the setting and not the floored value, so a setting of 0 is not applied again at
        // every step.
        rb->appliedMass_ = rb->mass;
        rb->massDirty_ = false;
    }
    for (auto& ref : joints_)
        ref->Rebuild(*this);
}

void PhysicsWorld2D::WriteBack() {
    for (auto& ref : bodies_) {
        Rigidbody2D* rb = ref.get();
        if (!rb || !rb->body_) continue;
        b2Body* b = rb->body_;
        // Static and sleeping bodies have not been moved by the step, so their transforms are left
        // alone.
        if (b->GetType() == b2_staticBody || !b->IsAwake()) continue;
        b2Vec2 p = b->GetPosition();
        float angle = b->GetAngle() * kRad2Deg;
        Transform& t = rb->transform();
        Vector3 was = t.position();
        // The simulation knows only x and y; the object keeps its own z.
        t.SetPosition({p.x, p.y, was.z});
        if (!b->IsFixedRotation() || std::fabs(angle - rb->lastAngle_) > 1e-4f) {
            Vector3 e = t.eulerAngles();
            e.z = angle;
            t.SetEulerAngles(e);
        }
        // Read back what the transform holds, so rounding is not taken for a move by code.
        rb->lastPosition_ = t.position();
        rb->lastAngle_ = AngleOf(t);
    }
}

void PhysicsWorld2D::Deliver() {
    // A callback that calls Simulate gets here again while the outer delivery runs; its events
    // stay in pending_ for a later Deliver.
    if (delivering_) return;
    delivering_ = true;
    // Callbacks may destroy, disable or move anything; the contact changes they cause (a collider
    // disabled) are delivered after the next step.
    std::vector<Event> batch;
    batch.swap(pending_);
    // Net change per pair over the batch: a shape rebuilt under a lasting contact ends and begins
    // again inside one batch and reports nothing.
    std::map<std::pair<const Collider2D*, const Collider2D*>, const Event*> last;
    // The map sorts by address, so this list keeps the order in which the pairs first appeared.
    std::vector<std::pair<const Collider2D*, const Collider2D*>> order;
    for (auto& e : batch) {
        const Collider2D* a = e.a.get();
        const Collider2D* b = e.b.get();
        if (!a || !b) continue;
        // Smaller address first, so that (a, b) and (b, a) count as one pair.
        auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
        if (!last.count(key)) order.push_back(key);
        last[key] = &e;
    }
    for (auto& key : order) {
        const Event& e = *last[key];
        bool was = touching_.count(key) > 0;
        // Only a difference from what was last reported counts. End then begin on a touching pair
        // leaves it touching, and begin then end on a separate pair leaves it separate; neither
        // sends anything.
        if (e.begin == was) continue;
        if (e.begin)
            touching_[key] = {e.a, e.b};
        else
            touching_.erase(key);
        // Tested again before each side, since an earlier callback may have destroyed either
        // collider.
        if (!e.a || !e.b) continue;
        DeliverSide(e, false);
        if (!e.a || !e.b) continue;
        DeliverSide(e, true);
    }
    // Drops pairs with a destroyed collider; otherwise a new collider at the same address could be
    // taken for one already touching.
    std::erase_if(touching_, [](auto& kv) { return !kv.second.first || !kv.second.second; });
    delivering_ = false;
}

// Tells one side of the pair: messages go to the collider's object, then to its body's object if
// that is another one, and the collider's own callback comes last. The references are tested
// before each call because any receiver may destroy objects.
void PhysicsWorld2D::DeliverSide(const Event& e, bool flipped) {
    Collider2D* self = flipped ? e.b.get() : e.a.get();
    Collider2D* other = flipped ? e.a.get() : e.b.get();
    SceneObject* objects[2] = {self->gameObject(), nullptr};
    if (Rigidbody2D* rb = self->attachedRigidbody(); rb && rb->gameObject() != objects[0])
        objects[1] = rb->gameObject();
    Ref<SceneObject> refs[2] = {objects[0], objects[1]};
    Ref<Collider2D> selfRef(self), otherRef(other);
    if (e.trigger) {
        const char* name = e.begin ? "OnTriggerEnter2D" : "OnTriggerExit2D";
        for (auto& r : refs) {
            if (!r || !selfRef || !otherRef) continue;
            SendMessage(r.get(), name, Receiver::Optional, MessageArg::Of(other));
        }
        if (selfRef && otherRef) {
            // A copy, so a callback that replaces itself or destroys its collider does not destroy
            // the function while it runs.
            auto cb = e.begin ? self->onTriggerEnter : self->onTriggerExit;
            if (cb) cb(*other);
        }
        return;
    }
    Collision2D c;
    c.collider = other;
    c.otherCollider = self;
    c.rigidbody = other->attachedRigidbody();
    c.otherRigidbody = self->attachedRigidbody();
    c.gameObject = other->gameObject();
    // If a rests and b moves at -3 along x, a is told -3 and b is told 3; the normal turns round
    // in the same way. On exit the contact list is empty.
    float sign = flipped ? -1.0f : 1.0f;
    c.relativeVelocity = e.relativeVelocity * sign;
    for (auto& p : e.points)
        c.contacts.push_back({p, e.normal * sign});
    const char* name = e.begin ? "OnCollisionEnter2D" : "OnCollisionExit2D";
    for (auto& r : refs) {
        if (!r || !selfRef || !otherRef) continue;
        SendMessage(r.get(), name, Receiver::Optional, MessageArg::Of(c));
    }
    if (selfRef && otherRef) {
        auto cb = e.begin ? self->onCollisionEnter : self->onCollisionExit;
        if (cb) cb(c);
    }
}

} // namespace engine
