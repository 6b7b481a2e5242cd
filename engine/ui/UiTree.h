#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <optional>

namespace engine {

class SceneObject;
class Canvas;

// What the canvas groups and masks above an element make of it.
struct UiNodeState {
    SceneObject* object = nullptr;
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    std::optional<Rect> clip;     // canvas units, y down
    bool hideOwnGraphics = false; // a mask that does not show its graphic
    bool clipStartsHere = false;  // this object's own mask narrowed the clip
};

// Walks an active canvas in drawing order (pre-order, later siblings on top), skipping inactive
// objects. `enter` returns false to skip a subtree; `leave` runs after an entered node's children.
class UiTree {
public:
    static void Walk(Canvas* canvas, const std::function<bool(const UiNodeState&)>& enter,
                     const std::function<void(const UiNodeState&)>& leave = {});
    // The same from one active element, as if it stood alone: the groups and masks above it do not
    // apply.
    static void WalkElement(SceneObject* element, const std::function<bool(const UiNodeState&)>& enter,
                            const std::function<void(const UiNodeState&)>& leave = {});
    // The state of one element, computed by walking up from it.
    static UiNodeState StateOf(const SceneObject* obj);
};

} // namespace engine
