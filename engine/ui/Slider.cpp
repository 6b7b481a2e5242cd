/*
 * Holds a number in a range and links it both ways with the pointer and the fill and handle
 * rectangles. Pointer input becomes a 0..1 position in UpdateDrag, then passes through
 * SetNormalizedValue to Set, which limits it, stores it, moves the visuals and notifies.
 * UpdateVisuals goes the other way, from value to anchors.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine {

TOVRA_REGISTER_TYPE(Slider, "engine.ui.Slider");

void Slider::Register(TypeBuilder<Slider>& t) {
    t.Base<Selectable>();
    t.Setting("minValue", &Slider::minValue);
    t.Setting("maxValue", &Slider::maxValue);
    t.Setting("wholeNumbers", &Slider::wholeNumbers);
    // Bound to the field itself, so a value set this way is not clamped and notifies no one.
    t.Setting("value", &Slider::value_);
    t.Setting("direction", &Slider::direction);
    t.Setting("fillRect", &Slider::fillRect);
    t.Setting("handleRect", &Slider::handleRect);
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    // std::clamp needs ordered limits, while minValue may be the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // An unchanged value ends here, so a listener that sets the same value again does not loop.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (!notify) return;
    // Copied so listeners can edit the list; one that throws a std::exception is logged and the
    // others still run.
    auto listeners = onValueChanged;
    for (auto& l : listeners) {
        try {
            l(v);
        } catch (const std::exception& e) {
            Log::Error(std::string("Slider listener failed: ") + e.what());
        }
    }
}

float Slider::normalizedValue() const {
    // Works for a reversed range too: minimum 10, maximum 0 and value 2.5 give 0.75. An empty
    // range gives 0 instead of dividing by zero.
    return maxValue == minValue ? 0.0f : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Lerp(minValue, maxValue, Clamp01(n)));
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

// Code may change the range or the rectangles at any time; the visuals follow before layout.
void Slider::LateUpdate() {
    UpdateVisuals();
}

// Writes only the anchors along the slider's direction. At 0.3, LeftToRight fills 0 to 0.3 with
// the handle at 0.3; RightToLeft fills 0.7 to 1 with the handle at 0.7.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    auto set = [vertical](Vector2& v, float x) { (vertical ? v.y : v.x) = x; };
    if (auto* f = fillRect.get()) {
        auto& rt = f->EnsureRectTransform();
        set(rt.anchorMin, reverse ? 1 - n : 0);
        set(rt.anchorMax, reverse ? 1 : n);
    }
    if (auto* h = handleRect.get()) {
        auto& rt = h->EnsureRectTransform();
        set(rt.anchorMin, reverse ? 1 - n : n);
        set(rt.anchorMax, reverse ? 1 - n : n);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // Anchors are fractions of the parent, so the pointer is measured in the parent of the handle,
    // or else of the fill.
    SceneObject* area = handleRect ? handleRect->parent() : fillRect ? fillRect->parent() : nullptr;
    if (!area || !area->rectTransform()) area = gameObject();
    if (!area->rectTransform()) return;
    Vector2 size = UiLayout::Size(area);
    Vector2 pivot = area->rectTransform()->pivot;
    Vector2 local = UiLayout::ScreenToLocal(area, e.position);
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    float length = vertical ? size.y : size.x;
    if (length <= 0) return;
    // Adding pivot times size moves the origin from the pivot to the left or bottom edge: in a
    // width of 200 with pivot 0.5, local x -50 gives 0.25, which RightToLeft turns into 0.75.
    float n = vertical ? (local.y + pivot.y * size.y) / length : (local.x + pivot.x * size.x) / length;
    n = Clamp01(n);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // The base goes first to record the press; the value then jumps to the pointer.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData&, bool& useDragThreshold) {
    useDragThreshold = false;
}

} // namespace engine
