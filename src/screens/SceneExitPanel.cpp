/*
 * Asks before leaving a scene, with sound and time stopped while the question is up. Ask shows the
 * panel and freezes the scene, then either Cancel undoes both or Confirm lifts the freeze and goes
 * to the target scene by way of the Loader scene.
 */
#include "screens/SceneExitPanel.h"

#include "screens/KeyboardHooks.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::SceneExitPanel, "Tovra.Framework.SceneExitPanel");

namespace Tovra::Framework {

void SceneExitPanel::Register(engine::TypeBuilder<SceneExitPanel>& t) {
    t.Base<engine::Component>();
    t.Setting("sceneToLoad", &SceneExitPanel::sceneToLoad);
    t.Message("Ask", &SceneExitPanel::Ask);
    t.Message("Confirm", &SceneExitPanel::Confirm);
    t.Message("Cancel", &SceneExitPanel::Cancel);
    t.Message("CueOut", &SceneExitPanel::CueOut);
}

void SceneExitPanel::SetShown(bool shown) {
    engine::SceneObject* panel = gameObject();
    // The box is switched along with the panel, so showing works even if the box was saved
    // inactive.
    if (panel->childCount() > 0) panel->GetChild(0)->SetActive(shown);
    panel->SetActive(shown);
}

void SceneExitPanel::Ask() {
    SetShown(true);
    // A timed game must not be lost, nor a narration run on, behind the question.
    engine::AudioListener::SetPaused(true);
    engine::Time::SetTimeScale(0);
}

void SceneExitPanel::Cancel() {
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetPaused(false);
    SetShown(false);
}

void SceneExitPanel::CueOut() {
    SetShown(false);
}

void SceneExitPanel::Confirm() {
    // Time scale and listener pause are set globally, so they are restored before the load;
    // otherwise the next scene could begin frozen and silent.
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetPaused(false);
    KeyboardHooks::Hide();
    engine::StoredSettings::SetString("SceneToLoad", sceneToLoad);
    engine::SceneManager::LoadScene("Loader");
}

} // namespace Tovra::Framework
