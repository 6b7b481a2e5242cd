#pragma once

#include "engine/core/Math.h"

namespace engine {

// One critically damped step from current toward target (a spring that never overshoots), speed
// unlimited; velocity carries the motion from one step to the next and is updated. smoothTime is
// about the time to reach the target (at least 0.0001 s). A step that would pass the target lands
// on it with zero velocity.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float dt);
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float dt);

} // namespace engine
