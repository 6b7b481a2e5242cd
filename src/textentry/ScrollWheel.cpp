/*
 * Shows a fixed set of items as an endless column by moving them round a centre line. offsetY is
 * where the wheel is heading: dragging and SetValue change it, and GetValue reads it. The
 * interpolator follows it, and Update places the items from the interpolated value, so the picture
 * may lag behind the value. The item size and count must be set before SetValue or Start uses
 * them.
 */
#include "textentry/ScrollWheel.h"

#include "localization/Localization.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(ScrollWheel, "Tovra.Framework.ScrollWheel");

void ScrollWheel::Register(engine::TypeBuilder<ScrollWheel>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("itemsRoot", &ScrollWheel::itemsRoot);
    t.Setting("itemsSize", &ScrollWheel::itemsSize);
    t.Setting("itemCount", &ScrollWheel::itemCount);
    t.Setting("itemStartOffset", &ScrollWheel::itemStartOffset);
    t.Setting("scrollWheelItemTemplate", &ScrollWheel::scrollWheelItemTemplate);
    t.Setting("itemNames", &ScrollWheel::itemNames);
    t.Setting("localizationSheet", &ScrollWheel::localizationSheet);
}

// Using floor makes this hold below zero too: -2.5 gives down = -3 and a rest of 0.5, and as -3 is
// odd the result is -2.
float ScrollWheel::RoundHalfToEven(float v) {
    const float down = std::floor(v);
    const float rest = v - down;
    if (rest > 0.5f) return down + 1;
    if (rest < 0.5f) return down;
    return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

float ScrollWheel::Wrap(float v, float range) {
    if (range <= 0) return 0;
    // fmod keeps the sign of v: -70 in a range of 300 stays -70, and adding the range gives 230.
    float r = std::fmod(v, range);
    if (r < 0) r += range;
    // fmod of a value just under a multiple can round up to the range itself.
    return r >= range ? 0 : r;
}

int ScrollWheel::GetValue() const {
    const float h = itemsSize.y;
    // Without items the result is one below the first value, so it can't be mistaken for an item.
    if (itemCount <= 0 || h == 0) return itemStartOffset;
    const int a = static_cast<int>(RoundHalfToEven(offsetY / h));
    // For five items 60 high and no start offset, an offset of 0 gives step 2 and value 3, the
    // middle item. An offset of 180 gives 2 - 3 = -1, which wraps to 4 and value 5.
    int step = (itemCount / 2 - a) % itemCount;
    if (step < 0) step += itemCount;
    return itemStartOffset + step + 1;
}

void ScrollWheel::SetValue(int value) {
    // The inverse of GetValue: with the same five items, value 5 gives 60 * (2 - 5 + 1) = -120,
    // which reads back as 5. Value 6 gives -180 and reads back as 1.
    offsetY = itemsSize.y * static_cast<float>(itemCount / 2 + itemStartOffset - value + 1);
    yInterpolator.SetInstantValue(offsetY);
}

// Needs no preparation, since OnDrag adds movements to the offset wherever it stands.
void ScrollWheel::OnBeginDrag(engine::PointerEventData&) {}

void ScrollWheel::OnDrag(engine::PointerEventData& e) {
    // Pointer positions run down the screen; the wheel's offset, like its items, runs up.
    offsetY -= e.delta.y;
    // The offset is not wrapped here; wrapping happens in Layout. Otherwise the interpolator would
    // glide back through the whole column at the seam.
    yInterpolator.targetValue = offsetY;
}

void ScrollWheel::OnEndDrag(engine::PointerEventData&) {
    const float h = itemsSize.y;
    if (h == 0) return;
    // With a height of 60, an offset of 100 settles at 120. GetValue rounds the same way, so
    // letting go doesn't change the value it gives.
    offsetY = RoundHalfToEven(offsetY / h) * h;
    yInterpolator.targetValue = offsetY;
}

void ScrollWheel::Start() {
    Build();
}

void ScrollWheel::Update() {
    Layout(yInterpolator.value());
}

std::string ScrollWheel::LabelOf(int i) const {
    if (itemNames.empty()) return std::to_string(itemStartOffset + i + 1);
    // Items beyond the end of the name list fall back to their number.
    if (static_cast<std::size_t>(i) >= itemNames.size()) return std::to_string(itemStartOffset + i + 1);
    return Quarn::Framework::Localization::Localization::GetLocalizedString(
        itemNames[static_cast<std::size_t>(i)], localizationSheet);
}

void ScrollWheel::Build() {
    engine::SceneObject* root = itemsRoot.get();
    if (!root || !root->rectTransform()) {
        engine::Log::Error("ScrollWheel on '" + name() + "' has no items root.");
        return;
    }
    // Returning here leaves the item list empty, and Layout then has nothing to place.
    if (itemCount <= 0 || itemsSize.y <= 0) {
        engine::Log::Error("ScrollWheel on '" + name() + "' has no items to show.");
        return;
    }
    if (!itemNames.empty() && itemNames.size() < static_cast<std::size_t>(itemCount))
        engine::Log::Warning("ScrollWheel on '" + name() + "' has " + std::to_string(itemNames.size()) +
                             " item names for " + std::to_string(itemCount) +
                             " items; the rest show their numbers.");
    const float h = itemsSize.y;
    root->rectTransform()->sizeDelta = {itemsSize.x, h * static_cast<float>(itemCount)};
    root->rectTransform()->anchoredPosition = {0, 0};
    for (int i = 0; i < itemCount; ++i) {
        engine::SceneObject* item = engine::Instantiate(scrollWheelItemTemplate, root);
        if (!item) {
            engine::Log::Error("ScrollWheel on '" + name() + "' has no item template.");
            return;
        }
        item->transform().localScale = {1, 1, 1};
        item->transform().localPosition = {0, 0, 0};
        // Named by value, so a script or a look in the tree finds an item.
        item->name = "Item_" + std::to_string(itemStartOffset + i + 1);
        if (auto* text = item->GetComponentInChildren<engine::Text>(true)) text->text = LabelOf(i);
        if (auto* layout = item->GetComponent<engine::LayoutElement>()) {
            layout->preferredWidthValue = layout->minWidthValue = itemsSize.x;
            layout->preferredHeightValue = layout->minHeightValue = h;
        }
        if (auto* rect = item->rectTransform()) rect->sizeDelta = itemsSize;
        itemTransforms.emplace_back(item);
    }
    // An odd count needs half an item more to put one item on the centre line. With five items of
    // 60, the third lies at 120 + 30 - 150 = 0; without the 30 it would stand at -30. For an even
    // count this is 0.
    oddItemCountOffset = h * 0.5f * static_cast<float>(itemCount % 2);
}

void ScrollWheel::Layout(float y) {
    const float h = itemsSize.y;
    const float span = h * static_cast<float>(itemCount);
    for (std::size_t i = 0; i < itemTransforms.size(); ++i) {
        engine::SceneObject* item = itemTransforms[i].get();
        // Positions come from the index and not from a running total, so a destroyed item leaves a
        // gap and the others stay in place.
        if (!item || !item->rectTransform()) continue;
        const float r = Wrap(h * static_cast<float>(i) + oddItemCountOffset + y, span);
        // The wrapped position runs from 0 up to the span; taking off half centres it, so five
        // items of 60 lie from -150 to just under 150.
        item->rectTransform()->anchoredPosition = {0, r - span * 0.5f};
    }
}

} // namespace Tovra::Framework
