/*
 * Shows the won or lost ending of the minigame and offers a replay. Awake hides both panels; later
 * ShowGameOver or ShowGameWon brings one up, and both call ShowRepeat to turn on the repeat button
 * of the shared HUD. The won ending also writes the time into its label, starts the confetti and
 * tells the HUD it is done. Panels, label and HUD are each checked before use, so a missing one
 * only leaves out its own part.
 */
#include "minigames/plaza/HudManagerPlazaTentacion.h"

#include "minigames/plaza/MinigameManager.h"
#include "screens/HUD.h"

#include "engine/core/Messages.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StoredSettings.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <sstream>

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(HudManagerPlazaTentacion,
                    "Quarn.Tovra.Minigames.PlazaTentacion.HudManagerPlazaTentacion");

void HudManagerPlazaTentacion::Register(engine::TypeBuilder<HudManagerPlazaTentacion>& t) {
    t.Base<engine::Component>();
    t.Setting("gameoverPanel", &HudManagerPlazaTentacion::gameoverPanel);
    t.Setting("gameWonPanel", &HudManagerPlazaTentacion::gameWonPanel);
    t.Setting("gameWonText", &HudManagerPlazaTentacion::gameWonText);
    t.Setting("confettiParticles", &HudManagerPlazaTentacion::confettiParticles);
    t.Message("ShowGameOver", &HudManagerPlazaTentacion::ShowGameOver);
    t.Message("ShowGameWon", &HudManagerPlazaTentacion::ShowGameWon);
    t.Message("RestartScene", &HudManagerPlazaTentacion::RestartScene);
}

// The search moves through format and not through out, so inserted digits are not scanned again.
// "Took {0} s" with 12.5 gives "Took 12.5 s"; a format without the placeholder comes back
// unchanged.
std::string HudManagerPlazaTentacion::FormatWonText(const std::string& format, float seconds) {
    std::ostringstream number;
    number.precision(7);
    number << seconds;
    std::string out;
    const std::string placeholder = "{0}";
    std::size_t from = 0;
    for (std::size_t at; (at = format.find(placeholder, from)) != std::string::npos;
         from = at + placeholder.size())
        out += format.substr(from, at - from) + number.str();
    return out + format.substr(from);
}

void HudManagerPlazaTentacion::Awake() {
    if (auto* p = gameoverPanel.get()) p->SetActive(false);
    if (auto* p = gameWonPanel.get()) p->SetActive(false);
}

void HudManagerPlazaTentacion::ShowRepeat() {
    if (auto* hud = ::Tovra::Framework::HUD::Find()) {
        if (auto* repeat = hud->repeatButton.get()) repeat->gameObject()->SetActive(true);
        hud->EnableRepeat();
    }
}

void HudManagerPlazaTentacion::ShowGameOver() {
    if (auto* p = gameoverPanel.get()) p->SetActive(true);
    ShowRepeat();
}

void HudManagerPlazaTentacion::ShowGameWon() {
    if (auto* label = gameWonText.get()) {
        if (!wonFormatKept) {
            wonFormat = label->text;
            wonFormatKept = true;
        }
        // The time shown is accumulatedTime, which grows only while a falling phase counts down;
        // without a manager the label shows 0.
        auto* manager = MinigameManager::HasInstance() ? MinigameManager::Instance() : nullptr;
        label->text = FormatWonText(wonFormat, manager ? manager->accumulatedTime : 0.0f);
    }
    if (auto* p = gameWonPanel.get()) p->SetActive(true);
    for (auto& ref : confettiParticles)
        if (auto* ps = ref.get()) ps->Play();
    ShowRepeat();
    if (auto* hud = ::Tovra::Framework::HUD::Find())
        engine::SendMessage(hud->gameObject(), "Done", engine::Receiver::Optional);
}

void HudManagerPlazaTentacion::RestartScene() {
    // The scene name is stored before the load so that it is in place when Loader starts.
    // MinigameManager::RestartGame stores the active scene's name instead of this fixed one.
    engine::StoredSettings::SetString("SceneToLoad", "MG PlazaDeLaTentacion");
    engine::SceneManager::LoadScene("Loader");
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
