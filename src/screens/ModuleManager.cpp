/*
 * Makes the first screen at start unless the world already holds one, and seeds
 * Screen::lastInstantiated with the same template beforehand.
 */
#include "screens/ModuleManager.h"

#include "screens/Screen.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::ModuleManager, "Tovra.Framework.ModuleManager");

namespace Tovra::Framework {

void ModuleManager::Register(engine::TypeBuilder<ModuleManager>& t) {
    t.Base<engine::Component>();
    t.Setting("fisrtScreen", &ModuleManager::fisrtScreen);
    t.Setting("testScreen", &ModuleManager::testScreen);
    t.Setting("activeMenu", &ModuleManager::activeMenu);
    t.Setting("sectionEnd", &ModuleManager::sectionEnd);
    t.Setting("runningSection", &ModuleManager::runningSection);
}

ModuleManager* ModuleManager::Find() {
    // The held instance answers first. While it is empty the world is searched instead, and the
    // result is null if there is no world or no manager in it.
    if (ModuleManager* held = instance.get()) return held;
    auto* world = engine::World::Current();
    return world ? world->FindObjectOfType<ModuleManager>(true) : nullptr;
}

void ModuleManager::Init() {
    Screen::lastInstantiated = fisrtScreen;
}

void ModuleManager::Start() {
    auto* world = engine::World::Current();
    if (!fisrtScreen || !world || world->FindObjectOfType<Screen>(true)) return;
    Screen::MakeScreenObject(fisrtScreen);
}

} // namespace Tovra::Framework
