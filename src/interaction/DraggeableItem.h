#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class CanvasGroup;
}
class DropTarget;

// A picture the user drags (a coin, a bill) onto a drop target. While dragged it follows the pointer
// and lets pointer hits through, so that the element under the pointer receives the drop; a drag that
// ends without anything taking the item sends it back to where it began. An item a target attached
// stays there and takes no more hits.
class DraggeableItem : public OptimizedGameObject,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
public:
    // The item's own target; empty: any target may take it.
    engine::Ref<DropTarget> dropTarget;
    EnhancedAudioClip dragBeginSFX;
    EnhancedAudioClip dragEndSFX;
    // The item's narration, added to its own target's sequence when it is dropped there.
    EnhancedAudioClip draggedSFX;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    // Hands the item to its own target as a drop of its own (a wrong target redirects it there).
    void OnDropCancel();

    engine::CanvasGroup* canvasGroup() const { return cachedCanvasGroup.get(); }

    void Awake() override;
    static void Register(engine::TypeBuilder<DraggeableItem>& t);

private:
    engine::Ref<engine::CanvasGroup> cachedCanvasGroup;
    engine::Vector3 startPosition;
    engine::Ref<engine::SceneObject> startParent;
};
