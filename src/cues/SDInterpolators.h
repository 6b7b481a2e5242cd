#pragma once

#include "engine/core/Math.h"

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
// One critically damped step from current toward target, speed unlimited; velocity is updated.
// A step that would pass the target lands on it with zero velocity.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
engine::Vector2 SmoothDamp(engine::Vector2 current, engine::Vector2 target, engine::Vector2& velocity,
                           float smoothTime, float dt);
engine::Vector3 SmoothDamp(engine::Vector3 current, engine::Vector3 target, engine::Vector3& velocity,
                           float smoothTime, float dt);
// The shortest signed angle from a to b, degrees, in -180..180.
float DeltaAngle(float a, float b);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);
} // namespace detail

class FloatSDInterpolator : public SDInterpolatorBase {
public:
    explicit FloatSDInterpolator(float smoothTime) : SDInterpolatorBase(smoothTime) {}
    float targetValue = 0;
    // Jumps value and target together; the velocity stays.
    void SetInstantValue(float v) { targetValue = current_ = v; }
    float value();
    void SetValue(float v) { current_ = v; }

private:
    float current_ = 0;
    float velocity_ = 0;
};

// Degrees: follows the target the shorter way round.
class AngleSDInterpolator : public SDInterpolatorBase {
public:
    explicit AngleSDInterpolator(float smoothTime) : SDInterpolatorBase(smoothTime) {}
    float targetValue = 0;
    void SetInstantValue(float v) { targetValue = current_ = v; }
    float value();
    void SetValue(float v) { current_ = v; }

private:
    float current_ = 0;
    float velocity_ = 0;
};

// Three angles in degrees, each smoothed the shorter way with its own velocity.
class EulerAnglesSDInterpolator : public SDInterpolatorBase {
public:
    explicit EulerAnglesSDInterpolator(float smoothTime) : SDInterpolatorBase(smoothTime) {}
    engine::Vector3 targetValue;
    void SetInstantValue(engine::Vector3 v) { targetValue = current_ = v; }
    engine::Vector3 value();
    void SetValue(engine::Vector3 v) { current_ = v; }

private:
    engine::Vector3 current_;
    engine::Vector3 velocity_;
};

class Vector2SDInterpolator : public SDInterpolatorBase {
public:
    explicit Vector2SDInterpolator(float smoothTime) : SDInterpolatorBase(smoothTime) {}
    engine::Vector2 targetValue;
    void SetInstantValue(engine::Vector2 v) { targetValue = current_ = v; }
    engine::Vector2 value();
    void SetValue(engine::Vector2 v) { current_ = v; }

private:
    engine::Vector2 current_;
    engine::Vector2 velocity_;
};

class Vector3SDInterpolator : public SDInterpolatorBase {
public:
    explicit Vector3SDInterpolator(float smoothTime) : SDInterpolatorBase(smoothTime) {}
    engine::Vector3 targetValue;
    void SetInstantValue(engine::Vector3 v) { targetValue = current_ = v; }
    engine::Vector3 value();
    void SetValue(engine::Vector3 v) { current_ = v; }

private:
    engine::Vector3 current_;
    engine::Vector3 velocity_;
};

} // namespace Quarn::Framework::Utils
