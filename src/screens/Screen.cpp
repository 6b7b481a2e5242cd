/*
 * Runs one lesson screen from its first frame to its replacement. Start restores the press counts,
 * claims the HUD's buttons and either goes on or gives way to a fallback screen. Leaving mostly
 * passes through ShowNextScreen, which writes the visit into the lesson topic, fades the camera,
 * makes the next screen from its template and destroys this one. The HUD, camera and module
 * manager are looked up at each use, and where one is absent its step is mostly skipped.
 */
#include "screens/Screen.h"

#include "audio/AudioCueSequence.h"
#include "cues/AnimManager.h"
#include "cues/BaseCamera.h"
#include "localization/Localization.h"
#include "screens/HUD.h"
#include "screens/Help.h"
#include "screens/KeyboardHooks.h"
#include "screens/ModuleManager.h"
#include "userdata/LessonTopic.h"
#include "userdata/UserDataManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

#include <cmath>
#include <stdexcept>

TOVRA_REGISTER_TYPE(Tovra::Framework::Screen, "Tovra.Framework.Screen");

namespace Tovra::Framework {

namespace {

const char* kMainMenuScene = "00 Menu Principal";
// Serves both as the camera's fade length and as the wait before screens are swapped, so the swap
// falls at the end of the fade.
constexpr float kFadeSeconds = 0.25f;

void SetUsable(const engine::Ref<engine::Button>& b, bool usable) {
    if (auto* button = b.get()) button->interactable = usable;
}

// Without a current camera nothing fades, but the routines that call this still wait out
// kFadeSeconds before they go on.
void FadeCamera(bool out) {
    if (auto* cam = BaseCamera::current.get()) {
        if (out)
            cam->FadeOut(kFadeSeconds);
        else
            cam->FadeIn(kFadeSeconds);
    }
}

} // namespace

// The strings are the names that content and by-name calls use: Exit, for one, invokes
// "LoadMainMenu". Renaming a method therefore leaves its string as it is, unless those users
// change too.
void Screen::Register(engine::TypeBuilder<Screen>& t) {
    t.Base<engine::Component>();
    t.Setting("lessonId", &Screen::lessonId);
    t.Setting("lessonTopicId", &Screen::lessonTopicId);
    t.Setting("HUDActive", &Screen::HUDActive);
    t.Setting("titleBarColor", &Screen::titleBarColor);
    t.Setting("screenTitleKey", &Screen::screenTitleKey);
    t.Setting("screenTitleSheet", &Screen::screenTitleSheet);
    t.Setting("next", &Screen::next);
    t.Setting("prev", &Screen::prev);
    t.Setting("helps", &Screen::helps);
    t.Setting("runOnKeyPresence", &Screen::runOnKeyPresence);
    t.Setting("keyPresentFallback", &Screen::keyPresentFallback);
    t.Setting("allowExit", &Screen::allowExit);
    t.Setting("exitInPlace", &Screen::exitInPlace);
    t.Setting("exitTo", &Screen::exitTo);
    t.Message("Done", &Screen::Done);
    t.Message("EnableHUD", &Screen::EnableHUD);
    t.Message("ShowNextScreenSet", &Screen::ShowNextScreenSet);
    t.Message("ShowPrevScreenSet", &Screen::ShowPrevScreenSet);
    t.Message("ShowNextScreenWithOutDestroy", &Screen::ShowNextScreenWithOutDestroy);
    t.Message("RemoveScreen", &Screen::RemoveScreen);
    t.Message("Repeat", &Screen::Repeat);
    t.Message("EnableHelp", &Screen::EnableHelp);
    t.Message("DisableHelp", &Screen::DisableHelp);
    t.Message("ShowHelp", &Screen::ShowHelp);
    t.Message("EnableKeyboardEnter", &Screen::EnableKeyboardEnter);
    t.Message("DisableKeyboardEnter", &Screen::DisableKeyboardEnter);
    t.Message("PopulateHUD", &Screen::PopulateHUD);
    t.Message("LoadMainMenu", &Screen::LoadMainMenu);
    t.Message("Exit", &Screen::Exit);
    t.Message("ShowExitPanel", &Screen::ShowExitPanel);
    t.Message("HideExitPanel", &Screen::HideExitPanel);
    t.Message("IncrementHelpButtonTimesPressed", &Screen::IncrementHelpButtonTimesPressed);
    t.Message("IncrementRepeatButtonTimesPressed", &Screen::IncrementRepeatButtonTimesPressed);
    t.Message("IncrementAudioButtonTimesPressed", &Screen::IncrementAudioButtonTimesPressed);
}

// ---- finding things ----

Screen* Screen::current() {
    auto* world = engine::World::Current();
    return world ? world->FindObjectOfType<Screen>() : nullptr;
}

engine::SceneObject* Screen::SceneCanvas() {
    auto* world = engine::World::Current();
    if (!world) return nullptr;
    engine::SceneObject* found = nullptr;
    world->ForEachObject(
        [&](engine::SceneObject* o) {
            // The walk is not cut short after a match, so this check keeps the first root canvas
            // and ignores later ones.
            if (found) return;
            if (auto* canvas = o->GetComponent<engine::Canvas>(); canvas && canvas->isRootCanvas()) found = o;
        },
        false);
    return found;
}

// A template is either a file, whose root holds the name, or a live object. With neither, or with
// a file whose root has no name, the result is an empty string.
std::string Screen::TemplateName(const engine::TemplateRef& t) {
    if (t.file) {
        const auto* name = t.file->root.Find("name");
        return name ? name->AsString() : std::string();
    }
    if (auto* live = t.live.get()) return live->name;
    return {};
}

engine::SceneObject* Screen::MakeScreenObject(const engine::TemplateRef& t) {
    if (!t) return nullptr;
    engine::SceneObject* canvas = SceneCanvas();
    engine::SceneObject* obj = engine::Instantiate(t, canvas);
    if (!obj) {
        engine::Log::Error("The screen '" + TemplateName(t) + "' could not be made from its template");
        return nullptr;
    }
    // Components find screens by their template's name (RemoveScreen, section ends).
    obj->name = TemplateName(t);
    // Puts the new screen at the back of the canvas, behind the help overlays that Start moves to
    // the end of the sibling order.
    obj->SetAsFirstSibling();
    return obj;
}

// The topic is looked up on the first call and cached. That call also clears processed_at on the
// topic and its lesson, so both count as unprocessed from then on; later calls just return the
// cached topic. Callers check that lessonTopicId is above 0 before they come here.
LessonTopic& Screen::lessonTopic() {
    if (!topic_) {
        topic_ = UserDataManager::GetLessonTopic(lessonId, lessonTopicId);
        topic_->processed_at.clear();
        try {
            UserDataManager::GetLesson(lessonId).processed_at.clear();
        } catch (const std::out_of_range&) {
            // GetLessonTopic makes the lesson; a user swapped in between may not have it.
        }
    }
    return *topic_;
}

// Covers both ends: with two overlays only 0 and 1 pass, and with none nothing does.
bool Screen::IsHelpIndex(int index) const {
    return index >= 0 && index < static_cast<int>(helps.size());
}

// ---- lifecycle ----

void Screen::Awake() {
    // Help and the exit question pause the listener for the whole app, so a new screen lifts any
    // pause left from the one before.
    engine::AudioListener::SetPaused(false);
}

void Screen::Start() {
    beginDate = DateTime::Now();
    beginRealTime_ = engine::Time::unscaledTime();
    if (lessonTopicId > 0) {
        LessonTopic& topic = lessonTopic();
        // The counts go on from the stored values instead of starting at 0: with 3 help presses
        // stored, the next press makes 4, and the report writes back 4.
        helpButtonTimesPressed = topic.GetIntForKey("help_button", 0);
        repeatButtonTimesPressed = topic.GetIntForKey("repeat_button", 0);
        audioButtonTimesPressed = topic.GetIntForKey("audio_button", 0);
    }
    PopulateHUD();
    if (HUD* hud = HUD::Find()) hud->gameObject()->SetActive(HUDActive);

    if (!runOnKeyPresence.empty() && !UserDataManager::ContainsKey(runOnKeyPresence)) {
        if (keyPresentFallback)
            InstantiateScreen(keyPresentFallback);
        else
            engine::Log::Error("Screen '" + gameObject()->name + "' needs the key '" + runOnKeyPresence +
                               "' and has no fallback screen");
        // The fallback is made before this screen goes. DestroyScreen removes the object at once,
        // so Start has to return without touching a member again.
        DestroyScreen(this);
        return;
    }

    // Overlays leave the screen for the canvas's top, so they draw above every screen and the HUD.
    if (engine::SceneObject* canvas = SceneCanvas()) {
        for (auto& h : helps) {
            if (Help* help = h.get()) {
                help->gameObject()->SetParent(canvas, false);
                // Each overlay in turn goes to the end, so the last one in `helps` ends up
                // topmost.
                help->gameObject()->SetAsLastSibling();
            }
        }
    }
}

void Screen::OnDisable() {
    // Deactivating stops the change routine; the screen may then be left again.
    changing_ = false;
}

// The overlays were moved out to the canvas in Start and would outlive the screen if they were not
// destroyed here. At quit the world is going away anyway, so they are left alone.
void Screen::OnDestroy() {
    auto* world = engine::World::Current();
    if (!world || world->isQuitting()) return;
    for (auto& h : helps)
        if (Help* help = h.get()) engine::Destroy(help->gameObject());
}

// ---- the HUD ----

void Screen::PopulateHUD() {
    HUD* hud = HUD::Find();
    if (!hud) {
        engine::Log::Warning("Screen '" + gameObject()->name + "' found no HUD to fill");
        return;
    }
    // The buttons outlive screens: their actions reach this one only while it lives.

    if (auto* exit = hud->exitButton.get()) {
        // The previous owner's actions go first; without this, one press would also run whatever
        // an earlier screen or page had attached.
        exit->onClick.RemoveAllListeners();
        if (exitInPlace)
            exit->onClick.AddListener(engine::WhileAlive(this, &Screen::ShowExitPanel));
        else
            exit->onClick.AddListener(engine::WhileAlive(this, &Screen::Exit));
        exit->interactable = allowExit;
    }

    if (auto* help = hud->helpButton.get()) {
        help->onClick.RemoveAllListeners();
        help->onClick.AddListener(engine::WhileAlive(this, &Screen::IncrementHelpButtonTimesPressed));
        if (!helps.empty()) {
            help->onClick.AddListener(engine::WhileAlive(this, &Screen::ShowHelp));
            // Every overlay reports its end to this screen, whichever of them is the current one,
            // so OnHelpStopped can lift the pause that ShowHelp set.
            for (auto& h : helps)
                if (Help* overlay = h.get())
                    overlay->stopDelegate = engine::WhileAlive(this, &Screen::OnHelpStopped);
        }
        // Help and continue both start out unusable on each fill, so a button enabled for the last
        // screen does not stay enabled for this one.
        help->interactable = false;
    }

    if (auto* bar = hud->titleBar.get()) bar->color = titleBarColor;
    // With no key the title is not touched, so the HUD goes on showing the previous one.
    if (!screenTitleKey.empty())
        hud->SetTitle(Quarn::Framework::Localization::Localization::GetLocalizedString(screenTitleKey,
                                                                                       screenTitleSheet));

    if (auto* cont = hud->continueButton.get()) {
        cont->onClick.RemoveAllListeners();
        // `next` is read at the press: content may change it meanwhile.
        cont->onClick.AddListener(engine::WhileAlive(this, [](Screen& s) { s.ShowNextScreen(s.next); }));
        cont->interactable = false;
    }

    if (auto* repeat = hud->repeatButton.get()) {
        repeat->onClick.RemoveAllListeners();
        // Counted ahead of the repeat itself, because Repeat reports through ShowNextScreen, and
        // this press should be in the counts written there.
        repeat->onClick.AddListener(engine::WhileAlive(this, &Screen::IncrementRepeatButtonTimesPressed));
        repeat->onClick.AddListener(engine::WhileAlive(this, &Screen::Repeat));
    }

    if (auto* toolbox = hud->toolboxButton.get()) toolbox->gameObject()->SetActive(false);
}

void Screen::Done() {
    if (HUD* hud = HUD::Find()) hud->Done();
}

void Screen::EnableHUD() {
    if (HUD* hud = HUD::Find()) hud->gameObject()->SetActive(true);
}

void Screen::EnableHelp() {
    // Steps to the next overlay and stays on the last: with three, the index goes from 0 to 1 to 2
    // and no further. The size is cast to int before the subtraction, so an empty list gives -1
    // and not a huge unsigned number.
    if (currentHelpIndex < static_cast<int>(helps.size()) - 1) ++currentHelpIndex;
    if (HUD* hud = HUD::Find()) hud->EnableHelp();
}

void Screen::DisableHelp() {
    if (HUD* hud = HUD::Find()) hud->DisableHelp();
}

void Screen::ShowHelp() {
    HUD* hud = HUD::Find();
    if (hud) SetUsable(hud->helpButton, false);
    if (!IsHelpIndex(currentHelpIndex)) return;
    Help* help = helps[static_cast<std::size_t>(currentHelpIndex)].get();
    if (!help) return;
    engine::AudioListener::SetPaused(true);
    engine::Time::SetTimeScale(0);
    help->gameObject()->SetActive(true);
    // Ends a help sequence still running from an earlier showing before a new one begins, so two
    // never run side by side.
    help->StopAllRoutines();
    help->PlayAduio();
    help->StartHelpSequence();
}

// Undoes ShowHelp step by step: sound, time, the overlay's audio, then the button. It acts on the
// current index, so that should still be the overlay that was opened.
void Screen::OnHelpStopped() {
    engine::AudioListener::SetPaused(false);
    engine::Time::SetTimeScale(1);
    if (IsHelpIndex(currentHelpIndex))
        if (Help* help = helps[static_cast<std::size_t>(currentHelpIndex)].get()) help->StopAudio();
    if (HUD* hud = HUD::Find()) SetUsable(hud->helpButton, true);
}

void Screen::EnableKeyboardEnter() {
    KeyboardHooks::EnableEnter();
}

void Screen::DisableKeyboardEnter() {
    KeyboardHooks::DisableEnter();
}

// ---- leaving ----

void Screen::ReportAnalyticsAndProgress() {
    engine::Log::Info("Aqui entro al Reporte");
    if (lessonTopicId <= 0) return;
    if (!WasStarted()) {
        // Left before its first frame: it was shown for no time at all.
        beginDate = DateTime::Now();
        beginRealTime_ = engine::Time::unscaledTime();
    }
    // The play time is the app's own real time on this screen (what a headless run lives by as
    // well); the end date follows from it, so dates and play time always agree.
    const double elapsed = std::max(0.0, engine::Time::unscaledTime() - beginRealTime_);
    // For example, 12.5 s is stored as 12, 13.5 s as 14 and 12.6 s as 13.
    const auto seconds = static_cast<std::int64_t>(std::nearbyint(elapsed)); // halves to even
    endDate = beginDate.AddSeconds(seconds);
    LessonTopic& topic = lessonTopic();
    topic.begin_date = DateTimeUtils::DateTimeToPHPString(beginDate);
    topic.end_date = DateTimeUtils::DateTimeToPHPString(endDate);
    topic.play_time = static_cast<int>(seconds);
    topic.SetValueForKey("help_button", std::to_string(helpButtonTimesPressed));
    topic.SetValueForKey("repeat_button", std::to_string(repeatButtonTimesPressed));
    topic.SetValueForKey("audio_button", std::to_string(audioButtonTimesPressed));
    engine::Log::Info("Aqui termino Reporte");
}

void Screen::ShowNextScreenSet() {
    ShowNextScreen(next);
}

void Screen::ShowPrevScreenSet() {
    ShowPrevScreen(prev);
}

void Screen::ShowPrevScreen(engine::TemplateRef n) {
    ShowNextScreen(std::move(n));
}

// Goes to the template that InstantiateScreen last recorded; if that is empty, ShowNextScreen
// loads the main menu instead.
void Screen::Repeat() {
    ShowNextScreen(lastInstantiated);
}

void Screen::ShowNextScreen(engine::TemplateRef n) {
    // A second press during the fade would make a second screen over the first.
    if (changing_) return;
    ReportAnalyticsAndProgress();
    KeyboardHooks::Hide();
    // An empty template means there is nowhere further to go, so the main menu loads at once, with
    // no camera fade.
    if (!n) {
        LoadMainMenu();
        return;
    }
    ModuleManager* module = ModuleManager::Find();
    // While a section is running, reaching its end screen leads back to the module menu instead.
    // The two templates are compared by name, so a file and a live object of the same name count
    // as the same screen.
    if (module && module->runningSection && module->sectionEnd &&
        TemplateName(module->sectionEnd) == TemplateName(n)) {
        module->runningSection = false;
        n = module->activeMenu;
    }
    // Set before the routine starts, so a press during the fade finds it already true. OnDisable
    // clears it, as does the routine when it has no screen to make.
    changing_ = true;
    StartRoutine(ChangeScreen(std::move(n)), "ChangeScreen");
}

engine::Routine Screen::ChangeScreen(engine::TemplateRef n) {
    FadeCamera(true);
    co_await engine::Seconds(kFadeSeconds);
    if (n) {
        // The new screen is made before the old one is destroyed, while the camera is faded out,
        // and `n` is the routine's own copy of the template.
        InstantiateScreen(n);
        DestroyScreen(this);
        // This routine ends with its screen; the fade belongs to the camera.
        FadeCamera(false);
    } else {
        // Reached when the section end was swapped for a menu that is not set. The flag has to be
        // cleared first, or the ShowNextScreen call inside Exit would return without doing
        // anything.
        changing_ = false;
        Exit();
    }
}

void Screen::ShowNextScreenWithOutDestroy() {
    ShowSpecificScreenWithOutDestroy(next);
}

// Puts the new screen over this one and keeps both alive. It neither reports nor sets changing_;
// RemoveScreen is the counterpart that later takes this screen away.
void Screen::ShowSpecificScreenWithOutDestroy(engine::TemplateRef n) {
    StartRoutine(ShowWithOutDestroy(std::move(n)), "ShowWithOutDestroy");
}

engine::Routine Screen::ShowWithOutDestroy(engine::TemplateRef n) {
    FadeCamera(true);
    co_await engine::Seconds(kFadeSeconds);
    if (n) {
        InstantiateScreen(n);
        FadeCamera(false);
    }
    // InstantiateScreen has just put the new screen first. Moving this one ahead of it afterwards
    // leaves the old screen behind the new one.
    gameObject()->SetAsFirstSibling();
}

// Removes this screen from under the one made from `next`, and first lets that screen's audio cue
// sequence move on. The other screen is found by its template's name, which MakeScreenObject gave
// it; this screen's own object is passed over in case it has the same name.
void Screen::RemoveScreen() {
    if (next) {
        const std::string name = TemplateName(next);
        engine::SceneObject* made = nullptr;
        if (auto* world = engine::World::Current())
            world->ForEachObject(
                [&](engine::SceneObject* o) {
                    if (!made && o != gameObject() && o->name == name) made = o;
                },
                false);
        if (made)
            if (auto* sequence = made->GetComponent<AudioCueSequence>()) sequence->Advance();
    }
    DestroyScreen(this);
}

void Screen::InstantiateScreen(engine::TemplateRef t) {
    // Recorded before the object is made, so Repeat has the template even when making it fails.
    lastInstantiated = t;
    MakeScreenObject(t);
}

void Screen::DestroyScreen(Screen* s) {
    AnimManager::StopAll();
    // Accepts null and an already destroyed screen. The object is gone when this returns, so a
    // caller that passes `this` must not use its members afterwards.
    if (s && s->IsAlive()) engine::DestroyImmediate(s->gameObject());
}

void Screen::Exit() {
    engine::Log::Info("Exit");
    ReportAnalyticsAndProgress();
    // Saved after the report, so the file holds this visit's times and counts.
    UserDataManager::SaveUserData();
    auto* world = engine::World::Current();
    if (world && world->ActiveScene().name == kMainMenuScene) {
        world->Quit();
        return;
    }
    // Outside the main menu the first target that is set wins: the module's active menu, then
    // exitTo, then the main menu scene after a short delay.
    ModuleManager* module = ModuleManager::Find();
    if (module && module->activeMenu)
        ShowNextScreen(module->activeMenu);
    else if (exitTo)
        ShowNextScreen(exitTo);
    else
        Invoke("LoadMainMenu", kFadeSeconds);
}

void Screen::LoadMainMenu() {
    KeyboardHooks::Hide();
    // The target is stored before the Loader scene is opened, the same way SceneExitPanel::Confirm
    // passes on its scene.
    engine::StoredSettings::SetString("SceneToLoad", kMainMenuScene);
    engine::SceneManager::LoadScene("Loader");
}

void Screen::ShowExitPanel() {
    if (HUD* hud = HUD::Find())
        if (auto* panel = hud->exitPanel.get()) {
            panel->gameObject()->SetActive(true);
            // The box inside is switched on as well, because SceneExitPanel switches off both the
            // box and the panel when it hides.
            if (panel->gameObject()->childCount() > 0) panel->gameObject()->GetChild(0)->SetActive(true);
        }
    engine::AudioListener::SetPaused(true);
    engine::Time::SetTimeScale(0);
}

void Screen::HideExitPanel() {
    HUD* hud = HUD::Find();
    // The panel does its own hiding: SceneExitPanel registers "CueOut" for this.
    if (auto* panel = hud ? hud->exitPanel.get() : nullptr)
        engine::BroadcastMessage(panel->gameObject(), "CueOut", engine::Receiver::Required);
    else
        engine::Log::Error("Screen '" + gameObject()->name + "' has no exit panel to hide");
    engine::AudioListener::SetPaused(false);
}

} // namespace Tovra::Framework
