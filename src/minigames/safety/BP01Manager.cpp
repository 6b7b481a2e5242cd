/*
 * Runs a countdown and then sends one of two message lists. StartTimer arms it, Update burns it
 * down and speeds up the sparks, and BrickHit picks the list by whether the helmet object is
 * active.
 */
#include "minigames/safety/BP01Manager.h"

#include "engine/core/World.h"

TOVRA_REGISTER_TYPE(BP01Manager, "BP01Manager");

void BP01Manager::Register(engine::TypeBuilder<BP01Manager>& t) {
    t.Base<engine::Component>();
    t.Setting("Helmet", &BP01Manager::Helmet);
    t.Setting("SafeMessages", &BP01Manager::SafeMessages);
    t.Setting("HitMessages", &BP01Manager::HitMessages);
    t.Setting("spark", &BP01Manager::spark);
    t.Setting("gameTime", &BP01Manager::gameTime);
    t.Setting("gameTimer", &BP01Manager::gameTimer);
    t.Setting("timerEnabled", &BP01Manager::timerEnabled);
    t.Message("StartTimer", &BP01Manager::StartTimer);
    t.Message("BrickHit", &BP01Manager::BrickHit);
}

void BP01Manager::StartTimer() {
    timerEnabled = true;
    gameTimer = gameTime;
}

// With `gameTime` 5 the sparks' start speed climbs from about 1 to 26 as the timer reaches zero.
void BP01Manager::Update() {
    if (!timerEnabled) return;
    if (auto* w = engine::World::Current()) w->KeepAwake(); // the fuse burns down every frame
    gameTimer -= engine::Time::deltaTime();
    // The fuse sparks faster as the time runs out.
    if (auto* ps = spark.get()) ps->startSpeed = (gameTime - gameTimer) * 5 + 1;
    if (gameTimer <= 0) {
        // Cleared before BrickHit, so a message that calls StartTimer can start a new round
        // without being switched off again.
        timerEnabled = false;
        BrickHit();
    }
}

void BP01Manager::BrickHit() {
    // An unset helmet counts as not worn.
    const bool safe = Helmet && Helmet->activeSelf();
    // A copy: a message may change this very component's lists.
    const std::vector<::Message> list = safe ? SafeMessages : HitMessages;
    for (auto& m : list)
        m.Send();
}
