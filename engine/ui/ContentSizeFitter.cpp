/*
 * Registers the fit mode of each axis as a setting; the class holds the two choices and measures
 * nothing itself.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/SceneObject.h"

namespace engine {

TOVRA_REGISTER_TYPE(ContentSizeFitter, "engine.ui.ContentSizeFitter");

void ContentSizeFitter::Register(TypeBuilder<ContentSizeFitter>& t) {
    t.Base<Component>();
    t.Setting("horizontalFit", &ContentSizeFitter::horizontalFit);
    t.Setting("verticalFit", &ContentSizeFitter::verticalFit);
}

} // namespace engine
