#pragma once

#include "engine/ui/EnumNames.h"

#include <cstdint>

// The easing curves of the animation manager, indexing its table of five curves.
enum class EInterpolationType : std::int32_t {
    Linear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
    Elastic = 4,
};

namespace engine {
// Scenes may name the curve ("EaseInOut") or give its number.
TOVRA_UI_ENUM_NAMES(::EInterpolationType, {"Linear", 0}, {"EaseIn", 1}, {"EaseOut", 2}, {"EaseInOut", 3},
                    {"Elastic", 4});
} // namespace engine
