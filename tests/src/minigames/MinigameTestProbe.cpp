/*
 * Makes a probe component known to the engine by name and lets messages reach four of its methods.
 */
#include "MinigameTestProbe.h"

namespace Test::Minigames {

TOVRA_REGISTER_TYPE(Probe, "Test.Minigames.Probe");

void Probe::Register(engine::TypeBuilder<Probe>& t) {
    t.Base<engine::Component>();
    t.Message("Safe", &Probe::Safe);
    t.Message("Hit", &Probe::Hit);
    t.Message("Yellow", &Probe::Yellow);
    t.Message("Red", &Probe::Red);
}

} // namespace Test::Minigames
