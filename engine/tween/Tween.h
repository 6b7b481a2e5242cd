#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenManager.h"

#include <functional>

namespace engine {

class Object;
class Transform;

// Makers of tweens on the current world's manager. Every tween reads its start value through its
// getter when it starts (after its delay), eases with the default easing unless told otherwise and
// runs once on scaled time.
//
// A toolkit adds tweens of its own properties on top of To/Fade, bound to its component:
//   TweenHandle FadeGraphic(Graphic& g, float a, float d) {
//       return Tween::Fade(&g, [&g] { return g.color; }, [&g](Color c) { g.color = c; }, a, d);
//   }
struct Tween {
    // Getter and setter tweens. The target, when given, bounds the tween's life: the getter and
    // setter are never called once it is destroyed.
    static TweenHandle To(std::function<float()> get, std::function<void(float)> set, float to,
                          float duration, const Object* target = nullptr);
    static TweenHandle To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
                          float duration, const Object* target = nullptr);
    static TweenHandle To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                          float duration, const Object* target = nullptr);
    static TweenHandle To(std::function<Color()> get, std::function<void(Color)> set, Color to,
                          float duration, const Object* target = nullptr);
    // A plain value from one number to another, handed to onValue on every update.
    static TweenHandle Value(float from, float to, float duration, std::function<void(float)> onValue,
                             const Object* target = nullptr);

    // A colour property: all four channels (Colour), or the alpha alone (Fade), the other channels
    // being read afresh at every step so that another writer of them is not undone.
    static TweenHandle Colour(const Object* target, std::function<Color()> get,
                              std::function<void(Color)> set, Color to, float duration);
    static TweenHandle Fade(const Object* target, std::function<Color()> get, std::function<void(Color)> set,
                            float alpha, float duration);
    // An alpha held as a plain number (a canvas group's).
    static TweenHandle Alpha(const Object* target, std::function<float()> get, std::function<void(float)> set,
                             float alpha, float duration);

    // Transform tweens, bound to the transform's scene object.
    static TweenHandle Move(Transform& t, Vector3 worldPosition, float duration);
    static TweenHandle LocalMove(Transform& t, Vector3 localPosition, float duration);
    static TweenHandle LocalMoveX(Transform& t, float x, float duration);
    static TweenHandle LocalMoveY(Transform& t, float y, float duration);
    // The anchored position of the object's rectangle transform; an inert handle (and an error
    // logged) for an object without one.
    static TweenHandle AnchoredMove(Transform& t, Vector2 anchoredPosition, float duration);
    static TweenHandle Scale(Transform& t, Vector3 localScale, float duration);
    // The local rotation to these Euler angles (degrees), turning the shorter way.
    static TweenHandle LocalRotate(Transform& t, Vector3 localEulerAngles, float duration);

    static void KillAll(bool complete = false) { TweenManager::Current().KillAll(complete); }
    static void Kill(const Object* target, bool complete = false) {
        TweenManager::Current().KillTarget(target, complete);
    }
};

} // namespace engine
