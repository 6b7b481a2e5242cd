/*
 * Publishes the size overrides as named settings on top of those of Component, so data can fill
 * the fields that the ILayoutElement getters return.
 */
#include "engine/ui/LayoutElement.h"

namespace engine {

TOVRA_REGISTER_TYPE(LayoutElement, "engine.ui.LayoutElement");

void LayoutElement::Register(TypeBuilder<LayoutElement>& t) {
    t.Base<Component>();
    t.Setting("ignoreLayout", &LayoutElement::ignoreLayout);
    // "minWidth" fills minWidthValue, since minWidth is already the getter's name.
    t.Setting("minWidth", &LayoutElement::minWidthValue);
    t.Setting("minHeight", &LayoutElement::minHeightValue);
    t.Setting("preferredWidth", &LayoutElement::preferredWidthValue);
    t.Setting("preferredHeight", &LayoutElement::preferredHeightValue);
    t.Setting("flexibleWidth", &LayoutElement::flexibleWidth);
    t.Setting("flexibleHeight", &LayoutElement::flexibleHeight);
    t.Setting("layoutPriority", &LayoutElement::priority);
}

} // namespace engine
