/*
 * Plays a guided tour over a copy of the HUD. Start locks the cues' buttons and launches Tour, a
 * routine that dims the view, presents the cues one after another, clears the dimming and only
 * then arms the continue button. Pressing it runs Continue, which puts the real HUD in place of
 * the copy and brings up the consent object. Continue is also a message, so it does not depend on
 * the tour having finished.
 */
#include "screens/HUDTutorial.h"

#include "cues/AnimManager.h"
#include "screens/HUD.h"
#include "screens/PanelBase.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::HUDTutorial, "Tovra.Framework.HUDTutorial");
TOVRA_REGISTER_TYPE(Tovra::Framework::HUDTutorial::ActivationCue,
                    "Tovra.Framework.HUDTutorial.ActivationCue");

namespace Tovra::Framework {

namespace {

// An empty reference is ignored, so a cue may have a panel or a clip without a button.
void SetUsable(const engine::Ref<engine::Button>& b, bool usable) {
    if (auto* button = b.get()) button->interactable = usable;
}

} // namespace

void HUDTutorial::ActivationCue::Register(engine::TypeBuilder<ActivationCue>& t) {
    t.Setting("button", &ActivationCue::button);
    t.Setting("panel", &ActivationCue::panel);
    t.Setting("audioClip", &ActivationCue::audioClip);
}

void HUDTutorial::Register(engine::TypeBuilder<HUDTutorial>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("activationCues", &HUDTutorial::activationCues);
    t.Setting("dimmer", &HUDTutorial::dimmer);
    t.Setting("fakeHUDRoot", &HUDTutorial::fakeHUDRoot);
    t.Setting("continueButton", &HUDTutorial::continueButton);
    t.Setting("habeasData", &HUDTutorial::habeasData);
    t.Message("Continue", &HUDTutorial::Continue);
}

void HUDTutorial::Start() {
    // All are locked first, so that during the tour only the button being explained is usable.
    for (auto& cue : activationCues)
        SetUsable(cue.button, false);
    StartRoutine(Tour(), "Tour");
}

engine::Routine HUDTutorial::Tour() {
    if (auto* d = dimmer.get()) AnimManager::FadeColorTo(d, engine::Color{0, 0, 0, 0.5f}, kDimSeconds, 0);
    // Waits as long as the fade takes, so the first cue comes up over a fully dimmed view.
    co_await engine::Seconds(kDimSeconds);

    // Goes by index and reads the size again on each pass, since the list may change during a wait
    // and an iterator into it would then dangle.
    for (std::size_t i = 0; i < activationCues.size(); ++i) {
        // Copied: the content may be reloaded under a running tour.
        ActivationCue cue = activationCues[i];
        SetUsable(cue.button, true);
        if (auto* p = cue.panel.get()) p->Show(0);
        co_await engine::Seconds(kBeforeClip);
        // Stays 0 without a clip, leaving only the fixed waits. A 3 second clip keeps the panel up
        // for 0.5 + 3 + 0.5 = 4 seconds, no clip for 1 second.
        double length = 0;
        if (cue.audioClip) {
            engine::AudioSource* source = cachedAudio();
            source->SetClip(cue.audioClip);
            source->Play();
            length = cue.audioClip->length();
        }
        co_await engine::Seconds(length);
        co_await engine::Seconds(kAfterClip);
        if (auto* p = cue.panel.get()) p->Hide();
        SetUsable(cue.button, false);
        // The pause follows the last cue too, so the dimmer starts to clear a second after the
        // last panel is told to hide.
        co_await engine::Seconds(kBetweenCues);
    }

    if (auto* d = dimmer.get()) AnimManager::FadeColorTo(d, engine::Color{0, 0, 0, 0}, kDimSeconds, 0);
    if (auto* b = continueButton.get()) {
        b->interactable = true;
        // Earlier listeners are dropped, so a press runs Continue and nothing left over from
        // before.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(engine::WhileAlive(this, &HUDTutorial::Continue));
    } else {
        engine::Log::Error("The HUD tour '" + gameObject()->name + "' has no continue button to end it");
    }
    // Set with or without a continue button, and without waiting for the dimmer to finish
    // clearing.
    finished_ = true;
}

void HUDTutorial::Continue() {
    if (auto* fake = fakeHUDRoot.get()) fake->SetActive(false);
    // Find also returns a HUD that is switched off, which is what lets a HUD hidden during the
    // tour be switched on here.
    if (HUD* hud = HUD::Find()) hud->gameObject()->SetActive(true);
    engine::SceneObject* consent = habeasData.get();
    // Without a consent object the handover ends with the real HUD.
    if (!consent) return;
    // A panel pops in its own way; any other object is simply switched on.
    if (auto* panel = consent->GetComponent<Quarn::Framework::UI::PanelBase>())
        panel->Show(0);
    else
        consent->SetActive(true);
}

} // namespace Tovra::Framework
