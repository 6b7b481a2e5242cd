#pragma once

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

#include <optional>

namespace engine {

class SceneObject;

// The element's rectangle in canvas pixels (1280x800 reference, top-left origin, y down): the bounds
// of its laid-out rectangle on screen, rotation and scale included. Empty when the object has no
// rect transform or is not under an active canvas. Lays the UI out first, so it is current.
std::optional<Rect> UiScreenRect(const SceneObject* obj);

// The edges of a rect against its anchors, as rect data is authored (y up): the bottom-left corner's
// offset from the lower-left anchor, and the top-right corner's from the upper-right anchor. Setting
// one moves that corner and keeps the other.
Vector2 OffsetMin(const RectTransform& rt);
Vector2 OffsetMax(const RectTransform& rt);
void SetOffsetMin(RectTransform& rt, Vector2 offset);
void SetOffsetMax(RectTransform& rt, Vector2 offset);
// Sets the width (axis 0) or height (axis 1) against the parent's current size, keeping the pivot.
void SetSizeWithCurrentAnchors(RectTransform& rt, int axis, float size, Vector2 parentSize);

// Components that tell a content-size fitter (and layouts) how big they would like to be.
struct ILayoutElement {
    virtual ~ILayoutElement() = default;
    virtual float minWidth() const { return 0; }
    virtual float minHeight() const { return 0; }
    // Negative: no preference.
    virtual float preferredWidth() const { return -1; }
    // For the given width (texts wrap to it).
    virtual float preferredHeight(float /*width*/) const { return -1; }
    // The highest priority on an object wins (a LayoutElement over a text or an image).
    virtual int layoutPriority() const { return 0; }
};

// Layout of rect transforms. Rect transform data is authored as the content expects it: anchors and
// pivot from the bottom-left (0,0) to the top-right (1,1) of the parent, anchored position with y up.
// The object's Transform lives in canvas units with y down (canvas pixels, like pointer positions), so
// `transform().SetPosition(pointer)` puts an element's pivot under the pointer. The layout keeps both
// views in step once a frame: when code moved the Transform since the last layout, the anchored
// position follows it; otherwise the Transform follows the rect data.
class UiLayout {
public:
    // Lays out every active canvas of the current world (the layout phase calls it).
    static void Run();

    // Laid-out size of the element (canvas units); zero before its first layout.
    static Vector2 Size(const SceneObject* obj);
    // The rectangle in the element's own space, relative to its pivot, y down (for drawing).
    static Rect LocalRect(const SceneObject* obj);
    // World (canvas units, y down) corners: top-left, top-right, bottom-right, bottom-left.
    static void WorldCorners(const SceneObject* obj, Vector2 out[4]);
    static Rect WorldBounds(const SceneObject* obj);
    // Canvas point to the element's local point relative to its pivot, y up (as rect data is).
    static Vector2 ScreenToLocal(const SceneObject* obj, Vector2 canvasPoint);
    // Whether the canvas point falls inside the element's rectangle (rotation and scale included).
    static bool Contains(const SceneObject* obj, Vector2 canvasPoint);

    // What a content-size fitter reads: the element's preferred and minimum sizes.
    static float PreferredWidth(const SceneObject* obj);
    static float PreferredHeight(const SceneObject* obj, float width);
    static float MinWidth(const SceneObject* obj);
    static float MinHeight(const SceneObject* obj);

    // Lays out the element's subtree now against its parent's current size (after code changed a
    // rect in the middle of a frame and wants positions at once).
    static void ForceUpdate(SceneObject* obj);

    // Lays out this one element now, if it is under a canvas, so that a change code makes to its
    // Transform right after creating it (in the same frame) is seen as a move. UI components call it
    // when they wake.
    static void Track(SceneObject* obj);

    // The root canvas (outermost) above or at the object, or null.
    static SceneObject* RootCanvasOf(const SceneObject* obj);
};

} // namespace engine
