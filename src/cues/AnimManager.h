#pragma once

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include "core/MonoSingleton.h"
#include "cues/AnimationCurve.h"
#include "cues/EInterpolationType.h"

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

// A colour or alpha property of a UI element, as the animation manager moves it. The UI toolkit
// builds these from its graphics (colour) and canvas groups (alpha); the owner, when set, is checked
// before every write, so an animation of a destroyed element stops instead of writing into it.
struct ColorProperty {
    engine::Ref<engine::Object> owner;
    std::function<engine::Color()> get;
    std::function<void(engine::Color)> set;
};
struct AlphaProperty {
    engine::Ref<engine::Object> owner;
    std::function<float()> get;
    std::function<void(float)> set;
};

// The lesson screens' own small animation engine: fire-and-forget animations, each a tween bound to
// the singleton instance, that survive the caller's object being disabled and all stop together
// (StopAll) before a screen is destroyed. The delay argument is accepted and not applied: callers
// that want one wait before calling.
class AnimManager : public Quarn::Framework::Utils::MonoSingleton<AnimManager> {
public:
    static void FadeColorTo(ColorProperty graphic, engine::Color destColor, float duration, float delay);
    static void FadeAlphaTo(AlphaProperty canvasGroup, float destAlpha, float duration, float delay);
    // The UI's graphics and canvas groups.
    static void FadeColorTo(engine::Graphic* graphic, engine::Color destColor, float duration, float delay);
    static void FadeAlphaTo(engine::CanvasGroup* canvasGroup, float destAlpha, float duration, float delay);
    // The anchored position of the object's rectangle transform; the z of the given vector is ignored.
    static void AnchoredPositionTo(engine::Transform* rectTransform, engine::Vector3 anchoredPosition,
                                   float duration, float delay, EInterpolationType interpolation);
    // Local Euler angles, interpolated as the numbers they are (350 to 10 turns through 180).
    static void RotateTo(engine::Transform* transform, engine::Vector3 eulerAngles, float duration,
                         float delay, EInterpolationType interpolation);
    static void ScaleTo(engine::Transform* transform, engine::Vector3 scale, float duration, float delay,
                        EInterpolationType interpolation);
    // Stops every running animation where it stands.
    static void StopAll();

    // The shared curve of an interpolation type; values outside the five fall back to Linear.
    static const AnimationCurve& Curve(EInterpolationType type);
    // Spherical interpolation of two vectors: the direction turns by the fraction t (clamped to
    // 0..1) of the angle between them, the length goes linearly.
    static engine::Vector3 Slerp(engine::Vector3 a, engine::Vector3 b, float t);

    static void Register(engine::TypeBuilder<AnimManager>& t);

protected:
    void OnDisable() override;

private:
    // One animation on the instance, as a tween of u from 0 to 1: step(0) at once, finish() exactly
    // at the end, both only while alive() holds. An inactive instance animates nothing.
    void Animate(float duration, std::function<bool()> alive, std::function<void(float)> step,
                 std::function<void()> finish);
};
