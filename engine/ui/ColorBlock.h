#pragma once

#include "engine/core/Math.h"
#include "engine/core/Type.h"

namespace engine {

// The tints of a selectable's states and how fast it fades between them.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    static void Register(TypeBuilder<ColorBlock>& t);
};

} // namespace engine
