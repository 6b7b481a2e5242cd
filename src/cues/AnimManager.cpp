/*
 * Animates colour, alpha, position, rotation and scale with routines that run on the AnimManager
 * singleton. The static calls check their target, get the manager through Host and start the
 * matching routine, which reads the start value, writes a blended value each frame and finishes on
 * the exact end value. Position, rotation and scale shape the blend with a curve, while the fades
 * are linear. Starting a second animation on the same property does not stop the first; both go on
 * writing it.
 */
#include "cues/AnimManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <array>
#include <cmath>

TOVRA_REGISTER_TYPE(AnimManager, "AnimManager");

namespace {

// The position in this array is the numeric value of EInterpolationType, so entries must keep the
// order of the enum. The last curve swings around its goal before it settles: 1.25 at a quarter of
// the time, 0.875 at half, 1.0625 at three quarters, then 1.
const std::array<AnimationCurve, 5>& Curves() {
    static const std::array<AnimationCurve, 5> curves = {
        AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}),
        AnimationCurve({{0, 0, 0, 0}, {1, 1, 1, 1}}),
        // Starts with a falling slope: the ease-out first backs away below 0 before arriving.
        AnimationCurve({{0, 0, -2, -2}, {1, 1, 0, 0}}),
        AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}),
        AnimationCurve(
            {{0, 0, 0, 0}, {0.25f, 1.25f, 0, 0}, {0.5f, 0.875f, 0, 0}, {0.75f, 1.0625f, 0, 0}, {1, 1, 0, 0}}),
    };
    return curves;
}

// Makes the manager if there is none, but can still return null, as when the app is quitting or no
// world exists, so callers test the result.
AnimManager* Host() {
    return AnimManager::Instance();
}

} // namespace

void AnimManager::Register(engine::TypeBuilder<AnimManager>& t) {
    t.Base<engine::Component>();
}

// A number outside the table, such as -1 or 5, is logged and falls back to entry 0, the straight
// line. The reference points into a static array, so a routine can keep it across frames.
const AnimationCurve& AnimManager::Curve(EInterpolationType type) {
    auto i = static_cast<std::int32_t>(type);
    if (i < 0 || i >= static_cast<std::int32_t>(Curves().size())) {
        engine::Log::Error("AnimManager: unknown interpolation type " + std::to_string(i));
        i = 0;
    }
    return Curves()[static_cast<std::size_t>(i)];
}

// Turns the direction from a to b at an even rate and blends the length separately. From (2, 0, 0)
// to (0, 4, 0) at t = 0.5 the result has length 3 at 45 degrees, about (2.12, 2.12, 0). Since t is
// clamped, a curve value above 1 or below 0 does not carry it past either end.
engine::Vector3 AnimManager::Slerp(engine::Vector3 a, engine::Vector3 b, float t) {
    t = engine::Clamp01(t);
    float la = a.Magnitude(), lb = b.Magnitude();
    // A vector of almost no length has no direction to turn from, and the division below would
    // break down. A rotation that starts at (0, 0, 0) takes this path.
    if (la < 1e-6f || lb < 1e-6f) return engine::Vector3::Lerp(a, b, t);
    engine::Vector3 da = a / la, db = b / lb;
    // Rounding can push the dot product of two unit vectors slightly past 1, where std::acos would
    // return NaN.
    float dot = std::clamp(da.x * db.x + da.y * db.y + da.z * db.z, -1.0f, 1.0f);
    float theta = std::acos(dot);
    // For nearly equal directions the perpendicular part shrinks towards zero and could not be
    // normalised; a straight blend is as good there.
    if (theta < 1e-5f) return engine::Vector3::Lerp(a, b, t);
    engine::Vector3 perp;
    if (engine::kPi - theta < 1e-4f) {
        // Opposite directions have no single turning plane: turn about any axis square to the start.
        engine::Vector3 helper = std::fabs(da.x) < 0.9f ? engine::Vector3(1, 0, 0) : engine::Vector3(0, 1, 0);
        // Taking away the helper's part along da leaves a vector square to da. The helper is the x
        // axis unless da lies close to it: for da = (1, 0, 0) it is (0, 1, 0), which is already
        // square.
        perp = helper - da * (helper.x * da.x + helper.y * da.y + helper.z * da.z);
    } else {
        // Keeps only the part of db that is square to da. With da = (1, 0, 0) and db = (0.6, 0.8,
        // 0) the dot is 0.6 and (0, 0.8, 0) remains.
        perp = db - da * dot;
    }
    // With da and perp both of length 1 and square to each other, the cosine and sine mix below
    // stays a unit direction, so the length comes from la and lb alone.
    perp = perp / perp.Magnitude();
    engine::Vector3 dir = da * std::cos(theta * t) + perp * std::sin(theta * t);
    return dir * engine::Lerp(la, lb, t);
}

void AnimManager::FadeColorTo(ColorProperty graphic, engine::Color destColor, float duration,
                              float /*delay*/) {
    if (!graphic.get || !graphic.set) return;
    if (AnimManager* host = Host())
        host->StartRoutine(host->FadeColorRoutine(std::move(graphic), destColor, duration), "FadeColorTo");
}

void AnimManager::FadeAlphaTo(AlphaProperty canvasGroup, float destAlpha, float duration, float /*delay*/) {
    if (!canvasGroup.get || !canvasGroup.set) return;
    if (AnimManager* host = Host())
        host->StartRoutine(host->FadeAlphaRoutine(std::move(canvasGroup), destAlpha, duration),
                           "FadeAlphaTo");
}

// Only x and y of the target position are used. An object without a rectangle transform is refused
// here, because the routine reads that transform at once without a test.
void AnimManager::AnchoredPositionTo(engine::Transform* rectTransform, engine::Vector3 anchoredPosition,
                                     float duration, float /*delay*/, EInterpolationType interpolation) {
    if (!rectTransform) return;
    engine::SceneObject* obj = rectTransform->gameObject();
    if (!obj->rectTransform()) {
        engine::Log::Error("AnimManager.AnchoredPositionTo: '" + obj->Path() +
                           "' has no rectangle transform");
        return;
    }
    if (AnimManager* host = Host())
        host->StartRoutine(host->AnchoredPositionRoutine(obj, anchoredPosition, duration, interpolation),
                           "AnchoredPositionTo");
}

void AnimManager::RotateTo(engine::Transform* transform, engine::Vector3 eulerAngles, float duration,
                           float /*delay*/, EInterpolationType interpolation) {
    if (!transform) return;
    if (AnimManager* host = Host())
        host->StartRoutine(host->RotateRoutine(transform->gameObject(), eulerAngles, duration, interpolation),
                           "RotateTo");
}

void AnimManager::ScaleTo(engine::Transform* transform, engine::Vector3 scale, float duration,
                          float /*delay*/, EInterpolationType interpolation) {
    if (!transform) return;
    if (AnimManager* host = Host())
        host->StartRoutine(host->ScaleRoutine(transform->gameObject(), scale, duration, interpolation),
                           "ScaleTo");
}

// Reads the held instance instead of calling Host, so that stopping does not create a manager.
// Elements keep the value they had reached and are not moved to their end value.
void AnimManager::StopAll() {
    if (AnimManager* host = instance.get()) host->StopAllRoutines();
}

// Each routine writes its first value inside the call (u = 0, the start value) and its end value
// exactly once t reaches the duration. An owner that has gone ends the animation: nothing is
// written into a destroyed element.

engine::Routine AnimManager::FadeColorRoutine(ColorProperty target, engine::Color end, float duration) {
    // A property may come without an owner. This has to be noted at the start, since later an
    // owner that was destroyed would look the same as one never given.
    const bool owned = static_cast<bool>(target.owner);
    engine::Color start = target.get();
    float t = 0;
    // A duration of zero or less skips the loop, and with it the division, and sets the end value
    // straight away. With a duration of 1 and frames of 0.4 seconds, values are written at 0, 0.4
    // and 0.8; t then reaches 1.2 and the end value follows.
    while (t < duration) {
        if (owned && !target.owner) co_return;
        target.set(engine::Color::Lerp(start, end, engine::Clamp01(t / duration)));
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
    }
    // The owner may have gone during the last wait, after the test inside the loop.
    if (owned && !target.owner) co_return;
    target.set(end);
}

engine::Routine AnimManager::FadeAlphaRoutine(AlphaProperty target, float end, float duration) {
    const bool owned = static_cast<bool>(target.owner);
    // Read once, when the routine begins, so a fade started in the middle of another goes on from
    // the alpha shown at that moment.
    float start = target.get();
    float t = 0;
    while (t < duration) {
        if (owned && !target.owner) co_return;
        target.set(engine::Lerp(start, end, engine::Clamp01(t / duration)));
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
    }
    if (owned && !target.owner) co_return;
    target.set(end);
}

engine::Routine AnimManager::AnchoredPositionRoutine(engine::Ref<engine::SceneObject> target,
                                                     engine::Vector3 end, float duration,
                                                     EInterpolationType interpolation) {
    const AnimationCurve& curve = Curve(interpolation);
    engine::Vector2 start = target->rectTransform()->anchoredPosition;
    engine::Vector2 goal{end.x, end.y};
    float t = 0;
    while (t < duration) {
        // Both are looked up again each frame instead of keeping a pointer across the wait, during
        // which the element could be destroyed.
        if (!target || !target->rectTransform()) co_return;
        target->rectTransform()->anchoredPosition =
            engine::Vector2::Lerp(start, goal, curve.Evaluate(t / duration));
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
    }
    // Frames seldom land exactly on the duration, so the goal is written outright and not left to
    // the curve.
    if (target && target->rectTransform()) target->rectTransform()->anchoredPosition = goal;
}

engine::Routine AnimManager::RotateRoutine(engine::Ref<engine::SceneObject> target, engine::Vector3 end,
                                           float duration, EInterpolationType interpolation) {
    const AnimationCurve& curve = Curve(interpolation);
    engine::Vector3 start = target->transform().localEulerAngles();
    float t = 0;
    while (t < duration) {
        if (!target) co_return;
        // Slerp treats the three Euler angles as a plain vector. Halfway along a straight curve
        // from (0, 90, 0) to (90, 0, 0) the angles are about (63.6, 63.6, 0), not (45, 45, 0).
        target->transform().SetLocalEulerAngles(Slerp(start, end, curve.Evaluate(t / duration)));
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
    }
    if (target) target->transform().SetLocalEulerAngles(end);
}

engine::Routine AnimManager::ScaleRoutine(engine::Ref<engine::SceneObject> target, engine::Vector3 end,
                                          float duration, EInterpolationType interpolation) {
    const AnimationCurve& curve = Curve(interpolation);
    engine::Vector3 start = target->transform().localScale;
    float t = 0;
    while (t < duration) {
        if (!target) co_return;
        target->transform().localScale = engine::Vector3::Lerp(start, end, curve.Evaluate(t / duration));
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
    }
    if (target) target->transform().localScale = end;
}

// Wraps the graphic as a ColorProperty for the routine above. The lambdas hold a Ref, not the raw
// pointer, so they can outlive the graphic: reading then gives a default colour and writing does
// nothing.
void AnimManager::FadeColorTo(engine::Graphic* graphic, engine::Color destColor, float duration,
                              float delay) {
    if (!graphic) return;
    engine::Ref<engine::Graphic> g(graphic);
    FadeColorTo(ColorProperty{engine::Ref<engine::Object>(graphic),
                              [g] { return g ? g->color : engine::Color{}; },
                              [g](engine::Color c) {
                                  if (g) g->color = c;
                              }},
                destColor, duration, delay);
}

// The same wrapping for a canvas group; once the group is gone its alpha reads as 0 and writes are
// dropped.
void AnimManager::FadeAlphaTo(engine::CanvasGroup* canvasGroup, float destAlpha, float duration,
                              float delay) {
    if (!canvasGroup) return;
    engine::Ref<engine::CanvasGroup> cg(canvasGroup);
    FadeAlphaTo(AlphaProperty{engine::Ref<engine::Object>(canvasGroup),
                              [cg] { return cg ? cg->alpha : 0.0f; },
                              [cg](float a) {
                                  if (cg) cg->alpha = a;
                              }},
                destAlpha, duration, delay);
}
