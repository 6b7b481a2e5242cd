#pragma once

#include "engine/core/Component.h"

namespace engine {

// Alpha, interactivity and pointer blocking for a whole subtree: alphas multiply down the tree, a
// group that does not block raycasts lets pointer hits through all of its graphics, and a group that
// is not interactable makes every selectable below it unusable.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the groups above from affecting this subtree.
    bool ignoreParentGroups = false;

    static void Register(TypeBuilder<CanvasGroup>& t);
};

} // namespace engine
