/*
 * Turns button presses into changes of lesson screen. The two jumps write their target into the
 * `next` of the screen being left and then ask that screen to move on, so they are reported and
 * faded like a press on continue. The section jump also notes in the module manager which menu to
 * return to and which screen ends the section, and Screen reads both when it is left. The last
 * handler only sets `next` and leaves the move to something else.
 */
#include "screens/ScreenJumps.h"

#include "screens/ModuleManager.h"
#include "screens/Screen.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::ButtonEffectJumpToScreen, "Tovra.Framework.ButtonEffectJumpToScreen");
TOVRA_REGISTER_TYPE(Tovra::Framework::ButtonEffectJumpToSection, "Tovra.Framework.ButtonEffectJumpToSection");
TOVRA_REGISTER_TYPE(Tovra::Framework::ButtonEffectSetNextScreen, "Tovra.Framework.ButtonEffectSetNextScreen");

namespace Tovra::Framework {

namespace {

bool IsUsable(const engine::SceneObject* obj) {
    // An object without a selectable counts as unusable, so clicks on it are ignored.
    auto* selectable = obj ? obj->GetComponent<engine::Selectable>() : nullptr;
    return selectable && selectable->IsInteractable();
}

// The screen to leave; a button wired to no screen says so instead of doing nothing silently.
Screen* Leaving(const engine::Ref<Screen>& current, const engine::SceneObject* button) {
    Screen* s = current.get();
    if (!s) engine::Log::Error("The jump button '" + button->name + "' has no screen to leave");
    return s;
}

} // namespace

void ButtonEffectJumpToScreen::Register(engine::TypeBuilder<ButtonEffectJumpToScreen>& t) {
    t.Base<engine::Component>();
    t.Setting("current", &ButtonEffectJumpToScreen::current);
    t.Setting("next", &ButtonEffectJumpToScreen::next);
}

void ButtonEffectJumpToScreen::OnPointerClick(engine::PointerEventData&) {
    if (!IsUsable(gameObject())) return;
    Screen* s = Leaving(current, gameObject());
    if (!s) return;
    s->next = next;
    s->ShowNextScreenSet();
}

void ButtonEffectJumpToSection::Register(engine::TypeBuilder<ButtonEffectJumpToSection>& t) {
    t.Base<engine::Component>();
    t.Setting("current", &ButtonEffectJumpToSection::current);
    t.Setting("sectionStart", &ButtonEffectJumpToSection::sectionStart);
    t.Setting("sectionEnd", &ButtonEffectJumpToSection::sectionEnd);
}

void ButtonEffectJumpToSection::Awake() {
    // A menu that wakes is no longer inside a section; with the entry cleared, Exit goes on to
    // `exitTo` or the main menu instead of to this same menu.
    if (ModuleManager* module = ModuleManager::Find()) module->activeMenu = {};
}

void ButtonEffectJumpToSection::OnPointerClick(engine::PointerEventData&) {
    if (!IsUsable(gameObject())) return;
    Screen* s = Leaving(current, gameObject());
    if (!s) return;
    if (ModuleManager* module = ModuleManager::Find()) {
        // Still the menu's own template here, because the section's first screen is made only
        // after the fade. All three values must be set before ShowNextScreenSet, which checks them
        // at once.
        module->activeMenu = Screen::lastInstantiated;
        module->sectionEnd = sectionEnd;
        module->runningSection = true;
    } else {
        engine::Log::Warning("The section button '" + gameObject()->name +
                             "' found no module manager to bring its menu back");
    }
    s->next = sectionStart;
    s->ShowNextScreenSet();
}

void ButtonEffectSetNextScreen::Register(engine::TypeBuilder<ButtonEffectSetNextScreen>& t) {
    t.Base<engine::Component>();
    t.Setting("hudManager", &ButtonEffectSetNextScreen::hudManager);
    t.Setting("nextScreen", &ButtonEffectSetNextScreen::nextScreen);
    t.Setting("next", &ButtonEffectSetNextScreen::next);
}

void ButtonEffectSetNextScreen::OnPointerDown(engine::PointerEventData&) {
    // Pointer down comes before the click, so `next` is in place when a click handler on the same
    // button changes the screen.
    if (Screen* s = hudManager.get()) s->next = next;
}

} // namespace Tovra::Framework
