#pragma once

#include "audio/AudioCueSequence.h"
#include "audio/EnhancedAudioClip.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

class DraggeableItem;

// A place items are dropped on (a piggy bank, a basket, a column). It attaches the items it takes
// to its attachment points, in order, then to itself; each drop it takes plays its narration, whose
// last clip is the narration of the right item dropped most recently. Items that belong to another
// target are refused, sent on to their own target, or handed over to it.
class DropTarget : public AudioCueSequence, public engine::IDropHandler {
public:
    // Capacity for items without a target of their own, counted as the target's direct children.
    int maxDoppedObjectsCount = 1;
    bool hideObjectOnDrop = true;
    bool cancelDropIfWrongDropTarget = false;
    bool redirectDropIfWrongDropTarget = false;
    EnhancedAudioClip maxObjectDroppedCountReachedSFX;
    EnhancedAudioClip cancelDropSFX;
    std::vector<engine::Ref<engine::SceneObject>> dropTransforms;

    // The pointer's drop, and the named message "OnDrop" carrying the pointer event.
    void OnDrop(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData* e);
    // What a drop of the event's dragged object does to this target.
    void HandleDrop(engine::PointerEventData& e);

    int dropIndex() const { return dropIndex_; }
    int draggedIndex() const { return draggedIndex_; }

    static void Register(engine::TypeBuilder<DropTarget>& t);

protected:
    void FirstFrame() override;

private:
    void AttachDroppedObject(engine::SceneObject* droppedObject);
    void TakeNarrationOf(DraggeableItem& item);

    int dropIndex_ = 0;
    int draggedIndex_ = 0;
};
