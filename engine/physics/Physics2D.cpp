/*
 * Gives static access to the current world's 2D simulation: settings, manual stepping, and point,
 * ray and pointer queries. Settings and Simulate go through Current(), which creates the physics
 * world when needed, while the collider queries use Existing() and come back empty when there is
 * none. Those queries run Sync before testing, so a transform changed earlier in the frame counts.
 * Point and ray queries gather candidates through Box2D callbacks and order them afterwards;
 * GetRayIntersection walks the collider list itself.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

struct PointQuery : b2QueryCallback {
    b2Vec2 point;
    bool triggers = true;
    std::vector<Collider2D*> found;
    bool ReportFixture(b2Fixture* f) override {
        // Box2D reports fixtures whose bounding boxes overlap the query box; TestPoint then checks
        // the real shape, so a point in the empty corner of a circle's box is dropped.
        if ((triggers || !f->IsSensor()) && f->TestPoint(point))
            if (Collider2D* c = ColliderOf(f); c && c->IsAlive()) found.push_back(c);
        // True keeps the query going, so overlapping colliders are gathered together instead of
        // stopping at the first.
        return true;
    }
};

struct RayQuery : b2RayCastCallback {
    bool triggers = true;
    std::vector<RaycastHit2D> hits;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        // -1 tells Box2D to ignore this fixture and carry on with the ray unclipped.
        if (!triggers && f->IsSensor()) return -1;
        RaycastHit2D h;
        h.collider = ColliderOf(f);
        h.point = {point.x, point.y};
        h.normal = {normal.x, normal.y};
        h.fraction = fraction;
        hits.push_back(h);
        return 1; // all of them; the caller sorts
    }
};

std::vector<Collider2D*> PointColliders(PhysicsWorld2D& w, Vector2 p) {
    // Box2D holds the poses of the last Sync; without this call a collider moved by code since
    // then would be tested at its old place. RaycastAll relies on it for its own ray as well.
    w.Sync();
    PointQuery q;
    q.point = {p.x, p.y};
    q.triggers = w.queriesHitTriggers;
    b2AABB box;
    box.lowerBound = {p.x - 1e-3f, p.y - 1e-3f};
    box.upperBound = {p.x + 1e-3f, p.y + 1e-3f};
    w.b2().QueryAABB(&q, box);
    return q.found;
}

} // namespace

Vector2 Physics2D::gravity() {
    auto w = PhysicsWorld2D::Current();
    return w ? w->gravity() : Vector2{0, -9.81f};
}
void Physics2D::SetGravity(Vector2 g) {
    if (auto w = PhysicsWorld2D::Current()) w->SetGravity(g);
}
float Physics2D::fixedDeltaTime() {
    auto w = PhysicsWorld2D::Current();
    return w ? w->fixedDeltaTime : 0.02f;
}
void Physics2D::SetFixedDeltaTime(float seconds) {
    // Advance takes this value off its accumulator in a loop, so it must stay positive; zero,
    // negative and NaN are ignored.
    if (auto w = PhysicsWorld2D::Current(); w && seconds > 0) w->fixedDeltaTime = seconds;
}
bool Physics2D::autoSimulation() {
    auto w = PhysicsWorld2D::Current();
    return !w || w->autoSimulation;
}
void Physics2D::SetAutoSimulation(bool on) {
    if (auto w = PhysicsWorld2D::Current()) w->autoSimulation = on;
}
bool Physics2D::queriesHitTriggers() {
    auto w = PhysicsWorld2D::Current();
    return !w || w->queriesHitTriggers;
}
void Physics2D::SetQueriesHitTriggers(bool on) {
    if (auto w = PhysicsWorld2D::Current()) w->queriesHitTriggers = on;
}

void Physics2D::Simulate(float seconds) {
    // Steps whether or not autoSimulation is on, and leaves Advance's accumulator alone, so time
    // simulated here is not deducted from what the frames still step.
    if (auto w = PhysicsWorld2D::Current(); w && seconds > 0) w->StepOnce(seconds);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance) {
    std::vector<RaycastHit2D> out;
    auto w = PhysicsWorld2D::Existing();
    float len = direction.Magnitude();
    // The negated comparison refuses a NaN distance along with negative ones.
    if (!w || !(distance >= 0)) return out;
    // A zero direction stays zero instead of dividing by zero; colliders around the origin are
    // then still reported, with a zero normal.
    Vector2 dir = len > 0 ? direction / len : Vector2{};
    // Colliders the ray starts in are hit where it starts, facing back along it.
    for (Collider2D* c : PointColliders(*w, origin)) {
        RaycastHit2D h;
        h.collider = c;
        h.point = origin;
        h.normal = -dir;
        out.push_back(h);
    }
    if (len > 0 && distance > 0) {
        // Box2D wants a finite segment: clip an endless ray to well past everything there is.
        float reach = std::isfinite(distance) ? distance : 1e6f;
        RayQuery q;
        q.triggers = w->queriesHitTriggers;
        // Direction (3, 4) with distance 10 gives len 5 and dir (0.6, 0.8), so the segment ends at
        // origin + (6, 8); a hit at fraction 0.25 then lies 2.5 units along.
        Vector2 end = origin + dir * reach;
        w->b2().RayCast(&q, {origin.x, origin.y}, {end.x, end.y});
        for (RaycastHit2D& h : q.hits) {
            Collider2D* c = h.collider;
            if (!c || !c->IsAlive()) continue;
            // A collider that is already listed, such as one the ray starts in, keeps its first
            // entry.
            if (std::any_of(out.begin(), out.end(), [c](const RaycastHit2D& o) { return o.collider == c; }))
                continue;
            h.distance = h.fraction * reach;
            out.push_back(h);
        }
    }
    for (auto& h : out)
        h.rigidbody = h.collider->attachedRigidbody();
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance) {
    auto all = RaycastAll(origin, direction, distance);
    return all.empty() ? RaycastHit2D{} : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point) {
    auto w = PhysicsWorld2D::Existing();
    if (!w) return {};
    auto found = PointColliders(*w, point);
    std::stable_sort(found.begin(), found.end(), [](Collider2D* a, Collider2D* b) {
        // Equal z is settled by order_, so the result does not depend on the order in which
        // Box2D's tree reports fixtures.
        float za = a->transform().position().z, zb = b->transform().position().z;
        if (za != zb) return za < zb;
        return a->order_ < b->order_;
    });
    return found;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point) {
    auto all = OverlapPointAll(point);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D Physics2D::GetRayIntersection(Vector3 origin, Vector3 direction, float distance) {
    RaycastHit2D best;
    auto w = PhysicsWorld2D::Existing();
    float len = direction.Magnitude();
    // A ray parallel to the collider planes would divide by zero below.
    if (!w || len <= 0 || std::fabs(direction.z) < 1e-9f) return best;
    w->Sync();
    for (auto& ref : w->colliders()) {
        Collider2D* c = ref.get();
        if (!c || !c->fixture_ || (!w->queriesHitTriggers && c->isTrigger)) continue;
        // t counts lengths of direction, which need not be normalised, and along is in world
        // units: from z = -10 with direction (0, 0, 2), a collider at z = 0 gives t = 5 and along
        // = 10. A negative t lies behind the origin.
        float t = (c->transform().position().z - origin.z) / direction.z;
        float along = t * len;
        if (t < 0 || along > distance) continue;
        Vector3 p = origin + direction * t;
        if (!c->fixture_->TestPoint({p.x, p.y})) continue;
        if (best && (along > best.distance || (along == best.distance && c->order_ > best.collider->order_)))
            continue;
        best.collider = c;
        best.point = p;
        best.normal = {};
        best.distance = along;
        best.fraction = std::isfinite(distance) && distance > 0 ? along / distance : 0;
    }
    if (best) best.rigidbody = best.collider->attachedRigidbody();
    return best;
}

Vector2 Physics2D::ScreenToWorldPlane(Vector2 screenPoint) {
    Camera* cam = Camera::main();
    if (!cam) return screenPoint;
    // Under an orthographic camera any depth gives the same point; under a perspective one (the
    // camera effects set an off-centre frustum) the near plane would be far off the pictures.
    Vector3 nearP = cam->ScreenToWorldPoint({screenPoint.x, screenPoint.y, cam->nearClipPlane});
    Vector3 farP = cam->ScreenToWorldPoint({screenPoint.x, screenPoint.y, cam->farClipPlane});
    Vector3 world = nearP;
    if (std::abs(farP.z - nearP.z) > 1e-6f) {
        // Solves z = 0 on the line through both points: nearP.z = -9 and farP.z = 91 give t = 9 /
        // 100 = 0.09. With equal z there is no single crossing, and the near point is used.
        float t = -nearP.z / (farP.z - nearP.z);
        world = nearP + (farP - nearP) * t;
    }
    return {world.x, world.y};
}

SceneObject* Physics2D::PointerRaycast(Vector2 screenPoint) {
    if (!PhysicsWorld2D::Existing()) return nullptr;
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    auto hits = OverlapPointAll(ScreenToWorldPlane(screenPoint));
    // What is drawn on top takes the pointer: the higher sorting order, then the nearer to the camera.
    Collider2D* best = nullptr;
    int bestOrder = 0;
    float bestDepth = 0;
    for (Collider2D* c : hits) {
        if (!c->gameObject()->activeInHierarchy()) continue;
        auto* sr = c->GetComponent<SpriteRenderer>();
        int order = sr ? sr->sortingOrder : 0;
        float depth = cam->WorldToViewportPoint(c->transform().position()).z;
        // Sorting order 5 at depth 12 beats order 0 at depth 3. A full tie keeps the earlier entry
        // of OverlapPointAll, the one with the lower z and then the lower order_.
        if (!best || order > bestOrder || (order == bestOrder && depth < bestDepth)) {
            best = c;
            bestOrder = order;
            bestDepth = depth;
        }
    }
    return best ? best->gameObject() : nullptr;
}

} // namespace engine
