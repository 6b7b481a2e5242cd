/*
 * Carries out scene-authored cues by switching objects on or off and sending them named messages.
 * Message and CueObject share the same helpers: ApplyActivation sets the state a cue asks for,
 * Opposite sets the state before it, and Deliver sends a message if there is an object and a name.
 * A Message handles its single target at once and hands its list to MessageManager, whose routine
 * works through it with the chosen delay. The order of switching and sending matters, because a
 * message needs something active to answer it.
 */
#include "messages/Message.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "messages/MessageManager.h"

TOVRA_REGISTER_TYPE(Message, "Message");
TOVRA_REGISTER_TYPE(CueObject, "CueObject");
TOVRA_REGISTER_TYPE(CueObject2, "CueObject2");
TOVRA_REGISTER_TYPE(MessageManager, "MessageManager");

void ApplyActivation(engine::SceneObject* obj, EActivation activation) {
    // A null object is ignored, and None leaves the object's state as it is.
    if (!obj) return;
    if (activation == EActivation::Activate)
        obj->SetActive(true);
    else if (activation == EActivation::Deactivate)
        obj->SetActive(false);
}

namespace {
void Deliver(engine::SceneObject* obj, const std::string& message, bool broadcast) {
    if (!obj || message.empty()) return;
    const bool answered = broadcast ? engine::BroadcastMessage(obj, message, engine::Receiver::Optional)
                                    : engine::SendMessage(obj, message, engine::Receiver::Optional);
#ifndef NDEBUG
    // Cue messages may go unanswered, so a misspelt one passes without a word: the content check
    // finds those of the shipped content, this line the others while a scene is being made.
    if (!answered)
        engine::Log::Warning("Message \"" + message + "\" to '" + obj->Path() +
                             "': nothing active there answers it");
#else
    (void)answered;
#endif
}

// The object's state before a cue reaches it: the opposite of the cue's activation.
void Opposite(engine::SceneObject* obj, EActivation activation) {
    if (!obj) return;
    if (activation == EActivation::Activate)
        obj->SetActive(false);
    else if (activation == EActivation::Deactivate)
        obj->SetActive(true);
}
} // namespace

void Message::Register(engine::TypeBuilder<Message>& t) {
    t.Setting("targets", &Message::targets);
    t.Setting("delayBetweenTargets", &Message::delayBetweenTargets);
    t.Setting("target", &Message::target);
    t.Setting("activation", &Message::activation);
    t.Setting("message", &Message::message);
    t.Setting("broadcast", &Message::broadcast);
}

void Message::Send(engine::SceneObject* target, const std::string& message, bool broadcast) {
    Deliver(target, message, broadcast);
}

void Message::Send() const {
    if (auto* t = target.get()) {
        ApplyActivation(t, activation);
        // Reads the reference again instead of reusing t, because switching the object may run
        // code that removes it; Deliver accepts null.
        Deliver(target.get(), message, broadcast);
    }
    // The list needs a live manager; without one, only the single target has been handled.
    if (auto* manager = MessageManager::Instance()) manager->RunTargets(*this);
}

// Puts the target and the whole list back at once, without the delay and without sending a
// message.
void Message::Reset() const {
    Opposite(target.get(), activation);
    for (auto& t : targets)
        Opposite(t.get(), activation);
}

void MessageManager::Register(engine::TypeBuilder<MessageManager>& t) {
    t.Base<engine::Component>();
}

void MessageManager::RunTargets(const Message& record) {
    StartRoutine(TargetsRoutine(record), "TargetsRoutine");
}

// Takes the record by value: the routine is suspended between targets, and a reference could
// outlive the sender's Message.
engine::Routine MessageManager::TargetsRoutine(Message record) {
    for (std::size_t i = 0; i < record.targets.size(); ++i) {
        if (auto* obj = record.targets[i].get()) {
            ApplyActivation(obj, record.activation);
            Deliver(record.targets[i].get(), record.message, record.broadcast);
        }
        // The delay also follows an empty entry and the last one. Three targets at 0.5 s are
        // reached at about 0, 0.5 and 1 s; with no delay, all are handled in one go.
        if (record.delayBetweenTargets > 0) co_await engine::Seconds(record.delayBetweenTargets);
    }
    co_await engine::NextFrame();
}

void CueObject::Register(engine::TypeBuilder<CueObject>& t) {
    t.Setting("gameObject", &CueObject::gameObject);
    t.Setting("activation", &CueObject::activation);
    t.Setting("resetWhenDone", &CueObject::resetWhenDone);
    t.Setting("initializationMessage", &CueObject::initializationMessage);
    t.Setting("message", &CueObject::message);
    t.Setting("resetMessage", &CueObject::resetMessage);
    t.Setting("doneMessage", &CueObject::doneMessage);
}

void CueObject::Initialize() const {
    // Sent before the switch, since an Activate cue turns its object off here and it could no
    // longer answer.
    Deliver(gameObject.get(), initializationMessage, false);
    Opposite(gameObject.get(), activation);
}

void CueObject::Reach() const {
    // Switched before sending, so an object that this cue activates can already answer the
    // message.
    ApplyActivation(gameObject.get(), activation);
    Deliver(gameObject.get(), message, false);
}

// Only sends a message; the object keeps the state that Reach gave it.
void CueObject::Done() const {
    Deliver(gameObject.get(), doneMessage, false);
}

void CueObject::Reset() const {
    // Goes out whether or not resetWhenDone is set, and before the switch, while an object shown
    // by the cue is still active.
    Deliver(gameObject.get(), resetMessage, false);
    if (resetWhenDone) Opposite(gameObject.get(), activation);
}

void CueObject2::Register(engine::TypeBuilder<CueObject2>& t) {
    t.Setting("activation", &CueObject2::activation);
    t.Setting("resetActivationWhenDone", &CueObject2::resetActivationWhenDone);
    // Here "message" is a whole Message record with its own targets and activation, not a message
    // name as in CueObject.
    t.Setting("message", &CueObject2::message);
}
