#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/ParticleSystem.h"

#include <vector>

// Bursts of celebration: plays every particle system it lists.
class ConfettiManager : public engine::Component {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> confettiObjects;

    void ShowConfetti();
    static void Register(engine::TypeBuilder<ConfettiManager>& t);
};
