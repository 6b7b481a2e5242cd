/*
 * Smooths angles by turning each step into a plain smooth-damp toward an unwrapped target, one
 * axis at a time for Euler angles, with the frame's time step supplied here.
 */
#include "cues/SDInterpolators.h"

#include "engine/core/World.h"

#include <cmath>

namespace Quarn::Framework::Utils {
namespace detail {
// From 350 to 10, b - a is -340 and adding 360 gives 20; from 10 to 350 it is 340, which becomes
// -20. An exact half turn comes out as +180 in both directions.
float DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// The result is not wrapped back into 0..360, so it can run past 360 or below 0.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    return engine::SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, dt);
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
