/*
 * Registers the probe with the engine and binds four message names to the methods that record
 * them.
 */
#include "SmallMinigamesProbe.h"

namespace Test::SmallMinigames {

TOVRA_REGISTER_TYPE(Probe, "Test.SmallMinigames.Probe");

void Probe::Register(engine::TypeBuilder<Probe>& t) {
    t.Base<engine::Component>();
    t.Message("Safe", &Probe::Safe);
    t.Message("Hit", &Probe::Hit);
    t.Message("Yellow", &Probe::Yellow);
    t.Message("Red", &Probe::Red);
}

} // namespace Test::SmallMinigames
