/*
 * Plays a list of hand instructions as an endless loop until a press closes it. StartHelpSequence
 * runs two routines side by side: HelpRoutine fades the hand in, awaits each instruction, fades it
 * out and starts over, while CloseCheck polls the input. An instruction starts a tween on the hand
 * and then checks a shared flag once per frame until the tween's end sets it. StopHelpSequence is
 * the common way back to rest, and each new pass goes through it first. Awake has to create the
 * hand before the sequence can show anything.
 */
#include "screens/Help.h"

#include "screens/Hand.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/device/Input.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiTweens.h"

TOVRA_REGISTER_TYPE(HelpInstructionBase, "HelpInstructionBase");
TOVRA_REGISTER_TYPE(Help, "Help");

using Type = HelpInstructionBase::EInstructionType;

// ---- instructions ----

void HelpInstructionBase::Register(engine::TypeBuilder<HelpInstructionBase>& t) {
    // One flat set of settings serves all types, and each type reads only its own: MOVE_TO uses
    // delay, moveTargetRef, moveTime and clicks and ignores the rest.
    t.Setting("instructionType", &HelpInstructionBase::instructionType);
    t.Setting("delay", &HelpInstructionBase::delay);
    t.Setting("moveTargetRef", &HelpInstructionBase::moveTargetRef);
    t.Setting("moveTime", &HelpInstructionBase::moveTime);
    t.Setting("clicks", &HelpInstructionBase::clicks);
    t.Setting("fadeIn", &HelpInstructionBase::fadeIn);
    t.Setting("fadeTime", &HelpInstructionBase::fadeTime);
    t.Setting("startTargetRef", &HelpInstructionBase::startTargetRef);
    t.Setting("endTargetRef", &HelpInstructionBase::endTargetRef);
    t.Setting("moveToStartTime", &HelpInstructionBase::moveToStartTime);
    t.Setting("delayBetweenMoves", &HelpInstructionBase::delayBetweenMoves);
    t.Setting("moveToEndTime", &HelpInstructionBase::moveToEndTime);
    t.Setting("draggedSprite", &HelpInstructionBase::draggedSprite);
    t.Setting("useCustomSpriteDimensions", &HelpInstructionBase::useCustomSpriteDimensions);
    t.Setting("customSpriteDimensions", &HelpInstructionBase::customSpriteDimensions);
    t.Setting("useFixedSpritePosition", &HelpInstructionBase::useFixedSpritePosition);
    t.Setting("customRelativePosition", &HelpInstructionBase::customRelativePosition);
}

engine::Routine HelpInstructionBase::ExecuteInstruction(engine::SceneObject* hand) const {
    // The instruction is copied and the raw pointer becomes a reference that can be tested again
    // after every wait.
    return Run(*this, engine::Ref<engine::SceneObject>(hand));
}

namespace {

Hand* HandOf(const engine::Ref<engine::SceneObject>& hand) {
    return hand ? hand->GetComponent<Hand>() : nullptr;
}

engine::Image* PictureOf(const engine::Ref<engine::SceneObject>& hand) {
    Hand* h = HandOf(hand);
    return h ? h->handImage.get() : nullptr;
}

// The hand to a target's world position, easing in-out-sine on real time; its end sets the flag.
engine::TweenHandle MoveHand(engine::SceneObject* hand, engine::SceneObject* target, float duration,
                             std::shared_ptr<bool> done) {
    *done = false;
    // The target's position is read once, here; a target that moves later is not followed.
    // Clearing the flag first lets a routine reuse it for several tweens in a row.
    return engine::Tween::Move(hand->transform(), target->transform().position(), duration)
        .SetEase(engine::Ease::InOutSine)
        .SetRealTime()
        .OnComplete([done] { *done = true; });
}

engine::TweenHandle FadeHand(engine::Image& picture, float alpha, float duration,
                             std::shared_ptr<bool> done) {
    *done = false;
    return engine::UiTweens::Fade(picture, alpha, duration).SetRealTime().OnComplete([done] {
        *done = true;
    });
}

} // namespace

engine::Routine HelpInstructionBase::Run(HelpInstructionBase instruction,
                                         engine::Ref<engine::SceneObject> hand) {
    switch (instruction.instructionType) {
    case Type::MOVE_TO:
        co_await MoveTo(instruction, hand);
        break;
    case Type::FADE:
        co_await Fade(instruction, hand);
        break;
    case Type::DRAG:
        co_await Drag(instruction, hand);
        break;
    case Type::RESET:
        co_await Reset(instruction, hand);
        break;
    default:
        // Can be reached when a scene gives a number outside 0 to 3. The routine simply ends, so
        // the sequence goes on with the next instruction.
        engine::Log::Error("HelpInstructionBase: unknown instruction type " +
                           std::to_string(static_cast<int>(instruction.instructionType)));
        break;
    }
}

engine::Routine HelpInstructionBase::MoveTo(HelpInstructionBase i, engine::Ref<engine::SceneObject> hand) {
    auto done = std::make_shared<bool>(false);
    co_await engine::RealSeconds(i.delay);
    // Tested after the delay, not before it, because the hand or the target can be destroyed
    // during the wait.
    if (!hand || !i.moveTargetRef) {
        engine::Log::Warning("Help: a MOVE_TO instruction has no hand or no target");
        co_return;
    }
    MoveHand(hand.get(), i.moveTargetRef.get(), i.moveTime, done);
    while (!*done)
        co_await engine::NextFrame();
    // Looked up only after the move, since a component pointer taken earlier could be stale by
    // now.
    Hand* h = HandOf(hand);
    if (i.clicks > 0 && h) {
        h->Click(i.clicks);
        // Ends as the last tap begins.
        float wait = h->multiClickDelay * static_cast<float>(i.clicks - 1);
        // Three clicks at 0.2 s wait 0.4 s; a single click waits not at all. The last ring may
        // still be growing when the next instruction starts.
        if (wait > 0) co_await engine::RealSeconds(wait);
    }
}

engine::Routine HelpInstructionBase::Fade(HelpInstructionBase i, engine::Ref<engine::SceneObject> hand) {
    auto done = std::make_shared<bool>(false);
    co_await engine::RealSeconds(i.delay);
    engine::Image* picture = PictureOf(hand);
    // With no picture to fade the step ends at once, without the flag loop, which would otherwise
    // wait for a tween that was never started.
    if (!picture) co_return;
    FadeHand(*picture, i.fadeIn ? 1.0f : 0.0f, i.fadeTime, done);
    while (!*done)
        co_await engine::NextFrame();
}

// Works in order: travel to the start, press and show the picture, pause, travel to the end,
// release. The finger stays down through the pause and the second move.
engine::Routine HelpInstructionBase::Drag(HelpInstructionBase i, engine::Ref<engine::SceneObject> hand) {
    auto done = std::make_shared<bool>(false);
    co_await engine::RealSeconds(i.delay);
    if (!hand || !i.startTargetRef || !i.endTargetRef) {
        engine::Log::Warning("Help: a DRAG instruction has no hand or misses a target");
        co_return;
    }
    MoveHand(hand.get(), i.startTargetRef.get(), i.moveToStartTime, done);
    while (!*done)
        co_await engine::NextFrame();
    if (Hand* h = HandOf(hand)) {
        h->FingerDown();
        h->ActivateDraggedImage(i.draggedSprite, i.useCustomSpriteDimensions, i.customSpriteDimensions,
                                i.useFixedSpritePosition, i.customRelativePosition);
    }
    co_await engine::RealSeconds(i.delayBetweenMoves);
    // The end target was checked before the first move, but it can vanish during that move or the
    // pause, and its position is read next.
    if (!hand || !i.endTargetRef) co_return;
    MoveHand(hand.get(), i.endTargetRef.get(), i.moveToEndTime, done);
    while (!*done)
        co_await engine::NextFrame();
    if (Hand* h = HandOf(hand)) {
        h->FingerUp();
        h->DeactivateDraggedImage();
    }
}

engine::Routine HelpInstructionBase::Reset(HelpInstructionBase i, engine::Ref<engine::SceneObject> hand) {
    auto done = std::make_shared<bool>(false);
    co_await engine::RealSeconds(i.delay);
    // Held as a reference because the picture is needed again after the first fade, when it may be
    // gone.
    engine::Ref<engine::Image> picture(PictureOf(hand));
    if (!hand || !picture) co_return;
    // A hand that is already invisible skips the fade-out. With the default fadeTime of 1 a
    // visible hand takes about 2 s to reset, a hidden one about 1 s.
    if (picture->color.a > 0) {
        FadeHand(*picture, 0, i.fadeTime, done);
        while (!*done)
            co_await engine::NextFrame();
    }
    if (!hand || !picture) co_return;
    // Moved while transparent, between the two fades, so the jump back to the parent's origin is
    // not seen.
    hand->transform().localPosition = {0, 0, 0};
    FadeHand(*picture, 1, i.fadeTime, done);
    while (!*done)
        co_await engine::NextFrame();
}

// ---- the overlay ----

void Help::Register(engine::TypeBuilder<Help>& t) {
    // The overlay's own fadeIn and fadeOut are not offered as settings; Awake gives them fixed
    // values.
    t.Base<OptimizedGameObject>();
    t.Setting("audioClip", &Help::audioClip);
    t.Setting("instructionList", &Help::instructionList);
    t.Setting("handRef", &Help::handRef);
    t.Message("StartHelpSequence", &Help::StartHelpSequence);
    t.Message("StopHelpSequence", &Help::StopHelpSequence);
    t.Message("PlayAduio", &Help::PlayAduio);
    t.Message("StopAudio", &Help::StopAudio);
}

engine::CanvasGroup* Help::Group() {
    // Adds the group when the object has none, so callers use the result without a null check.
    return gameObject()->GetOrAddComponent<engine::CanvasGroup>();
}

void Help::Awake() {
    if (handRef) {
        // Positions are read from the layout: bring it up to date before placing the hand.
        if (engine::SceneObject* canvas = engine::UiLayout::RootCanvasOf(gameObject()))
            engine::UiLayout::ForceUpdate(canvas);
        engine::SceneObject* made = engine::Instantiate(handRef, gameObject());
        if (made) {
            made->transform().SetPosition(transform().position());
            made->transform().SetRotation({});
            made->transform().localScale = {1.3f, 1.3f, 1};
            if (!made->GetComponent<Hand>())
                engine::Log::Warning("Help on '" + gameObject()->Path() +
                                     "': its hand has no Hand component");
        }
        hand = made;
    } else {
        engine::Log::Warning("Help on '" + gameObject()->Path() + "' has no hand");
    }
    // The opening and closing fades are ordinary FADE instructions with no delay, lasting one
    // second each, so HelpRoutine runs them just like the authored ones.
    fadeIn = HelpInstructionBase(HelpInstructionBase::EInstructionType::FADE);
    fadeIn.fadeIn = true;
    fadeIn.fadeTime = 1;
    fadeOut = HelpInstructionBase(HelpInstructionBase::EInstructionType::FADE);
    fadeOut.fadeIn = false;
    fadeOut.fadeTime = 1;
    engine::CanvasGroup* group = Group();
    group->alpha = 0;
    // The overlay lets presses through to what lies beneath, and showing it later changes only
    // alpha. Closing does not depend on this, as CloseCheck reads the input directly.
    group->blocksRaycasts = false;
    group->interactable = false;
}

void Help::Start() {
    MakeHandTransparent();
}

void Help::MakeHandTransparent() {
    if (engine::Image* picture = PictureOf(hand)) picture->color.a = 0;
}

bool Help::IsRunning() const {
    return helpRoutine && !helpRoutine.IsDone();
}

void Help::StartHelpSequence() {
    // Has to come first: it ends a loop still running, so two never drive the same hand, and it
    // sets the group's alpha to 0, which is raised again below.
    StopHelpSequence();
    MakeHandTransparent();
    Group()->alpha = 1;
    helpRoutine = StartRoutine(HelpRoutine(), "HelpRoutine");
    closeCheckRoutine = StartRoutine(CloseCheck(), "CloseCheck");
}

void Help::StopHelpSequence() {
    // Emptied handles make IsRunning report false and let this method be called again, or before
    // any start, without harm.
    for (engine::RoutineHandle* r : {&helpRoutine, &closeCheckRoutine, &currentInstructionRoutine}) {
        if (*r && !r->IsDone()) StopRoutine(*r);
        *r = {};
    }
    if (engine::SceneObject* h = hand.get()) {
        // Where they stand: no jump to their ends.
        engine::Tween::Kill(h, false);
        if (engine::Image* picture = PictureOf(hand)) engine::Tween::Kill(picture, false);
        // Comes after the kill; a move still running would pull the hand away from the origin
        // Restart puts it at.
        if (Hand* component = h->GetComponent<Hand>()) component->Restart();
    }
    MakeHandTransparent();
    Group()->alpha = 0;
}

void Help::PlayAduio() {
    // The cue is independent of the sequence: StopHelpSequence does not touch the sound, StopAudio
    // does.
    if (audioClip.audioClipSource) StartRoutine(audioClip.CueInNoTimeScale(cachedAudio()), "PlayAduio");
}

void Help::StopAudio() {
    if (engine::AudioSource* source = cachedAudio()) source->Stop();
}

engine::Routine Help::HelpRoutine() {
    // An empty list ends the loop here, without fades or a restart. The group stays at alpha 1 and
    // CloseCheck still waits for a press, although IsRunning is false.
    if (instructionList.empty()) co_return;
    // Each step runs as a routine of its own, with its handle kept so that StopHelpSequence can
    // end it in mid-step.
    currentInstructionRoutine = StartRoutine(fadeIn.ExecuteInstruction(hand.get()), "Instruction");
    co_await currentInstructionRoutine;
    // By index: content may change the list between instructions.
    for (std::size_t i = 0; i < instructionList.size(); ++i) {
        currentInstructionRoutine =
            StartRoutine(instructionList[i].ExecuteInstruction(hand.get()), "Instruction");
        co_await currentInstructionRoutine;
    }
    // Two MOVE_TO steps with the default 2 s and no clicks make a pass of about 1 + 2 + 2 + 1 = 6
    // s, both fades included.
    currentInstructionRoutine = StartRoutine(fadeOut.ExecuteInstruction(hand.get()), "Instruction");
    co_await currentInstructionRoutine;
    // Begins the loop again from a fresh start; this routine is stopped by it.
    StartHelpSequence();
}

engine::Routine Help::CloseCheck() {
    while (true) {
        if (engine::Input::GetMouseButtonDown(0)) {
            engine::Ref<Help> self(this);
            // Called before the help is hidden, so the screen's callback still finds the group at
            // alpha 1.
            if (stopDelegate) stopDelegate();
            // The screen may have destroyed its helps in the callback.
            if (!self) co_return;
            StopHelpSequence();
            co_return;
        }
        co_await engine::NextFrame();
    }
}
