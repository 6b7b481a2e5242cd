/*
 * Decides what happens to an item let go over a target. HandleDrop sorts the cases: the target's
 * own item is taken together with its narration, another target's item is refused or passed on,
 * and an item without a target is taken while there is room. AttachDroppedObject then does the
 * placing, the hiding and the sound for both kinds it takes. FirstFrame has to run before the
 * first drop, since it fixes where the item's narration goes in the clip list.
 */
#include "interaction/DropTarget.h"

#include "interaction/DragEffects.h"
#include "interaction/DraggeableItem.h"

#include "audio/AudioClipSource.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(DropTarget, "DropTarget");

void DropTarget::Register(engine::TypeBuilder<DropTarget>& t) {
    t.Base<AudioCueSequence>();
    t.Setting("maxDoppedObjectsCount", &DropTarget::maxDoppedObjectsCount);
    t.Setting("hideObjectOnDrop", &DropTarget::hideObjectOnDrop);
    t.Setting("cancelDropIfWrongDropTarget", &DropTarget::cancelDropIfWrongDropTarget);
    t.Setting("redirectDropIfWrongDropTarget", &DropTarget::redirectDropIfWrongDropTarget);
    t.Setting("maxObjectDroppedCountReachedSFX", &DropTarget::maxObjectDroppedCountReachedSFX);
    t.Setting("cancelDropSFX", &DropTarget::cancelDropSFX);
    t.Setting("dropTransforms", &DropTarget::dropTransforms);
    t.Message("OnDrop", static_cast<void (DropTarget::*)(engine::PointerEventData*)>(&DropTarget::OnDrop));
}

void DropTarget::FirstFrame() {
    InitializeSequence(0);
    // The slot just past the target's own clips is kept for the item's narration. With two clips
    // of its own the slot is index 2.
    draggedIndex_ = static_cast<int>(audioClips.size());
}

void DropTarget::OnDrop(engine::PointerEventData& e) {
    HandleDrop(e);
}

void DropTarget::OnDrop(engine::PointerEventData* e) {
    // Without an event there is no telling which object was dropped, so the message does nothing.
    if (e) HandleDrop(*e);
}

void DropTarget::HandleDrop(engine::PointerEventData& e) {
    engine::SceneObject* dropped = e.pointerDrag.get();
    // Only draggeable items are taken: a slider's handle or a scroll view let go over the target is
    // no drop of anything.
    auto* item = dropped ? dropped->GetComponent<DraggeableItem>() : nullptr;
    if (!item) return;
    engine::SceneObject* self = gameObject();

    if (DropTarget* own = item->dropTarget.get()) {
        if (own == this) {
            // The target's own items skip the capacity check below; it concerns just items without
            // a target.
            dropped->SetParent(self, true);
            TakeNarrationOf(*item);
            AttachDroppedObject(dropped);
        } else if (cancelDropIfWrongDropTarget) {
            // The item answers this message by calling HandleDrop on its own target, which then
            // takes it as its own. Without the redirect the parent stays as it was, and the item
            // returns at the end of its drag.
            if (redirectDropIfWrongDropTarget)
                engine::SendMessage(dropped, "OnDropCancel", engine::Receiver::Optional);
            StartRoutine(cancelDropSFX.CueIn(cachedAudio()));
        } else {
            // The item is moved before its target hears of it, so the end of the drag already sees
            // another parent. The target then gets the same event and takes the item as its own.
            dropped->SetParent(own->gameObject(), true);
            engine::PointerEventData* arg = &e;
            engine::SendMessage(own->gameObject(), "OnDrop", arg, engine::Receiver::Optional);
        }
        return;
    }
    // Attachment points, earlier items (hidden ones too) and any other children all count.
    if (maxDoppedObjectsCount > 0 && self->childCount() >= maxDoppedObjectsCount) return;
    AttachDroppedObject(dropped);
}

void DropTarget::TakeNarrationOf(DraggeableItem& item) {
    // The previous item's narration is removed first, so the list does not grow: with the slot at
    // 2, the first item brings it to three clips, and later ones replace the third.
    if (draggedIndex_ < static_cast<int>(audioClips.size()))
        audioClips.erase(audioClips.begin() + draggedIndex_);
    audioClips.push_back(EnhancedAudioClip::Copy(item.draggedSFX));
}

void DropTarget::AttachDroppedObject(engine::SceneObject* droppedObject) {
    engine::Ref<engine::SceneObject> dropped(droppedObject);
    engine::SceneObject* parent = nullptr;
    // With two attachment points, the first two items go to points 0 and 1 and the third to the
    // target itself.
    if (dropIndex_ < static_cast<int>(dropTransforms.size()))
        parent = dropTransforms[static_cast<std::size_t>(dropIndex_)].get();
    // An attachment point that has gone leaves the item with the target itself.
    if (!parent) parent = gameObject();
    droppedObject->SetParent(parent, false);
    auto& t = droppedObject->transform();
    t.localPosition = {0, 0, 0};
    t.localRotation = engine::Quaternion();
    t.localScale = {1, 1, 1};
    droppedObject->SetAsFirstSibling();

    if (hideObjectOnDrop) {
        // A hidden item gets no end of its drag from the pointer: the effects that wait for it get it
        // here, the item's own among them.
        std::vector<engine::Ref<DragEffectBase>> effects;
        for (auto* effect : gameObject()->GetComponentsInChildren<DragEffectBase>(false))
            effects.emplace_back(effect);
        for (auto& effect : effects)
            if (effect && effect->isActiveAndEnabled()) effect->EndDrag();
        if (auto* o = dropped.get()) o->SetActive(false);
    }

    ++dropIndex_;
    // The sound for a full target replaces the narration. Own items can push the index past the
    // maximum, and the equality keeps the sound to the drop that reaches it: with a maximum of 2,
    // the second drop plays it and a third plays the narration again.
    if (dropIndex_ == maxDoppedObjectsCount && maxObjectDroppedCountReachedSFX.audioClipSource)
        StartRoutine(maxObjectDroppedCountReachedSFX.CueIn(cachedAudio()));
    else
        Play();
}
