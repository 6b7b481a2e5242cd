/*
 * Three components that let a screen's content unlock the HUD's continue button: on request after
 * a delay, on a matching number of filled drop targets, or once stored answers are present. They
 * all end in UnlockContinueAfter, which finds the HUD and schedules its "Done" message.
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

namespace Tovra::Framework {

namespace {

// The call is scheduled on the HUD by message name, so it must match the name HUD registers. The
// asking object serves only to name the culprit in the warning.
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

// Runs only when called. A target with several children counts once, and one whose object is gone
// counts as unfilled: with children 1, 0 and 3, `filled` is 2, which unlocks for a count of 2 but
// not for 1 or 3.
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

// Only records the request; Update does the checking, so the answers may be stored before or after
// this call.
void EnableHUDContinueOnUserData::SetEnabled() {
    asked_ = true;
}

void EnableHUDContinueOnUserData::Update() {
    if (!asked_ || unlocked_) return;
    // One empty value ends this frame's check and the next frame tries again. With no keys listed,
    // the request alone is enough.
    for (const auto& key : keys)
        if (UserDataManager::GetStringForkey(key, "").empty()) return;
    unlocked_ = true;
    UnlockContinueAfter(0, gameObject());
}

} // namespace Tovra::Framework
