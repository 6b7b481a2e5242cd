/*
 * Runs a race between a timed light and a walking character. StartStopLight starts the StopLight
 * routine and sets `moveGirlEnabled`, which lets Update walk her forward and MoveGirlBack push her
 * back. The routine reaching red wins, and her x reaching `girlEndPos` loses. Both outcomes clear
 * the flag first, so the other one cannot follow from the same round.
 */
#include "minigames/safety/BP04Manager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

TOVRA_REGISTER_TYPE(BP04Manager, "BP04Manager");

void BP04Manager::Register(engine::TypeBuilder<BP04Manager>& t) {
    t.Base<engine::Component>();
    t.Setting("stopLightTotalTime", &BP04Manager::stopLightTotalTime);
    t.Setting("girl", &BP04Manager::girl);
    t.Setting("girlLosePos", &BP04Manager::girlLosePos);
    t.Setting("girlSpeed", &BP04Manager::girlSpeed);
    t.Setting("girlSendBackMultiplier", &BP04Manager::girlSendBackMultiplier);
    t.Setting("YellowChange", &BP04Manager::YellowChange);
    t.Setting("RedChange", &BP04Manager::RedChange);
    t.Setting("SafeMessages", &BP04Manager::SafeMessages);
    t.Setting("HitMessages", &BP04Manager::HitMessages);
    t.Setting("girlStartPos", &BP04Manager::girlStartPos);
    t.Setting("girlEndPos", &BP04Manager::girlEndPos);
    t.Setting("moveGirlEnabled", &BP04Manager::moveGirlEnabled);
    t.Message("StartStopLight", &BP04Manager::StartStopLight);
    t.Message("MoveGirlBack", &BP04Manager::MoveGirlBack);
    t.Message("WinGame", &BP04Manager::WinGame);
    t.Message("LoseGame", &BP04Manager::LoseGame);
}

namespace {
// Takes the list by value, so a message that changes the component's own list does not disturb the
// loop.
void SendAll(std::vector<::Message> list) {
    for (auto& m : list)
        m.Send();
}
} // namespace

void BP04Manager::Start() {
    if (girl) girlStartPos = girl->transform().position();
    if (girlLosePos) girlEndPos = girlLosePos->transform().position();
    // StopLight waits for this time less one second, so a small value is raised: 0.5 becomes 1.5
    // and the wait is 0.5.
    if (stopLightTotalTime < 1) stopLightTotalTime += 1;
}

void BP04Manager::StartStopLight() {
    StartRoutine(StopLight(), "StopLight");
    moveGirlEnabled = true;
}

// With a total of 5, the yellow messages go out after 4 seconds, and the red ones and the win
// after 6.
engine::Routine BP04Manager::StopLight() {
    co_await engine::Seconds(stopLightTotalTime - 1);
    SendAll(YellowChange);
    co_await engine::Seconds(2);
    SendAll(RedChange);
    moveGirlEnabled = false;
    WinGame();
}

// Callers must have checked `girl`. The distance is turned by her rotation, so its direction in
// the world depends on how she faces.
void BP04Manager::MoveGirl(float distance) {
    auto& t = girl->transform();
    t.SetPosition(t.position() + t.rotation() * engine::Vector3{distance, 0, 0});
}

void BP04Manager::Update() {
    if (!moveGirlEnabled || !girl) return;
    if (auto* w = engine::World::Current()) w->KeepAwake();
    // Forward is her negative x axis, while the lose test expects world x to grow, so the scene
    // must have her turned to match.
    MoveGirl(-girlSpeed * engine::Time::deltaTime());
    if (girl->transform().position().x >= girlEndPos.x) {
        moveGirlEnabled = false;
        LoseGame();
    }
}

void BP04Manager::MoveGirlBack() {
    if (!moveGirlEnabled || !girl) return;
    // Update keeps walking her during a hold, so with speed 1 and multiplier 2 she goes back 2 and
    // forward 1, a net 1 unit per second.
    MoveGirl(girlSpeed * girlSendBackMultiplier * engine::Time::deltaTime());
    if (girl->transform().position().x <= girlStartPos.x) girl->transform().SetPosition(girlStartPos);
}

void BP04Manager::LoseGame() {
    // Stops a light still counting down, which would otherwise go on to win after the loss.
    StopAllRoutines();
    SendAll(HitMessages);
}

void BP04Manager::WinGame() {
    StopAllRoutines();
    SendAll(SafeMessages);
}
