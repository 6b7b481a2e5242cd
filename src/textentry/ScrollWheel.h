#pragma once

#include "audio/OptimizedGameObject.h"
#include "cues/SDInterpolators.h"

#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/ui/PointerEvents.h"

#include <string>
#include <vector>

namespace Tovra::Framework {

// A vertical column of numbered or named items that wraps round endlessly; dragged up and down, it
// glides to the nearest whole item when let go. The value is the item at the centre.
class ScrollWheel : public OptimizedGameObject,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    static constexpr float kSmoothTime = 0.25f;

    engine::Ref<engine::SceneObject> itemsRoot;
    engine::Vector2 itemsSize{100, 60};
    int itemCount = 0;
    // Items stand for itemStartOffset + 1 ... itemStartOffset + itemCount.
    int itemStartOffset = 0;
    // A layout element with a text among its descendants.
    engine::TemplateRef scrollWheelItemTemplate;
    // Localisation keys of the labels; empty, the items show their numbers.
    std::vector<std::string> itemNames;
    std::string localizationSheet;

    // The value of the item at the centre once the wheel has settled.
    int GetValue() const;
    // Turns the wheel to the value at once; values outside the items wrap round.
    void SetValue(int value);

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // What was built and where the wheel is heading (tests and the demo's checks read them).
    const std::vector<engine::Ref<engine::SceneObject>>& items() const { return itemTransforms; }
    float targetOffset() const { return offsetY; }
    float oddOffset() const { return oddItemCountOffset; }

    void Start() override;
    void Update() override;
    static void Register(engine::TypeBuilder<ScrollWheel>& t);

    // Rounds to the nearest whole number, halves to the even one (2.5 to 2, 3.5 to 4).
    static float RoundHalfToEven(float v);
    // v wrapped into 0 ... range (the remainder of a floor division, never negative).
    static float Wrap(float v, float range);

private:
    void Build();
    void Layout(float y);
    std::string LabelOf(int i) const;

    float offsetY = 0;
    Quarn::Framework::Utils::FloatSDInterpolator yInterpolator{kSmoothTime};
    std::vector<engine::Ref<engine::SceneObject>> itemTransforms;
    float oddItemCountOffset = 0;
};

} // namespace Tovra::Framework
