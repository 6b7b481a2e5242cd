#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EnumNames.h"
#include "engine/ui/EventSystem.h"

#include <functional>
#include <vector>

namespace engine {

// A scroll view: dragging moves its content inside the viewport (its own rectangle unless another is
// set), kept inside the view elastically or strictly, with inertia after a fling.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<SceneObject> content;
    Ref<SceneObject> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    std::vector<std::function<void(Vector2)>> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }
    // 0..1 on each axis: (0, 0) shows the content's bottom-left, (1, 1) its top-right.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);

    void OnInitializePotentialDrag(PointerEventData& e, bool& useDragThreshold) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

    static void Register(TypeBuilder<ScrollRect>& t);

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    SceneObject* View() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 anchored);

    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 velocity_;
    Vector2 prevPosition_;
    Vector2 lastNormalized_{-1, -1};
};

TOVRA_UI_ENUM_NAMES(ScrollRect::MovementType, {"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2});

} // namespace engine
