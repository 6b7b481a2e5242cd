#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/fx/ParticleSystem.h"
#include "messages/Message.h"

#include <vector>

// The helmet game: a fuse burns for `gameTime` seconds, then a brick falls and finds the helmet on
// or off; the scene hears which through the two message lists.
class BP01Manager : public engine::Component {
public:
    engine::Ref<engine::SceneObject> Helmet;
    std::vector<::Message> SafeMessages;
    std::vector<::Message> HitMessages;
    engine::Ref<engine::ParticleSystem> spark;
    float gameTime = 5;
    float gameTimer = 0;
    bool timerEnabled = false;

    void StartTimer();
    void BrickHit();
    void Update() override;

    static void Register(engine::TypeBuilder<BP01Manager>& t);
};
