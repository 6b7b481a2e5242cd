#include "minigames/common/MiniGameSplash.h"

#include "cues/BaseCamera.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(MiniGameSplash, "MiniGameSplash");

void MiniGameSplash::Register(engine::TypeBuilder<MiniGameSplash>& t) {
    t.Base<engine::Component>();
    t.Setting("Manager", &MiniGameSplash::Manager);
}

void MiniGameSplash::Start() {
    StartRoutine(Run(), "Run");
}

engine::Routine MiniGameSplash::Run() {
    co_await engine::Seconds(3);
    if (auto* cam = BaseCamera::current.get()) cam->FadeOut(0.25f);
    co_await engine::Seconds(0.5);
    // The routine belongs to the splash, so it ends with the object it hides: finish the hand-over
    // first.
    if (auto* manager = Manager.get()) manager->SetEnabled(true);
    if (auto* cam = BaseCamera::current.get()) cam->FadeIn(0.25f);
    gameObject()->SetActive(false);
}
