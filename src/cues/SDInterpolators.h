#pragma once

#include "engine/core/Math.h"
#include "engine/core/SmoothDamp.h"

namespace Quarn::Framework::Utils {

// Values that follow a moving target with critically damped smoothing. Reading value() performs
// one smoothing step with the frame's scaled delta time, so a user reads it exactly once a frame.
class SDInterpolatorBase {
public:
    explicit SDInterpolatorBase(float smoothTime) : smoothTime(smoothTime) {}
    virtual ~SDInterpolatorBase() = default;
    float smoothTime;
};

namespace detail {
// The shortest signed angle from a to b, degrees, in -180..180.
float DeltaAngle(float a, float b);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);
// Three angles, each the shorter way with its own velocity.
engine::Vector3 SmoothDampEuler(engine::Vector3 current, engine::Vector3 target, engine::Vector3& velocity,
                                float smoothTime, float dt);
// The frame's scaled delta time.
float FrameDelta();

template <class T>
T SmoothDampOf(T current, T target, T& velocity, float smoothTime, float dt) {
    return engine::SmoothDamp(current, target, velocity, smoothTime, dt);
}
} // namespace detail

// One interpolator for every kind of value; Step is the smoothing of that kind.
template <class T, T (*Step)(T, T, T&, float, float)>
class SDInterpolator : public SDInterpolatorBase {
public:
    explicit SDInterpolator(float smoothTime) : SDInterpolatorBase(smoothTime) {}
    T targetValue{};
    // Jumps value and target together; the velocity stays.
    void SetInstantValue(T v) { targetValue = current_ = v; }
    T value() {
        current_ = Step(current_, targetValue, velocity_, smoothTime, detail::FrameDelta());
        return current_;
    }
    void SetValue(T v) { current_ = v; }

private:
    T current_{};
    T velocity_{};
};

using FloatSDInterpolator = SDInterpolator<float, detail::SmoothDampOf<float>>;
// Degrees: follows the target the shorter way round.
using AngleSDInterpolator = SDInterpolator<float, detail::SmoothDampAngle>;
// Three angles in degrees, each smoothed the shorter way with its own velocity.
using EulerAnglesSDInterpolator = SDInterpolator<engine::Vector3, detail::SmoothDampEuler>;
using Vector2SDInterpolator = SDInterpolator<engine::Vector2, detail::SmoothDampOf<engine::Vector2>>;
using Vector3SDInterpolator = SDInterpolator<engine::Vector3, detail::SmoothDampOf<engine::Vector3>>;

} // namespace Quarn::Framework::Utils
