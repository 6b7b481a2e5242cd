/*
 * Registers the mask's own setting and, on Awake, ensures a RectTransform before handing the
 * object to UiLayout::Track.
 */
#include "engine/ui/Mask.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Layout.h"

namespace engine {

TOVRA_REGISTER_TYPE(Mask, "engine.ui.Mask");

void Mask::Register(TypeBuilder<Mask>& t) {
    t.Base<Component>();
    t.Setting("showMaskGraphic", &Mask::showMaskGraphic);
}

void Mask::Awake() {
    gameObject()->EnsureRectTransform();
    UiLayout::Track(gameObject());
}

} // namespace engine
