/*
 * Evaluates a curve by finding the two keys around the asked time and blending them with the cubic
 * Hermite weights, relying on the time order the constructor sets up.
 */
#include "cues/AnimationCurve.h"

#include <algorithm>

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Keys with equal times keep their given order, so a step can be written as two keys at one
    // time.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float u) const {
    if (keys_.empty()) return 0;
    if (u <= keys_.front().time) return keys_.front().value;
    if (u >= keys_.back().time) return keys_.back().value;
    auto next = std::upper_bound(keys_.begin(), keys_.end(), u,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    float d = k1.time - k0.time;
    if (d <= 0) return k1.value;
    float s = (u - k0.time) / d;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time, so d scales them to the segment. With flat tangents,
    // values 0 and 1 and s = 0.5, the result is 0.5.
    return k0.value * (2 * s3 - 3 * s2 + 1) + k0.outTangent * d * (s3 - 2 * s2 + s) +
           k1.value * (-2 * s3 + 3 * s2) + k1.inTangent * d * (s3 - s2);
}
