/*
 * Answers the start, course and end of a drag with messages, sounds or a cue sequence.
 * DragEffectBase notes the parent when the drag begins and passes both ends on to BeginDrag and
 * EndDrag, where derived effects ask ParentChanged whether the drop moved the object. That answer
 * is right only if the drop has set the new parent before OnEndDrag arrives. The cue sequence is
 * built on a different base and compares with the parent it had in Awake.
 */
#include "interaction/DragEffects.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(DragEffectBase, "DragEffectBase");
TOVRA_REGISTER_TYPE(DragEffectMessage, "DragEffectMessage");
TOVRA_REGISTER_TYPE(DragEffectSound, "DragEffectSound");
TOVRA_REGISTER_TYPE(DragEndEffectDisableRaycastTarget, "DragEndEffectDisableRaycastTarget");
TOVRA_REGISTER_TYPE(DragEndEffectAudioCueSequence, "DragEndEffectAudioCueSequence");

// ---- DragEffectBase ----

void DragEffectBase::Register(engine::TypeBuilder<DragEffectBase>& t) {
    t.Base<OptimizedGameObject>();
}

void DragEffectBase::OnBeginDrag(engine::PointerEventData&) {
    // Noted before BeginDrag runs, so an effect that moves the object there does not spoil the
    // later comparison.
    startParent = gameObject()->parent();
    BeginDrag();
}

void DragEffectBase::OnEndDrag(engine::PointerEventData&) {
    EndDrag();
}

bool DragEffectBase::ParentChanged() const {
    // Only the two ends of the drag count: from slot A to B is a change, while leaving A and
    // landing in A again is none.
    return gameObject()->parent() != startParent.get();
}

// ---- DragEffectMessage ----

void DragEffectMessage::Register(engine::TypeBuilder<DragEffectMessage>& t) {
    t.Base<DragEffectBase>();
    t.Setting("dragBeginMessage", &DragEffectMessage::dragBeginMessage);
    t.Setting("dragMessage", &DragEffectMessage::dragMessage);
    t.Setting("dragEndMessage", &DragEffectMessage::dragEndMessage);
    t.Setting("sendEndMessageOnlyIfDifferentParent", &DragEffectMessage::sendEndMessageOnlyIfDifferentParent);
}

void DragEffectMessage::BeginDrag() {
    Message::Send(dragBeginMessage.target.get(), dragBeginMessage.message, dragBeginMessage.broadcast);
}

// Sent for each drag event, so the receiver must expect it many times within one drag.
void DragEffectMessage::OnDrag(engine::PointerEventData&) {
    Message::Send(dragMessage.target.get(), dragMessage.message, dragMessage.broadcast);
}

void DragEffectMessage::EndDrag() {
    // The setting filters the end message alone; the begin and drag messages go out wherever the
    // object lands.
    if (sendEndMessageOnlyIfDifferentParent && !ParentChanged()) return;
    Message::Send(dragEndMessage.target.get(), dragEndMessage.message, dragEndMessage.broadcast);
}

// ---- DragEffectSound ----

void DragEffectSound::Register(engine::TypeBuilder<DragEffectSound>& t) {
    t.Base<DragEffectBase>();
    t.Setting("dragBeginAudioClip", &DragEffectSound::dragBeginAudioClip);
    t.Setting("dragEndAudioClip", &DragEffectSound::dragEndAudioClip);
    t.Setting("playOnlyIfDifferentParent", &DragEffectSound::playOnlyIfDifferentParent);
}

void DragEffectSound::BeginDrag() {
    PlayClip(dragBeginAudioClip);
}

void DragEffectSound::EndDrag() {
    if (playOnlyIfDifferentParent && !ParentChanged()) return;
    PlayClip(dragEndAudioClip);
}

void DragEffectSound::PlayClip(const std::shared_ptr<engine::AudioClip>& clip) {
    // With no clip set the audio source is left alone, so a sound it is already playing goes on.
    if (!clip) return;
    auto* source = cachedAudio();
    if (!source) return;
    source->SetClip(clip);
    // Rewound so that the clip is heard from its beginning even when the source was partway
    // through a sound.
    source->SetTime(0);
    source->Play();
}

// ---- DragEndEffectDisableRaycastTarget ----

void DragEndEffectDisableRaycastTarget::Register(engine::TypeBuilder<DragEndEffectDisableRaycastTarget>& t) {
    t.Base<DragEffectBase>();
}

void DragEndEffectDisableRaycastTarget::EndDrag() {
    // No setting here: a drop back on the starting parent leaves the element as it was, ready to
    // be dragged again.
    if (ParentChanged())
        engine::SendMessage(gameObject(), "DisableRaycastTarget", engine::Receiver::Required);
}

// ---- DragEndEffectAudioCueSequence ----

void DragEndEffectAudioCueSequence::Register(engine::TypeBuilder<DragEndEffectAudioCueSequence>& t) {
    t.Base<AudioCueSequence>();
    t.Setting("playOnlyIfDroppedOnNonInitialParent",
              &DragEndEffectAudioCueSequence::playOnlyIfDroppedOnNonInitialParent);
}

void DragEndEffectAudioCueSequence::Awake() {
    // Taken once and not at each drag, unlike startParent in DragEffectBase. An object that starts
    // in A and goes to B, then from B to C, plays both times; only a return to A counts as the
    // initial parent.
    initialParent = gameObject()->parent();
}

void DragEndEffectAudioCueSequence::FirstFrame() {
    InitializeSequence(0);
}

void DragEndEffectAudioCueSequence::OnEndDrag(engine::PointerEventData&) {
    // With the setting off, the sequence plays at the end of each drag, wherever the object lands.
    if (playOnlyIfDroppedOnNonInitialParent && gameObject()->parent() == initialParent.get()) return;
    Play();
}
