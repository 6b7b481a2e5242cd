/*
 * Tells a taken item from a dropped one by its parent alone. The start of a drag records position
 * and parent, and the end compares the parent with the record, so a target has to move the item
 * under another object before the drag's end arrives. A wrong target can also send OnDropCancel,
 * which bypasses the pointer and calls the item's own target directly.
 */
#include "interaction/DraggeableItem.h"

#include "interaction/DropTarget.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

TOVRA_REGISTER_TYPE(DraggeableItem, "DraggeableItem");

void DraggeableItem::Register(engine::TypeBuilder<DraggeableItem>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("dropTarget", &DraggeableItem::dropTarget);
    t.Setting("dragBeginSFX", &DraggeableItem::dragBeginSFX);
    t.Setting("dragEndSFX", &DraggeableItem::dragEndSFX);
    t.Setting("draggedSFX", &DraggeableItem::draggedSFX);
    t.Message("OnDropCancel", &DraggeableItem::OnDropCancel);
}

void DraggeableItem::Awake() {
    auto* group = gameObject()->GetComponent<engine::CanvasGroup>();
    if (!group) {
        // Without a group the item would hide the target from the pointer while it is dragged over
        // it, and no drop could ever land.
        engine::Log::Warning("DraggeableItem \"" + gameObject()->Path() +
                             "\" has no canvas group; one is added so that drops reach the target");
        group = gameObject()->AddComponent<engine::CanvasGroup>();
    }
    cachedCanvasGroup = group;
}

void DraggeableItem::OnBeginDrag(engine::PointerEventData&) {
    startPosition = cachedTransform().position();
    startParent = gameObject()->parent();
    if (auto* group = cachedCanvasGroup.get()) group->blocksRaycasts = false;
    // Among siblings on a canvas the last is drawn on top, so the item passes over them while it
    // is dragged.
    gameObject()->SetAsLastSibling();
    StartRoutine(dragBeginSFX.CueIn(cachedAudio()));
}

void DraggeableItem::OnDrag(engine::PointerEventData& e) {
    cachedTransform().SetPosition(engine::Vector3(e.position));
}

void DraggeableItem::OnEndDrag(engine::PointerEventData&) {
    // An unchanged parent means nothing took the item: it takes hits again and goes back.
    // Otherwise its hits stay off and its position is left to whoever moved it.
    if (gameObject()->parent() == startParent.get()) {
        if (auto* group = cachedCanvasGroup.get()) group->blocksRaycasts = true;
        cachedTransform().SetPosition(startPosition);
    }
    StartRoutine(dragEndSFX.CueIn(cachedAudio()));
}

void DraggeableItem::OnDropCancel() {
    DropTarget* target = dropTarget.get();
    if (!target) return;
    engine::PointerEventData e;
    // The event carries just the dragged object, the one field HandleDrop reads for an item that
    // belongs to that target.
    e.pointerDrag = gameObject();
    target->HandleDrop(e);
}
