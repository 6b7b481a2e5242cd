/*
 * Turns the two named messages into play and stop calls on the particle system of the same object.
 */
#include "cues/ParticleSystemMessageReceiver.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/ParticleSystem.h"

TOVRA_REGISTER_TYPE(ParticleSystemMessageReceiver, "ParticleSystemMessageReceiver");

void ParticleSystemMessageReceiver::Register(engine::TypeBuilder<ParticleSystemMessageReceiver>& t) {
    t.Base<engine::Component>();
    t.Message("StartEmitting", &ParticleSystemMessageReceiver::StartEmitting);
    t.Message("StopEmitting", &ParticleSystemMessageReceiver::StopEmitting);
}

namespace {
// Looks the component up afresh for each message instead of keeping a pointer. When there is none
// it logs a warning and returns null, which both callers take as nothing to do.
engine::ParticleSystem* OwnParticles(const engine::Component& c) {
    auto* ps = c.GetComponent<engine::ParticleSystem>();
    if (!ps) engine::Log::Warning("ParticleSystemMessageReceiver on " + c.name() + " has no particle system");
    return ps;
}
} // namespace

void ParticleSystemMessageReceiver::StartEmitting() {
    if (auto* ps = OwnParticles(*this)) ps->Play();
}

void ParticleSystemMessageReceiver::StopEmitting() {
    if (auto* ps = OwnParticles(*this)) ps->Stop();
}
