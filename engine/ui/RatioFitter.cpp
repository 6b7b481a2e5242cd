/*
 * Registers the fitter's mode and ratio as named settings on top of those of Component; computes
 * no sizes.
 */
#include "engine/ui/RatioFitter.h"

namespace engine {

TOVRA_REGISTER_TYPE(AspectRatioFitter, "engine.ui.AspectRatioFitter");

void AspectRatioFitter::Register(TypeBuilder<AspectRatioFitter>& t) {
    t.Base<Component>();
    t.Setting("aspectMode", &AspectRatioFitter::aspectMode);
    t.Setting("aspectRatio", &AspectRatioFitter::aspectRatio);
}

} // namespace engine
