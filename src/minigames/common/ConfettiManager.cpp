/*
 * Starts each listed particle system when ShowConfetti is called, directly or by message, and
 * skips entries whose reference is empty.
 */
#include "minigames/common/ConfettiManager.h"

TOVRA_REGISTER_TYPE(ConfettiManager, "ConfettiManager");

void ConfettiManager::Register(engine::TypeBuilder<ConfettiManager>& t) {
    t.Base<engine::Component>();
    t.Setting("confettiObjects", &ConfettiManager::confettiObjects);
    t.Message("ShowConfetti", &ConfettiManager::ShowConfetti);
}

void ConfettiManager::ShowConfetti() {
    for (auto& ps : confettiObjects)
        if (auto* p = ps.get()) p->Play();
}
