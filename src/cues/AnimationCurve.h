#pragma once

#include <vector>

// A key of a keyframe curve: a time, a value and the slopes (value per unit of time) coming in and
// going out.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A curve through keys in time order, cubic Hermite between neighbours; it holds the first value
// before the first key and the last value after the last.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return keys_; }

private:
    std::vector<Keyframe> keys_;
};
