/*
 * Maps normalised time to eased progress with closed-form curves, computed in double and returned
 * as float. Evaluate picks a curve by its Ease value, and the curve hands its formula to Ends,
 * which settles the limits of t first. A formula therefore only meets t strictly between 0 and 1
 * and need not be exact at either end. Nothing is stored between calls, so they can come in any
 * order.
 */
#include "engine/tween/Easing.h"

#include <cmath>

namespace engine::Easing {
namespace {

constexpr double kPiD = 3.14159265358979323846;
// The classic overshoot of the back curves (about 10 %).
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

// Every curve goes through here so that the ends are exact whatever the formula's rounding.
template <class F>
float Ends(float t, F f) {
    // Written as a negation so that NaN, which fails the comparison, gives 0 instead of reaching
    // the formula.
    if (!(t > 0)) return 0.0f;
    if (t >= 1) return 1.0f;
    return static_cast<float>(f(static_cast<double>(t)));
}

// Four parabolas of equal steepness, lifted so that neighbours meet at 1. The second has its low
// of 0.75 at 1.5 / 2.75 = 0.545; at either edge the offset is 0.5 / 2.75, and 7.5625 times its
// square adds 0.25, giving 1.
double Bounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

} // namespace

float Linear(float t) {
    return Ends(t, [](double x) { return x; });
}
float InQuad(float t) {
    return Ends(t, [](double x) { return x * x; });
}
float OutQuad(float t) {
    return Ends(t, [](double x) { return 1 - (1 - x) * (1 - x); });
}
float InOutSine(float t) {
    return Ends(t, [](double x) { return -(std::cos(kPiD * x) - 1) / 2; });
}
float OutSine(float t) {
    return Ends(t, [](double x) { return std::sin(x * kPiD / 2); });
}
float InBack(float t) {
    return Ends(t, [](double x) { return (kBack + 1) * x * x * x - kBack * x * x; });
}
float OutBack(float t) {
    return Ends(t, [](double x) {
        double u = x - 1;
        return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    });
}
float InOutBack(float t) {
    return Ends(t, [](double x) {
        // Both halves give 0.5 at x = 0.5 whatever c is, so a different overshoot opens no gap in
        // the middle.
        constexpr double c = kBackInOut;
        if (x < 0.5) return (2 * x) * (2 * x) * ((c + 1) * 2 * x - c) / 2;
        double u = 2 * x - 2;
        return (u * u * ((c + 1) * u + c) + 2) / 2;
    });
}
float OutCubic(float t) {
    return Ends(t, [](double x) { return 1 - (1 - x) * (1 - x) * (1 - x); });
}
float OutElastic(float t) {
    return Ends(t, [](double x) {
        // One swing takes 0.3 of the time, as 10 * 0.3 * c is a full turn. The shift of 0.75 makes
        // the sine -1 at x = 0, which cancels the added 1.
        constexpr double c = 2 * kPiD / 3;
        return std::pow(2.0, -10 * x) * std::sin((10 * x - 0.75) * c) + 1;
    });
}
float OutBounce(float t) {
    return Ends(t, Bounce);
}
float OutExpo(float t) {
    // Near the end this reaches only 1 - 2^-10, about 0.999; Ends supplies the exact 1.
    return Ends(t, [](double x) { return 1 - std::pow(2.0, -10 * x); });
}
float InOutExpo(float t) {
    return Ends(t, [](double x) {
        return x < 0.5 ? std::pow(2.0, 20 * x - 10) / 2 : (2 - std::pow(2.0, -20 * x + 10)) / 2;
    });
}

float Evaluate(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear:
        return Linear(t);
    case Ease::InQuad:
        return InQuad(t);
    case Ease::OutQuad:
        return OutQuad(t);
    case Ease::InOutSine:
        return InOutSine(t);
    case Ease::OutSine:
        return OutSine(t);
    case Ease::InBack:
        return InBack(t);
    case Ease::OutBack:
        return OutBack(t);
    case Ease::InOutBack:
        return InOutBack(t);
    case Ease::OutCubic:
        return OutCubic(t);
    case Ease::OutElastic:
        return OutElastic(t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::OutExpo:
        return OutExpo(t);
    case Ease::InOutExpo:
        return InOutExpo(t);
    }
    // Reached only by a value outside the listed enumerators.
    return Linear(t);
}

const char* Name(Ease ease) {
    switch (ease) {
    case Ease::Linear:
        return "Linear";
    case Ease::InQuad:
        return "InQuad";
    case Ease::OutQuad:
        return "OutQuad";
    case Ease::InOutSine:
        return "InOutSine";
    case Ease::OutSine:
        return "OutSine";
    case Ease::InBack:
        return "InBack";
    case Ease::OutBack:
        return "OutBack";
    case Ease::InOutBack:
        return "InOutBack";
    case Ease::OutCubic:
        return "OutCubic";
    case Ease::OutElastic:
        return "OutElastic";
    case Ease::OutBounce:
        return "OutBounce";
    case Ease::OutExpo:
        return "OutExpo";
    case Ease::InOutExpo:
        return "InOutExpo";
    }
    return "?";
}

} // namespace engine::Easing
