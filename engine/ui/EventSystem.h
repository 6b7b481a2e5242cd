#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

#include <functional>

namespace engine {

class SceneObject;
class Camera;

// Pointer hit filters: every enabled component of a hit object (or its ancestors) that implements
// this can refuse the hit at that point (a picture that is transparent there).
struct ICanvasRaycastFilter {
    virtual ~ICanvasRaycastFilter() = default;
    // The point is in canvas pixels (1280x800 reference, y down); the camera is null for screen-space UI.
    virtual bool IsRaycastLocationValid(Vector2 canvasPoint, const Camera* eventCamera) = 0;
};

// Told when a press may become a drag; a handler that follows the pointer from the first pixel
// (a slider) turns the threshold off.
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e, bool& useDragThreshold) = 0;
};

// Turns the frame's pointer state (engine::Input) into pointer events for the UI: a raycast of the
// canvases' graphics front to back, then down, up, click, enter, exit, begin drag, drag, end drag and
// drop, each to the first object up the hierarchy that handles it, and there to every enabled
// component that does. Runs once a frame in the input phase, after the input state is updated.
class EventSystem {
public:
    // Processes this frame's pointer state; a second call in the same frame does nothing. Until the
    // app loop calls it, a hook the UI installs in the input phase calls it; once the loop calls it
    // (right after filling engine::Input), that hook stands down for the world, so the order of the
    // input-phase hooks cannot matter.
    static void Process();
    // What the UI's own input-phase hook calls.
    static void ProcessFromHook();

private:
    static void RunFrame();

public:
    // The topmost graphic's object under the canvas point (null for none).
    static SceneObject* RaycastUi(Vector2 canvasPoint);
    // Whether the pointer is over a UI element that takes hits.
    static bool IsPointerOverUi();
    // The object under the pointer that received enter, the pressed one, the dragged one.
    static SceneObject* hovered();
    static SceneObject* pressed();
    static SceneObject* dragged();

    // Pixels the pointer must move from the press before a drag begins.
    static float dragThreshold();
    static void SetDragThreshold(float pixels);
    // When no UI element is hit, this may name a world-space object under the point (physics).
    static void SetWorldRaycaster(std::function<SceneObject*(Vector2 canvasPoint)> raycaster);

    // Delivery helpers, also for code that hands an event on (a drop forwarded to another target).
    // Execute: every enabled handling component of the object; true when there was one.
    template <class I>
    static bool Execute(SceneObject* obj, PointerEventData& e, void (I::*method)(PointerEventData&));
    // Up the hierarchy to the first object that handles it; returns that object.
    template <class I>
    static SceneObject* ExecuteHierarchy(SceneObject* obj, PointerEventData& e,
                                         void (I::*method)(PointerEventData&));
    template <class I>
    static SceneObject* GetEventHandler(SceneObject* obj);
    template <class I>
    static bool CanHandle(SceneObject* obj);
};

} // namespace engine

#include "engine/ui/EventSystem.inl"
