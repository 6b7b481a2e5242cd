#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EnumNames.h"

namespace engine {

// Keeps its element at a width / height ratio (a video picture, a photo), in the layout phase.
class AspectRatioFitter : public Component {
public:
    enum class AspectMode {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4
    };
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;

    static void Register(TypeBuilder<AspectRatioFitter>& t);
};

TOVRA_UI_ENUM_NAMES(AspectRatioFitter::AspectMode, {"None", 0}, {"WidthControlsHeight", 1},
                    {"HeightControlsWidth", 2}, {"FitInParent", 3}, {"EnvelopeParent", 4});

} // namespace engine
