#pragma once

#include "engine/core/Component.h"

// Lets scene messages start and stop the particle system on the same object.
class ParticleSystemMessageReceiver : public engine::Component {
public:
    void StartEmitting();
    void StopEmitting();

    static void Register(engine::TypeBuilder<ParticleSystemMessageReceiver>& t);
};
