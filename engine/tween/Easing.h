#pragma once

namespace engine {

// The easing curves the app uses, as pure functions of normalised time t in 0..1. Every curve is
// exactly 0 at t = 0 and exactly 1 at t = 1; the back and elastic curves leave 0..1 in between.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutSine,
    OutSine,
    InBack,
    OutBack,
    InOutBack,
    OutCubic,
    OutElastic,
    OutBounce,
    OutExpo,
    InOutExpo,
};

// The easing of a tween that asks for none: out-quad (fast start, gentle arrival).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

namespace Easing {

float Linear(float t);
float InQuad(float t);
float OutQuad(float t);
float InOutSine(float t);
float OutSine(float t);
float InBack(float t);
float OutBack(float t);
float InOutBack(float t);
float OutCubic(float t);
float OutElastic(float t);
float OutBounce(float t);
float OutExpo(float t);
float InOutExpo(float t);

// The curve of the given kind at t; t is clamped to 0..1 first.
float Evaluate(Ease ease, float t);
const char* Name(Ease ease);

} // namespace Easing
} // namespace engine
