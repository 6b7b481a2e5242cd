#pragma once

#include "audio/OptimizedGameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

namespace engine {
class CanvasGroup;
class Image;
} // namespace engine

// An egg the user drags into a basket. Let go anywhere a basket does not take it, it goes back.
class Egg : public engine::Component,
            public engine::IBeginDragHandler,
            public engine::IDragHandler,
            public engine::IEndDragHandler {
public:
    engine::Vector3 startPosition;
    // The parent when the drag began.
    engine::Ref<engine::SceneObject> startParent;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // The egg's canvas group (one is added when it has none, so that the basket below it gets the
    // drop).
    engine::CanvasGroup* canvasGroup();

    void Awake() override;
    static void Register(engine::TypeBuilder<Egg>& t);
};

// A basket eggs are dropped into: each egg goes to the next free slot, drawn behind those already
// in, and the basket flashes and sounds. A full basket takes no more (the egg goes back).
class Basket : public OptimizedGameObject, public engine::IDropHandler {
public:
    static constexpr float kHighlightSeconds = 0.5f;

    engine::Ref<engine::Image> basketHiglight;
    // One local position per egg slot.
    std::vector<engine::Vector3> eggLocators;
    // The eggs dropped, in order.
    std::vector<engine::Ref<engine::SceneObject>> eggs;

    void OnDrop(engine::PointerEventData& e) override;

    void Awake() override;
    static void Register(engine::TypeBuilder<Basket>& t);
};
