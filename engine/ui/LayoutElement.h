#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Layout.h"

namespace engine {

// Overrides the sizes an element reports to fitters and layouts; a negative value leaves that size
// to the element's own content (text, image).
class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidthValue = -1;
    float minHeightValue = -1;
    float preferredWidthValue = -1;
    float preferredHeightValue = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
    int priority = 1;

    float minWidth() const override { return minWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float preferredHeight(float) const override { return preferredHeightValue; }
    int layoutPriority() const override { return priority; }

    static void Register(TypeBuilder<LayoutElement>& t);
};

} // namespace engine
