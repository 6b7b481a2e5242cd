/*
 * Animates colour, alpha, position, rotation and scale of scene elements over time. Each public
 * call reads the start value at once, packs the work into three closures (is the target still
 * there, write a fraction, write the end value) and hands them to Animate, which runs them as one
 * tween on the singleton. Because the tweens belong to that host, StopAll and OnDisable can end
 * them together. Nothing here cancels an earlier animation of the same property, so two that
 * overlap both write to it.
 */
#include "cues/AnimManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

#include <array>
#include <cmath>

TOVRA_REGISTER_TYPE(AnimManager, "AnimManager");

namespace {

const std::array<AnimationCurve, 5>& Curves() {
    // The position in this array is the number of the interpolation type, so the order must follow
    // the enum. A key is time, value, slope in, slope out. At a quarter of the time the third
    // curve is at -0.125; the fifth swings through 1.25, 0.875 and 1.0625 before it settles at 1.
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

AnimManager* Host() {
    return AnimManager::Instance();
}

} // namespace

void AnimManager::Register(engine::TypeBuilder<AnimManager>& t) {
    t.Base<engine::Component>();
}

// The reference points into a static array, so running tweens can keep it after the call returns.
// A number without an entry would index outside the array; it is logged and replaced by 0.
const AnimationCurve& AnimManager::Curve(EInterpolationType type) {
    auto i = static_cast<std::int32_t>(type);
    if (i < 0 || i >= static_cast<std::int32_t>(Curves().size())) {
        engine::Log::Error("AnimManager: unknown interpolation type " + std::to_string(i));
        i = 0;
    }
    return Curves()[static_cast<std::size_t>(i)];
}

// Halfway from (2,0,0) to (0,4,0) the direction has turned 45 degrees and the length is 3, which
// gives about (2.12, 2.12, 0).
engine::Vector3 AnimManager::Slerp(engine::Vector3 a, engine::Vector3 b, float t) {
    t = engine::Clamp01(t);
    float la = a.Magnitude(), lb = b.Magnitude();
    // A vector of almost no length has no direction to turn from, and dividing by its length would
    // blow up.
    if (la < 1e-6f || lb < 1e-6f) return engine::Vector3::Lerp(a, b, t);
    engine::Vector3 da = a / la, db = b / lb;
    // Rounding can push the product just past 1, where acos gives NaN.
    float dot = std::clamp(da.x * db.x + da.y * db.y + da.z * db.z, -1.0f, 1.0f);
    float theta = std::acos(dot);
    if (theta < 1e-5f) return engine::Vector3::Lerp(a, b, t);
    engine::Vector3 perp;
    // Here db - da * dot would be almost zero and could not be normalised.
    if (engine::kPi - theta < 1e-4f) {
        // Opposite directions have no single turning plane: turn about any axis square to the start.
        engine::Vector3 helper = std::fabs(da.x) < 0.9f ? engine::Vector3(1, 0, 0) : engine::Vector3(0, 1, 0);
        // Taking out the part along da leaves a vector square to it. The helper is the x axis
        // unless da already lies close to that axis, so the remainder keeps a usable length.
        perp = helper - da * (helper.x * da.x + helper.y * da.y + helper.z * da.z);
    } else {
        perp = db - da * dot;
    }
    perp = perp / perp.Magnitude();
    engine::Vector3 dir = da * std::cos(theta * t) + perp * std::sin(theta * t);
    return dir * engine::Lerp(la, lb, t);
}

void AnimManager::FadeColorTo(ColorProperty graphic, engine::Color destColor, float duration,
                              float /*delay*/) {
    if (!graphic.get || !graphic.set) return;
    AnimManager* host = Host();
    if (!host) return;
    // Remembers whether an owner was given at all. Without one the fade runs to its end; with one
    // it stops once the reference turns empty.
    const bool owned = static_cast<bool>(graphic.owner);
    const engine::Color start = graphic.get();
    auto set = graphic.set;
    host->Animate(
        duration, [owned, owner = graphic.owner] { return !owned || owner; },
        [set, start, destColor](float u) { set(engine::Color::Lerp(start, destColor, engine::Clamp01(u))); },
        [set, destColor] { set(destColor); });
}

void AnimManager::FadeAlphaTo(AlphaProperty canvasGroup, float destAlpha, float duration, float /*delay*/) {
    if (!canvasGroup.get || !canvasGroup.set) return;
    AnimManager* host = Host();
    if (!host) return;
    const bool owned = static_cast<bool>(canvasGroup.owner);
    const float start = canvasGroup.get();
    auto set = canvasGroup.set;
    host->Animate(
        duration, [owned, owner = canvasGroup.owner] { return !owned || owner; },
        [set, start, destAlpha](float u) { set(engine::Lerp(start, destAlpha, engine::Clamp01(u))); },
        [set, destAlpha] { set(destAlpha); });
}

void AnimManager::AnchoredPositionTo(engine::Transform* rectTransform, engine::Vector3 anchoredPosition,
                                     float duration, float /*delay*/, EInterpolationType interpolation) {
    if (!rectTransform) return;
    engine::SceneObject* obj = rectTransform->gameObject();
    if (!obj->rectTransform()) {
        engine::Log::Error("AnimManager.AnchoredPositionTo: '" + obj->Path() +
                           "' has no rectangle transform");
        return;
    }
    AnimManager* host = Host();
    if (!host) return;
    // The tween keeps a reference to the curve, not a copy, which relies on the curves living as
    // long as the process.
    const AnimationCurve& curve = Curve(interpolation);
    const engine::Vector2 start = obj->rectTransform()->anchoredPosition;
    const engine::Vector2 goal{anchoredPosition.x, anchoredPosition.y};
    // The closures hold the object through a Ref and look up its rectangle transform on every
    // write, so no raw pointer outlives this call.
    engine::Ref<engine::SceneObject> target(obj);
    host->Animate(
        duration, [target] { return target && target->rectTransform(); },
        [target, &curve, start, goal](float u) {
            target->rectTransform()->anchoredPosition = engine::Vector2::Lerp(start, goal, curve.Evaluate(u));
        },
        [target, goal] { target->rectTransform()->anchoredPosition = goal; });
}

void AnimManager::RotateTo(engine::Transform* transform, engine::Vector3 eulerAngles, float duration,
                           float /*delay*/, EInterpolationType interpolation) {
    if (!transform) return;
    AnimManager* host = Host();
    if (!host) return;
    const AnimationCurve& curve = Curve(interpolation);
    const engine::Vector3 start = transform->localEulerAngles();
    engine::Ref<engine::SceneObject> target(transform->gameObject());
    host->Animate(
        duration, [target] { return static_cast<bool>(target); },
        [target, &curve, start, eulerAngles](float u) {
            // This turns the angle triple as a vector: halfway from (90,0,0) to (0,90,0) is about
            // (63.6, 63.6, 0), not (45,45,0). Slerp clamps its fraction, so where a curve leaves
            // 0..1 the rotation holds at the start or end angles.
            target->transform().SetLocalEulerAngles(Slerp(start, eulerAngles, curve.Evaluate(u)));
        },
        [target, eulerAngles] { target->transform().SetLocalEulerAngles(eulerAngles); });
}

void AnimManager::ScaleTo(engine::Transform* transform, engine::Vector3 scale, float duration,
                          float /*delay*/, EInterpolationType interpolation) {
    if (!transform) return;
    AnimManager* host = Host();
    if (!host) return;
    const AnimationCurve& curve = Curve(interpolation);
    const engine::Vector3 start = transform->localScale;
    engine::Ref<engine::SceneObject> target(transform->gameObject());
    host->Animate(
        duration, [target] { return static_cast<bool>(target); },
        [target, &curve, start, scale](float u) {
            target->transform().localScale = engine::Vector3::Lerp(start, scale, curve.Evaluate(u));
        },
        [target, scale] { target->transform().localScale = scale; });
}

void AnimManager::StopAll() {
    // Reads the stored instance instead of calling Instance(), so that stopping does not create a
    // manager.
    if (AnimManager* host = instance.get()) engine::Tween::Kill(host);
}

// Each animation writes its first value inside the call (u = 0, the start value) and its end value
// exactly once its time is up. An owner that has gone ends the animation: nothing is written into a
// destroyed element.
void AnimManager::Animate(float duration, std::function<bool()> alive, std::function<void(float)> step,
                          std::function<void()> finish) {
    // Leaves before any write, so with an inactive host the target does not jump to its end value
    // either.
    if (!gameObject()->activeInHierarchy() || !alive()) return;
    // No time to animate: the end value is written directly and the start value is skipped.
    if (duration <= 0) {
        finish();
        return;
    }
    step(0);
    // The tween runs linearly so that u is the plain share of time passed, 0.5 after 0.25 s of 0.5
    // s; the closures apply their own curve, and another ease here would bend it twice. Passing
    // this as the last argument is what lets Kill find the tween.
    engine::Tween::Value(
        0, 1, duration,
        [alive, step](float u) {
            if (alive()) step(u);
        },
        this)
        .SetEase(engine::Ease::Linear)
        .OnComplete([alive, finish] {
            if (alive()) finish();
        });
}

// The end values are not written, so elements stay where the last step left them.
void AnimManager::OnDisable() {
    engine::Tween::Kill(this);
}

// Wraps the graphic as a ColorProperty and passes it to the overload above. Getter and setter test
// the Ref themselves, so a graphic that has gone is neither read nor written.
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
