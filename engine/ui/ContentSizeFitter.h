#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EnumNames.h"

namespace engine {

// Sizes its element to what the element's content asks for (a text's preferred width, say), axis by
// axis, in the layout phase.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    static void Register(TypeBuilder<ContentSizeFitter>& t);
};

TOVRA_UI_ENUM_NAMES(ContentSizeFitter::FitMode, {"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2});

} // namespace engine
