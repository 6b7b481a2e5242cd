/*
 * Computes single smoothing steps that pull a value toward a target like a critically damped
 * spring, for floats, vectors and angles. The caller keeps the velocity and passes it back in for
 * the next step, since no state is held here. The angle versions first move the target to the
 * nearest equivalent angle and then use the float step.
 */
#include "cues/SDInterpolators.h"

#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace Quarn::Framework::Utils {
namespace detail {
namespace {

struct Coefficients {
    float omega, k;
};

// The floor on smoothTime prevents a division by zero. k closely approximates exp(-omega * dt):
// smoothTime 0.5 and dt 0.1 give omega 4, x 0.4 and k about 0.670.
Coefficients Damping(float smoothTime, float dt) {
    float t = std::max(0.0001f, smoothTime);
    float omega = 2.0f / t;
    float x = omega * dt;
    return {omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}

} // namespace

// With those numbers, going from 0 to 10 at rest gives change -10 and temp -4, so the value moves
// to about 0.62 and the velocity becomes about 10.7.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    auto [omega, k] = Damping(smoothTime, dt);
    float change = current - target;
    float limited = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    float out = limited + (change + temp) * k;
    // The two comparisons agree once the step has passed the target: rising to 10, a result of
    // 10.2 makes both true; falling past it makes both false.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

// The overshoot test looks at the vector as a whole, so the axes are never snapped to the target
// separately.
template <class V>
V SmoothDampVector(V current, V target, V& velocity, float smoothTime, float dt, float (*dot)(V, V)) {
    auto [omega, k] = Damping(smoothTime, dt);
    V change = current - target;
    V limited = current - change;
    V temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * k;
    V out = limited + (change + temp) * k;
    // Passing the target means the result lies beyond it along the way from the current value.
    if (dot(target - current, out - target) > 0) {
        out = target;
        velocity = V{};
    }
    return out;
}

engine::Vector2 SmoothDamp(engine::Vector2 current, engine::Vector2 target, engine::Vector2& velocity,
                           float smoothTime, float dt) {
    return SmoothDampVector<engine::Vector2>(
        current, target, velocity, smoothTime, dt,
        [](engine::Vector2 a, engine::Vector2 b) { return a.x * b.x + a.y * b.y; });
}

engine::Vector3 SmoothDamp(engine::Vector3 current, engine::Vector3 target, engine::Vector3& velocity,
                           float smoothTime, float dt) {
    return SmoothDampVector<engine::Vector3>(
        current, target, velocity, smoothTime, dt,
        [](engine::Vector3 a, engine::Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; });
}

float DeltaAngle(float a, float b) {
    // fmod keeps the sign of its first argument, hence the correction below. From 350 to 10 it
    // yields -340, which becomes 20; from 10 to 350 it yields 340, which becomes -20.
    float d = std::fmod(b - a, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// The result is not wrapped: going from 350 to 10 aims at 370, so values can leave the range 0 to
// 360.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, dt);
}

engine::Vector3 SmoothDampEuler(engine::Vector3 current, engine::Vector3 target, engine::Vector3& velocity,
                                float smoothTime, float dt) {
    return {SmoothDampAngle(current.x, target.x, velocity.x, smoothTime, dt),
            SmoothDampAngle(current.y, target.y, velocity.y, smoothTime, dt),
            SmoothDampAngle(current.z, target.z, velocity.z, smoothTime, dt)};
}

float FrameDelta() {
    return engine::Time::deltaTime();
}

} // namespace detail

} // namespace Quarn::Framework::Utils
