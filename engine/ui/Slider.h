#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <vector>

namespace engine {

// A value between a minimum and a maximum, shown as a filled bar (drawing and dragging belong to
// the UI toolkit's widgets).
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;

    float value() const { return value_; }
    void SetValue(float v);
    // Normalised 0..1 between the minimum and the maximum.
    float normalizedValue() const;

    std::vector<std::function<void(float)>> onValueChanged;

    static void Register(TypeBuilder<Slider>& t);

private:
    float value_ = 0;
};

} // namespace engine
