/*
 * Decides when a screen's content has earned the HUD's continue button. Three of the components
 * wait for a message, for a number of filled drop targets or for stored user values, and then go
 * through UnlockContinueAfter, which schedules "Done" on the HUD. ActivitySteps counts progress
 * instead and sends its own configured messages, leaving any unlocking to them.
 */
#include "screens/ContinueUnlockers.h"

#include "screens/HUD.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::EnableHUDContinue, "Tovra.Framework.EnableHUDContinue");
TOVRA_REGISTER_TYPE(Tovra::Framework::DroppedObjectsSenseor, "Tovra.Framework.DroppedObjectsSenseor");
TOVRA_REGISTER_TYPE(Tovra::Framework::EnableHUDContinueOnUserData,
                    "Tovra.Framework.EnableHUDContinueOnUserData");
TOVRA_REGISTER_TYPE(Tovra::Framework::ActivitySteps, "Tovra.Framework.ActivitySteps");

namespace Tovra::Framework {

namespace {

// The delayed call is made on the HUD, not on the asking object, which only lends its name to the
// warning.
void UnlockContinueAfter(float seconds, const engine::SceneObject* asking) {
    if (HUD* hud = HUD::Find())
        hud->Invoke("Done", seconds);
    else
        engine::Log::Warning("'" + asking->name + "' found no HUD whose continue it could unlock");
}

} // namespace

void EnableHUDContinue::Register(engine::TypeBuilder<EnableHUDContinue>& t) {
    t.Base<engine::Component>();
    t.Setting("delay", &EnableHUDContinue::delay);
    t.Message("SetEnabled", &EnableHUDContinue::SetEnabled);
}

void EnableHUDContinue::SetEnabled() {
    UnlockContinueAfter(delay, gameObject());
}

void DroppedObjectsSenseor::Register(engine::TypeBuilder<DroppedObjectsSenseor>& t) {
    t.Base<engine::Component>();
    t.Setting("doppedObjectCount", &DroppedObjectsSenseor::doppedObjectCount);
    t.Setting("dropTargets", &DroppedObjectsSenseor::dropTargets);
    t.Message("SenseDropTargets", &DroppedObjectsSenseor::SenseDropTargets);
}

// The match is exact: with a count of 3, two or four filled targets do nothing. A target counts
// once however many children it has, and an empty reference counts as unfilled. Nothing is
// remembered between checks, so each matching check asks for the unlock again.
void DroppedObjectsSenseor::SenseDropTargets() {
    int filled = 0;
    for (auto& target : dropTargets)
        if (const engine::SceneObject* t = target.get(); t && t->childCount() > 0) ++filled;
    if (filled == doppedObjectCount) UnlockContinueAfter(kUnlockDelay, gameObject());
}

void EnableHUDContinueOnUserData::Register(engine::TypeBuilder<EnableHUDContinueOnUserData>& t) {
    t.Base<engine::Component>();
    t.Setting("keys", &EnableHUDContinueOnUserData::keys);
    t.Message("SetEnabled", &EnableHUDContinueOnUserData::SetEnabled);
}

// Only notes the request. Update does the checking, so the values may be stored before or after
// this call.
void EnableHUDContinueOnUserData::SetEnabled() {
    asked_ = true;
}

void EnableHUDContinueOnUserData::Update() {
    if (!asked_ || unlocked_) return;
    // One missing value ends this frame's check, to be tried again on the next. An empty list
    // passes at once.
    for (const auto& key : keys)
        if (UserDataManager::GetStringForkey(key, "").empty()) return;
    // Set whether or not a HUD is found, so the request goes out a single time.
    unlocked_ = true;
    UnlockContinueAfter(0, gameObject());
}

void ActivitySteps::Register(engine::TypeBuilder<ActivitySteps>& t) {
    t.Base<engine::Component>();
    t.Setting("steps", &ActivitySteps::steps);
    t.Setting("items", &ActivitySteps::items);
    t.Setting("doneMessages", &ActivitySteps::doneMessages);
    t.Message("Step", &ActivitySteps::Step);
    t.Message("SendDoneMessages", &ActivitySteps::SendDoneMessages);
}

// An empty item still gets an entry, because count() pairs items[i] with startParents_[i]. The
// list must keep its size and order after this.
void ActivitySteps::Awake() {
    startParents_.clear();
    for (auto& item : items)
        startParents_.emplace_back(item ? item->parent() : nullptr);
}

// Worked out afresh from the current parents: with three items of which two have moved, it gives
// 2, and an item put back under its first parent stops counting.
int ActivitySteps::count() const {
    if (items.empty()) return stepped_;
    int moved = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (const engine::SceneObject* item = items[i].get();
            item && item->parent() != startParents_[i].get())
            ++moved;
    return moved;
}

void ActivitySteps::Step() {
    if (done_) return;
    ++stepped_;
    if (count() < steps) return;
    // Set before the delayed call, so a further step arriving in between cannot queue the messages
    // twice.
    done_ = true;
    // On the next frame, from the frame's own delayed calls: a step often comes from the end of a
    // narration, inside that narration's routine, and what the messages start must not depend on it.
    Invoke("SendDoneMessages", 0);
}

// Does not look at done_; the rule of sending once is kept by Step.
void ActivitySteps::SendDoneMessages() {
    for (const Message& m : doneMessages)
        m.Send();
}

} // namespace Tovra::Framework
