#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

TOVRA_REGISTER_TYPE(Slider, "engine.ui.Slider");

void Slider::Register(TypeBuilder<Slider>& t) {
    t.Base<Component>();
    t.Setting("minValue", &Slider::minValue);
    t.Setting("maxValue", &Slider::maxValue);
    t.Setting("wholeNumbers", &Slider::wholeNumbers);
    t.Setting("interactable", &Slider::interactable);
    t.Setting("value", &Slider::value_);
}

void Slider::SetValue(float v) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    auto listeners = onValueChanged;
    for (auto& l : listeners)
        l(v);
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

} // namespace engine
