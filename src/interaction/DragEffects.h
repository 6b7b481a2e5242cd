#pragma once

#include "audio/AudioCueSequence.h"
#include "audio/OptimizedGameObject.h"
#include "engine/ui/PointerEvents.h"
#include "messages/Message.h"

#include <memory>

namespace engine {
class AudioClip;
}

// The drag effects: small components on a dragged item's object that react to its drag. Each one
// compares the item's parent at the end of the drag with the one it had when the drag began, which
// tells a drop some target took from a drag that came to nothing.

// The base of the drag effects a drop target triggers itself: a target that hides the item it takes
// gives these their end of the drag, which the hidden item no longer gets from the pointer.
class DragEffectBase : public OptimizedGameObject,
                       public engine::IBeginDragHandler,
                       public engine::IEndDragHandler {
public:
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // The end of the drag, with or without the pointer's event.
    virtual void EndDrag() {}

    static void Register(engine::TypeBuilder<DragEffectBase>& t);

protected:
    virtual void BeginDrag() {}
    // Whether the object's parent is another than when the drag began.
    bool ParentChanged() const;

    engine::Ref<engine::SceneObject> startParent;
};

// Sends a message as the drag begins, at every move, and as it ends (optionally only when the item
// landed somewhere).
class DragEffectMessage : public DragEffectBase, public engine::IDragHandler {
public:
    Message dragBeginMessage;
    Message dragMessage;
    Message dragEndMessage;
    bool sendEndMessageOnlyIfDifferentParent = false;

    void OnDrag(engine::PointerEventData& e) override;
    void EndDrag() override;

    static void Register(engine::TypeBuilder<DragEffectMessage>& t);

protected:
    void BeginDrag() override;
};

// Plays a clip through its own audio source as the drag begins and as it ends.
class DragEffectSound : public DragEffectBase {
public:
    std::shared_ptr<engine::AudioClip> dragBeginAudioClip;
    std::shared_ptr<engine::AudioClip> dragEndAudioClip;
    bool playOnlyIfDifferentParent = false;

    void EndDrag() override;

    static void Register(engine::TypeBuilder<DragEffectSound>& t);

protected:
    void BeginDrag() override;

private:
    void PlayClip(const std::shared_ptr<engine::AudioClip>& clip);
};

// Tells the item's hint, once the item has landed, that it takes no more presses.
class DragEndEffectDisableRaycastTarget : public DragEffectBase {
public:
    void EndDrag() override;
    static void Register(engine::TypeBuilder<DragEndEffectDisableRaycastTarget>& t);
};

// Plays its own narration when the drag ends, by default only once the item is under another
// parent than the one it had when created.
class DragEndEffectAudioCueSequence : public AudioCueSequence, public engine::IEndDragHandler {
public:
    bool playOnlyIfDroppedOnNonInitialParent = true;

    void OnEndDrag(engine::PointerEventData& e) override;

    void Awake() override;
    static void Register(engine::TypeBuilder<DragEndEffectAudioCueSequence>& t);

protected:
    void FirstFrame() override;

private:
    engine::Ref<engine::SceneObject> initialParent;
};
