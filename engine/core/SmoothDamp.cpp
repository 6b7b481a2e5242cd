/*
 * Advances a damped spring by one time step, for scalars and vectors. DampingOf supplies the
 * stiffness and decay that both share. The vector overloads go through Step, where a single dot
 * product decides for all axes together whether the target was passed.
 */
#include "engine/core/SmoothDamp.h"

#include <algorithm>

namespace engine {

namespace {

struct Damping {
    float omega, k;
};

// k closely approximates exp(-omega * dt) without calling exp. With smoothTime 0.5 and dt 0.1,
// omega is 4, x is 0.4 and k is about 0.670.
Damping DampingOf(float smoothTime, float dt) {
    const float omega = 2.0f / std::max(0.0001f, smoothTime);
    const float x = omega * dt;
    return {omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <class V>
V Step(V current, V target, V& velocity, float smoothTime, float dt) {
    const auto [omega, k] = DampingOf(smoothTime, dt);
    const V change = current - target;
    const V temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * k;
    V out = target + (change + temp) * k;
    // Passing the target means the result lies beyond it along the way from the current value.
    if (Dot(target - current, out - target) > 0) {
        out = target;
        velocity = V{};
    }
    return out;
}

} // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    const auto [omega, k] = DampingOf(smoothTime, dt);
    const float change = current - target;
    // Needs the old velocity, so it must be computed before the next line overwrites it.
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    float out = target + (change + temp) * k;
    // From 0 to 10 with out 10.2 both sides are true; from 10 to 0 with out -0.1 both are false.
    // Either way the step passed the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float dt) {
    return Step(current, target, velocity, smoothTime, dt);
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float dt) {
    return Step(current, target, velocity, smoothTime, dt);
}

} // namespace engine
