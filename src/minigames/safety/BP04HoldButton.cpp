/*
 * Turns a held pointer into one MoveGirlBack call per frame; release or disabling clears `held`,
 * so a hold cannot outlast the object being switched off.
 */
#include "minigames/safety/BP04HoldButton.h"

#include "engine/core/World.h"

TOVRA_REGISTER_TYPE(BP04HoldButton, "BP04HoldButton");

void BP04HoldButton::Register(engine::TypeBuilder<BP04HoldButton>& t) {
    t.Base<engine::Component>();
    t.Setting("manager", &BP04HoldButton::manager);
}

void BP04HoldButton::Update() {
    if (!held) return;
    if (auto* w = engine::World::Current()) w->KeepAwake(); // held still, it pushes every frame
    if (auto* m = manager.get()) m->MoveGirlBack();
}
