#pragma once

#include "engine/core/Math.h"

#include <limits>
#include <vector>

namespace engine {

class Collider2D;
class Rigidbody2D;
class SceneObject;

struct ContactPoint2D {
    Vector2 point;
    Vector2 normal; // from the receiver towards the other collider
};

// What "OnCollisionEnter2D" and "OnCollisionExit2D" carry, seen from the receiving side: `collider`
// is the other one, `otherCollider` the receiver's own.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* rigidbody = nullptr; // the other collider's body (null for a static collider)
    Rigidbody2D* otherRigidbody = nullptr;
    SceneObject* gameObject = nullptr; // the other collider's object
    Vector2 relativeVelocity;          // the other's velocity minus the receiver's, at first touch
    std::vector<ContactPoint2D> contacts;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0;
    float fraction = 0; // distance over the ray's length (an endless ray counts as 10^6 units)
    explicit operator bool() const { return collider != nullptr; }
};

// The 2D physics of the current world. The world steps at a fixed step on scaled time (time scale 0
// freezes it), in the input phase of the frame; before each step every object with a body gets the
// named message "FixedUpdate" (its enabled components that answer it). Contacts and trigger overlaps are
// gathered during the step and delivered after it, as "OnTriggerEnter2D"/"OnTriggerExit2D" (with the other
// Collider2D*) and "OnCollisionEnter2D"/"OnCollisionExit2D" (with a Collision2D) to the collider's object
// and, when different, its body's object.
class Physics2D {
public:
    static Vector2 gravity();
    static void SetGravity(Vector2 g);
    // Seconds of scaled time per step (0.02 by default).
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Off: the frame does not step; Simulate does.
    static bool autoSimulation();
    static void SetAutoSimulation(bool on);
    // Whether queries report triggers (true by default).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);

    // One step of the given length now, with its "FixedUpdate" messages and its callbacks.
    static void Simulate(float seconds);

    // The first collider along the ray; one the ray starts inside is hit at distance 0.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity());
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                                float distance = std::numeric_limits<float>::infinity());
    // The colliders that contain the point: front (lowest z) first, then the oldest first.
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point);
    static Collider2D* OverlapPoint(Vector2 point);
    // The first collider a 3D ray meets, each collider lying in the plane z = its transform's z:
    // what is under the pointer along a camera's ray.
    static RaycastHit2D GetRayIntersection(Vector3 origin, Vector3 direction,
                                           float distance = std::numeric_limits<float>::infinity());

    // The object of the frontmost collider under a screen point (canvas pixels, y down) as the main
    // camera sees it: what the event system hands world-space pointer events to.
    static SceneObject* PointerRaycast(Vector2 screenPoint);
    // Where a screen point's ray through the main camera meets the plane of the 2D world (z = 0);
    // the point itself when there is no main camera.
    static Vector2 ScreenToWorldPlane(Vector2 screenPoint);
};

} // namespace engine
