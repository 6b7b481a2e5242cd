#pragma once

#include "engine/ui/EnumNames.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace engine {

// A value between a minimum and a maximum, shown as a fill and a handle along its direction. Pressing
// or dragging along the slider sets the value from the pointer, from the first pixel of movement.
// Works as a bare value holder too (no rectangles, no canvas).
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    // Stretched along the direction from the start up to the value.
    Ref<SceneObject> fillRect;
    // Placed at the value.
    Ref<SceneObject> handleRect;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Normalised 0..1 between the minimum and the maximum.
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    std::vector<std::function<void(float)>> onValueChanged;

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e, bool& useDragThreshold) override;
    void OnEnable() override;
    void LateUpdate() override;

    static void Register(TypeBuilder<Slider>& t);

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);

    float value_ = 0;
};

TOVRA_UI_ENUM_NAMES(Slider::Direction, {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2},
                    {"TopToBottom", 3});

} // namespace engine
