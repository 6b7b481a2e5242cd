/*
 * Registers the group's values as settings a scene can name; the class only holds them and applies
 * none of them itself.
 */
#include "engine/ui/CanvasGroup.h"

namespace engine {

TOVRA_REGISTER_TYPE(CanvasGroup, "engine.ui.CanvasGroup");

void CanvasGroup::Register(TypeBuilder<CanvasGroup>& t) {
    t.Base<Component>();
    t.Setting("alpha", &CanvasGroup::alpha);
    t.Setting("interactable", &CanvasGroup::interactable);
    t.Setting("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Setting("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

} // namespace engine
