#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "messages/Message.h"

#include <vector>

// The traffic-light game: a character walks towards the road while the light counts down; the
// user holds her back (the scene calls MoveGirlBack every frame of the hold). The light going red
// wins; the character reaching the lose marker loses.
class BP04Manager : public engine::Component {
public:
    float stopLightTotalTime = 5;
    engine::Ref<engine::SceneObject> girl;
    engine::Ref<engine::SceneObject> girlLosePos;
    float girlSpeed = 1;
    float girlSendBackMultiplier = 2;
    std::vector<::Message> YellowChange;
    std::vector<::Message> RedChange;
    std::vector<::Message> SafeMessages;
    std::vector<::Message> HitMessages;
    engine::Vector3 girlStartPos;
    engine::Vector3 girlEndPos;
    bool moveGirlEnabled = false;

    void Start() override;
    void Update() override;
    void StartStopLight();
    void MoveGirlBack();
    void WinGame();
    void LoseGame();

    static void Register(engine::TypeBuilder<BP04Manager>& t);

private:
    engine::Routine StopLight();
    // Moves the character along her own x axis.
    void MoveGirl(float distance);
};
