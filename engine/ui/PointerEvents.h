#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;

// What a pointer event carries. Positions are in canvas pixels of the 1280x800 reference, y down.
struct PointerEventData {
    int pointerId = 0; // -1 the mouse's left button, 0.. touches
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta;
    bool dragging = false;
    int clickCount = 0;
    Ref<SceneObject> pointerPress;    // the object that took the down
    Ref<SceneObject> pointerDrag;     // the object being dragged
    Ref<SceneObject> pointerEnter;    // the object under the pointer
    Ref<SceneObject> rawPointerPress; // what was hit, before bubbling
    bool used = false;
};

// Components answer pointer events by implementing these. The event system raycasts front to back,
// then bubbles each event up to the first object with a component that handles it; every handling
// component of that object gets it.
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};

} // namespace engine
