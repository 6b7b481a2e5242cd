/*
 * Lets a lesson be left through an "Exit" message sent to an object, so the leaving itself is done
 * by whatever handles that message there. LessonExitPanel sends it to the current screen when the
 * question is confirmed, and ContinueExits sends it to its own object when the HUD's continue
 * button is pressed.
 */
#include "screens/LessonExit.h"

#include "screens/HUD.h"
#include "screens/Screen.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::LessonExitPanel, "Tovra.Framework.LessonExitPanel");
TOVRA_REGISTER_TYPE(Tovra::Framework::ContinueExits, "Tovra.Framework.ContinueExits");

namespace Tovra::Framework {

void LessonExitPanel::Register(engine::TypeBuilder<LessonExitPanel>& t) {
    t.Base<engine::Component>();
    t.Message("Confirm", &LessonExitPanel::Confirm);
    t.Message("Cancel", &LessonExitPanel::Cancel);
    t.Message("CueOut", &LessonExitPanel::CueOut);
}

void LessonExitPanel::Hide() {
    engine::SceneObject* panel = gameObject();
    // The first child is switched off as well, so activating the panel alone will not bring it
    // back.
    if (panel->childCount() > 0) panel->GetChild(0)->SetActive(false);
    panel->SetActive(false);
}

void LessonExitPanel::Confirm() {
    // Time and sound are restored before the screen is looked up, so they run again even when
    // there is none to leave.
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetPaused(false);
    Hide();
    if (Screen* screen = Screen::current())
        engine::SendMessage(screen->gameObject(), "Exit", engine::Receiver::Required);
    else
        engine::Log::Warning("The exit question of '" + gameObject()->name +
                             "' found no lesson screen to leave");
}

void LessonExitPanel::Cancel() {
    engine::Time::SetTimeScale(1);
    if (Screen* screen = Screen::current()) {
        // The screen un-pauses the sound and sends the panel "CueOut", which hides it.
        engine::SendMessage(screen->gameObject(), "HideExitPanel", engine::Receiver::Required);
    } else {
        // No screen will answer here, so the panel restores the sound and hides itself.
        engine::AudioListener::SetPaused(false);
        Hide();
    }
}

void LessonExitPanel::CueOut() {
    Hide();
}

void ContinueExits::Register(engine::TypeBuilder<ContinueExits>& t) {
    t.Base<engine::Component>();
}

void ContinueExits::Start() {
    HUD* hud = HUD::Find();
    engine::Button* cont = hud ? hud->continueButton.get() : nullptr;
    if (!cont) {
        engine::Log::Warning("'" + gameObject()->name + "' found no continue button to end the lesson with");
        return;
    }
    // The screen filled the button on its own first frame, before this one (it comes first on the
    // object); its action is replaced, the scene's own stay.
    cont->onClick.RemoveAllListeners();
    // Bound to the object rather than this component, since the message is addressed to the
    // object; once that is destroyed a press does nothing.
    cont->onClick.AddListener(engine::WhileAlive(gameObject(), [](engine::SceneObject& o) {
        engine::SendMessage(&o, "Exit", engine::Receiver::Required);
    }));
}

} // namespace Tovra::Framework
