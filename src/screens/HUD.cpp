/*
 * Makes the HUD's buttons usable or not when content sends it messages, and sets the device
 * orientation when it starts. The handlers share one pattern: change the button's interactable
 * flag, then play the common sound. What a click does is not decided here.
 */
#include "screens/HUD.h"

#include "screens/Screen.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/device/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::HUD, "Tovra.Framework.HUD");

namespace Tovra::Framework {

void HUD::Register(engine::TypeBuilder<HUD>& t) {
    t.Base<engine::Component>();
    t.Setting("exitButton", &HUD::exitButton);
    t.Setting("helpButton", &HUD::helpButton);
    t.Setting("toolboxButton", &HUD::toolboxButton);
    t.Setting("titleBar", &HUD::titleBar);
    t.Setting("titleLabel", &HUD::titleLabel);
    t.Setting("repeatButton", &HUD::repeatButton);
    t.Setting("continueButton", &HUD::continueButton);
    t.Setting("progressIcon", &HUD::progressIcon);
    t.Setting("exitPanel", &HUD::exitPanel);
    t.Setting("enableButtonSFX", &HUD::enableButtonSFX);
    t.Setting("OrientationLandscape", &HUD::OrientationLandscape);
    t.Message("Done", &HUD::Done);
    t.Message("EnableHelp", &HUD::EnableHelp);
    t.Message("DisableHelp", &HUD::DisableHelp);
    t.Message("EnableRepeat", &HUD::EnableRepeat);
    t.Message("ShowHelp", &HUD::ShowHelp);
}

// The world is searched only when no instance is held. The result is null when there is no current
// world or no HUD in it, so callers have to check.
HUD* HUD::Find() {
    if (HUD* held = instance.get()) return held;
    auto* world = engine::World::Current();
    // A HUD hidden from the scene's start never woke up, yet it is the HUD.
    return world ? world->FindObjectOfType<HUD>(true) : nullptr;
}

void HUD::Start() {
    engine::Screen::SetOrientation(OrientationLandscape ? engine::DeviceOrientation::LandscapeLeft
                                                        : engine::DeviceOrientation::Portrait);
}

engine::AudioSource* HUD::Audio() {
    return engine::SilentAudioSource(*gameObject());
}

// Without a clip the HUD stays silent and no audio source is asked for.
void HUD::PlayEnableSound() {
    if (enableButtonSFX) Audio()->PlayOneShot(enableButtonSFX, 0.5f);
}

// A missing button is skipped but the sound still plays, as in the other handlers. Delayed unlocks
// reach this through Invoke, by the name "Done".
void HUD::Done() {
    if (auto* b = continueButton.get()) b->interactable = true;
    PlayEnableSound();
}

// This can also lock the button: with no current screen, or one whose helps are empty, it becomes
// unusable even if it was usable before. The sound plays either way.
void HUD::EnableHelp() {
    Screen* screen = Screen::current();
    if (auto* b = helpButton.get()) b->interactable = screen && !screen->helps.empty();
    PlayEnableSound();
}

void HUD::DisableHelp() {
    if (auto* b = helpButton.get()) b->interactable = false;
    PlayEnableSound();
}

void HUD::EnableRepeat() {
    if (auto* b = repeatButton.get()) b->interactable = true;
    PlayEnableSound();
}

} // namespace Tovra::Framework
