/*
 * Binds the probe's methods to message names, so that a message sent by string reaches its
 * recorder.
 */
#include "AudioTestSupport.h"

namespace Test::Audio {

void Probe::Register(engine::TypeBuilder<Probe>& t) {
    t.Base<engine::Component>();
    t.Message("A", &Probe::A);
    t.Message("B", &Probe::B);
    t.Message("C", &Probe::C);
    t.Message("D", &Probe::D);
    t.Message("Done", &Probe::Done);
}

TOVRA_REGISTER_TYPE(Probe, "Test.Audio.Probe");

} // namespace Test::Audio
