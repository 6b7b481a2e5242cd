/*
 * Runs lesson screens against a scene with a HUD, a fading camera and a module manager, all built
 * from JSON text and a temporary content folder. Load brings up the scene and its first screen;
 * tests then press HUD buttons or send the messages content would send, step past the fade, and
 * check which screen is current. Leaving a screen writes its times and press counts into the user
 * data of its lesson topic, which a later visit reads back. User data, hooks, stored settings and
 * the time scale are global, so the order of setup and calls matters.
 */
#include "screens/Screen.h"
#include "screens/HUD.h"
#include "screens/Help.h"
#include "screens/KeyboardHooks.h"
#include "screens/ModuleManager.h"

#include "backend/BusyIndicator.h"
#include "cues/BaseCamera.h"
#include "userdata/LessonTopic.h"
#include "userdata/UserData.h"
#include "userdata/UserDataHooks.h"
#include "userdata/UserDataManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Messages.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Tovra::Framework::HUD;
using Tovra::Framework::KeyboardHooks;
using Tovra::Framework::ModuleManager;
using Tovra::Framework::Screen;

namespace {

// A screen template: name, the Screen's settings, and extra children.
std::string ScreenFile(const std::string& name, const std::string& settings, const std::string& children = "",
                       const std::string& components = "") {
    // The pieces are pasted in as raw JSON: settings are the members of an object without its
    // braces, children the items of an array without brackets, and components must start with a
    // comma because it follows the Screen entry.
    return R"({"name": ")" + name +
           R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Tovra.Framework.Screen", "settings": {)" +
           settings + "}}" + components + R"(], "children": [)" + children + "]}";
}

std::string HelpChild(const std::string& name) {
    // The id repeats the name so that the helps setting of a screen can refer to the child by it.
    return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "rect": {},
      "components": [{"type": "engine.ui.CanvasGroup"}, {"type": "Help"}]})";
}

// A content folder of its own: the screens of one small lesson and the HUD's sound.
std::string MakeContent() {
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("tovra-screens-" + std::to_string(::getpid()));
    fs::create_directories(root / "templates");
    fs::create_directories(root / "audio");
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "content/audio/sfx/click.wav", root / "audio/click.wav",
                  fs::copy_options::overwrite_existing);
    auto write = [&](const char* file, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed when the statement ends,
        // before anything loads it.
        std::ofstream(root / "templates" / file) << text;
    };
    write("A.json", ScreenFile("A", R"("lessonId": 1, "lessonTopicId": 5, "titleBarColor": [1, 0, 0, 1],
                                       "next": {"template": "templates/B.json"})"));
    // The first clip does not advance by itself, and the second activates Marker as it starts.
    // Marker becoming active is therefore the sign that the narration has moved on.
    write("B.json",
          ScreenFile("B", R"("lessonId": 1, "lessonTopicId": 6, "prev": {"template": "templates/A.json"})",
                     R"({"id": "marker", "name": "Marker"})",
                     R"(, {"type": "AudioCueSequence", "settings": {"audioClips": [
                                     {"autoAdvance": false},
                                     {"playbackStartMessages": [{"target": {"object": "marker"}, "activation": "Activate"}]}
                                   ]}})"));
    write("Helps.json", ScreenFile("Helps", R"("helps": [{"object": "h0", "component": "Help"},
                                                          {"object": "h1", "component": "Help"},
                                                          {"object": "h2", "component": "Help"}])",
                                   HelpChild("h0") + "," + HelpChild("h1") + "," + HelpChild("h2")));
    // Shown only when the user data holds the key; without it the fallback template takes its
    // place.
    write("Keyed.json", ScreenFile("Keyed", R"("runOnKeyPresence": "Usuario.Foto",
                                               "keyPresentFallback": {"template": "templates/Fallback.json"})"));
    write("Fallback.json", ScreenFile("Fallback", ""));
    write("Menu.json", ScreenFile("Menu", ""));
    return root.string();
}

// The lesson scene: a canvas with the HUD and the camera with its fade, and a module manager whose
// first screen is given.
std::string LessonScene(const std::string& first, const std::string& moduleSettings = "") {
    auto button = [](const char* id) {
        return std::string(R"({"id": ")") + id + R"(", "name": ")" + id +
               R"(", "rect": {"sizeDelta": [80, 80]},
          "components": [{"type": "engine.ui.Image"}, {"type": "engine.ui.Button"}]})";
    };
    // HUD settings name their buttons by id, so the ids made by the button helper must match the
    // references here. moduleSettings is pasted right after the first screen's entry and must
    // begin with a comma unless it is empty. FadeAtStart is off so that fade checks see only the
    // fades caused by changing screens.
    return R"({"objects": [
      {"name": "Camera", "components": [{"type": "engine.render.Camera"}, {"type": "BaseCamera", "settings": {"FadeAtStart": false}}]},
      {"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}], "children": [
        {"name": "HUD", "rect": {}, "components": [{"type": "Tovra.Framework.HUD", "settings": {
            "exitButton": {"object": "exit"}, "helpButton": {"object": "help"},
            "toolboxButton": {"object": "toolbox"}, "titleBar": {"object": "bar"},
            "repeatButton": {"object": "repeat"}, "continueButton": {"object": "continue"},
            "progressIcon": {"object": "progress"}, "exitPanel": {"object": "panel"},
            "enableButtonSFX": {"asset": "audio/click.wav"}}}],
         "children": [)" +
           button("exit") + "," + button("help") + "," + button("toolbox") + "," + button("repeat") + "," +
           button("continue") + R"(,
           {"id": "bar", "name": "bar", "rect": {}, "components": [{"type": "engine.ui.Image"}]},
           {"id": "progress", "name": "progress", "active": false},
           {"id": "panel", "name": "panel", "active": false, "components": [{"type": "engine.ui.Button"}],
            "children": [{"name": "Box", "active": false}]}
         ]}
      ]},
      {"name": "Module", "components": [{"type": "Tovra.Framework.ModuleManager", "settings": {
          "fisrtScreen": {"template": "templates/)" +
           first + R"(.json"})" + moduleSettings + R"(}}]}
    ]})";
}

struct ScreenTest : ::testing::Test {
    // Declared before the harness, which takes it as an argument: members are initialised in the
    // order of declaration.
    std::string root = MakeContent();
    engine::testing::Harness h{{root}};
    std::vector<UserData> saved;

    ~ScreenTest() override {
        std::error_code ec;
        // The overload with an error code reports a failed removal instead of throwing out of a
        // destructor, which would end the test program.
        fs::remove_all(root, ec);
    }

    void SetUp() override {
        // Fresh user data for each test, because topics and keys written by an earlier one would
        // change the counters and the fallbacks.
        UserDataManager::SetTempUserData(TempUserData{});
        // Records each save the code asks for, so a test can tell a real save from a change made
        // only in memory.
        UserDataHooks::saveUserData = [this](const UserData& u) { saved.push_back(u); };
    }
    void TearDown() override { engine::Time::SetTimeScale(1); }

    void Load(const std::string& first, const std::string& moduleSettings = "",
              const std::string& scene = "Lesson") {
        // A failed assertion leaves only Load, not the test that called it.
        ASSERT_TRUE(h.LoadSceneText(LessonScene(first, moduleSettings), scene));
        h.StepFrames(2);
    }
    // Needs a loaded scene: the result of Find is dereferenced without a check.
    HUD& Hud() { return *HUD::Find(); }
    engine::Button& Continue() { return *Hud().continueButton; }
    // Null when there is no current screen or when it has another name, so one call checks both
    // which screen is current and that it exists.
    Screen* Named(const std::string& name) {
        auto* s = Screen::current();
        return s && s->gameObject()->name == name ? s : nullptr;
    }
    // Presses continue and lets the fade-out pass; the new screen has had its first frame.
    void Leave(engine::Button& b) {
        b.Press();
        h.StepSeconds(0.3);
    }
    LessonTopic& Topic(int id) { return *UserDataManager::GetLessonTopic(1, id); }
};

TEST_F(ScreenTest, TheFirstScreenIsMadeAndContinueLeadsToTheNextOnceDoneArrives) {
    Load("A");
    Screen* a = Named("A");
    ASSERT_NE(a, nullptr);
    engine::SceneObject* canvas = h.Find("Canvas");
    EXPECT_EQ(canvas->GetChild(0), a->gameObject()) << "drawn behind the HUD";
    EXPECT_EQ(Screen::TemplateName(Screen::lastInstantiated), "A");
    // The red of A's titleBarColor setting has reached the HUD's bar.
    EXPECT_EQ(Hud().titleBar->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(Hud().toolboxButton->gameObject()->activeSelf());

    // Locked until "Done": a press does nothing.
    EXPECT_FALSE(Continue().interactable);
    Continue().Press();
    h.StepSeconds(0.5);
    ASSERT_EQ(Named("A"), a);

    engine::SendMessage(a->gameObject(), "Done");
    EXPECT_TRUE(Continue().interactable);
    auto* audio = Hud().GetComponent<engine::AudioSource>();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->voice().oneShotCount(), 1u);
    // No frame has passed since the first sound, so both one-shots are still counted.
    engine::SendMessage(a->gameObject(), "Done"); // the sound again, though already usable
    EXPECT_EQ(audio->voice().oneShotCount(), 2u);

    auto* camera = BaseCamera::current.get();
    Continue().Press();
    // The change of screen falls between 0.2 s and 0.3 s after the press: at 0.2 s the picture is
    // more than half faded and A is still there, at 0.3 s B has replaced it. This is why Leave
    // steps 0.3 s.
    h.StepSeconds(0.2);
    EXPECT_GT(camera->GetFade(), 0.5f);
    EXPECT_EQ(Named("A"), a) << "the old screen stays through the fade-out";
    h.StepSeconds(0.1);
    Screen* b = Named("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(h.Find("Canvas/A"), nullptr);
    EXPECT_EQ(Screen::TemplateName(Screen::lastInstantiated), "B");
    EXPECT_FALSE(Continue().interactable) << "the new screen locks continue again";
    h.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(camera->GetFade(), 0.0f);
}

TEST_F(ScreenTest, LeavingReportsTimesAndCountersIntoTheTopicAndAReturnGoesOnCounting) {
    Load("A");
    Screen* a = Named("A");
    // A has no helps, so its help button is locked; it is unlocked by hand because a locked button
    // would ignore the press. The press is counted even though there is no help to show.
    Hud().helpButton->interactable = true;
    Hud().helpButton->Press();
    engine::SendMessage(a->gameObject(), "IncrementAudioButtonTimesPressed");
    // Load has already stepped two frames, so this brings the visit to 3 s in total.
    h.StepSeconds(3.0 - 2 * h.step());
    a->Done();
    Leave(Continue());

    LessonTopic& topic = Topic(5);
    EXPECT_EQ(topic.play_time, 3);
    auto begin = DateTimeUtils::TryParse(topic.begin_date);
    auto end = DateTimeUtils::TryParse(topic.end_date);
    ASSERT_TRUE(begin && end);
    EXPECT_EQ(end->TotalSeconds() - begin->TotalSeconds(), 3);
    EXPECT_EQ(topic.extra_info,
              R"({"keys":["help_button","repeat_button","audio_button"],"values":["1","0","1"]})");
    EXPECT_TRUE(saved.empty()) << "continue changes the data in memory only";

    // Back to A for 2 s with one more help press.
    Named("B")->ShowPrevScreenSet();
    h.StepSeconds(0.3);
    a = Named("A");
    ASSERT_NE(a, nullptr);
    // The new copy of A starts from the count stored in the topic, not from 0.
    EXPECT_EQ(a->helpButtonTimesPressed, 1);
    Hud().helpButton->interactable = true;
    Hud().helpButton->Press();
    h.StepSeconds(2.0);
    // No frame is stepped before the checks, so the call itself writes the report. The time is
    // that of the latest visit, 2 and not 3 + 2 = 5, while the counters add up: help 1 + 1 = 2,
    // and audio stays at 1.
    a->ShowNextScreenSet();
    EXPECT_EQ(topic.play_time, 2);
    EXPECT_EQ(topic.GetStringForkey("help_button", ""), "2");
    EXPECT_EQ(topic.GetStringForkey("audio_button", ""), "1");
}

TEST_F(ScreenTest, RepeatCountsThePressReportsAndRemakesTheSameScreen) {
    Load("A");
    // Kept for its address only, to tell the remade A from the old one of the same name.
    engine::SceneObject* first = Named("A")->gameObject();
    Hud().repeatButton->Press();
    h.StepSeconds(0.3);
    Screen* again = Named("A");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->gameObject(), first);
    EXPECT_EQ(Topic(5).GetStringForkey("repeat_button", ""), "1");
    EXPECT_EQ(again->repeatButtonTimesPressed, 1);
}

TEST_F(ScreenTest, AMissingKeyReplacesTheScreenByItsFallback) {
    // The pass without the key has to come first: both passes share the same user data, and the
    // key set in the second one stays there.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present) UserDataManager::SetValueForKey("Usuario.Foto", "x");
        Load("Keyed");
        EXPECT_NE(Named(present ? "Keyed" : "Fallback"), nullptr);
        EXPECT_EQ(h.Find(present ? "Canvas/Fallback" : "Canvas/Keyed"), nullptr);
    }
}

TEST_F(ScreenTest, HelpsMoveAboveEverythingStepUpToTheLastAndFreezeTimeWhileShown) {
    Load("Helps");
    Screen* s = Named("Helps");
    ASSERT_EQ(s->helps.size(), 3u);
    engine::SceneObject* canvas = h.Find("Canvas");
    // The overlays have left the screen for the canvas, and the last child is drawn on top, so the
    // last help lies above the HUD too.
    EXPECT_EQ(s->helps[2]->gameObject()->parent(), canvas);
    EXPECT_EQ(canvas->GetChild(canvas->childCount() - 1), s->helps[2]->gameObject());

    EXPECT_FALSE(Hud().helpButton->interactable);
    s->ShowHelp(); // no help enabled yet: only locks the button
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // Five messages for three helps: the index climbs to 2, the last one, and the remaining
    // messages leave it there.
    for (int i = 0; i < 5; ++i)
        engine::SendMessage(s->gameObject(), "EnableHelp");
    EXPECT_EQ(s->currentHelpIndex, 2);
    EXPECT_TRUE(Hud().helpButton->interactable);

    Hud().helpButton->Press();
    EXPECT_EQ(s->helpButtonTimesPressed, 1) << "counted before the help shows";
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(Hud().helpButton->interactable);
    // Calling the delegate by hand stands in for the help ending on its own; it must give back
    // both the time scale and the button.
    ASSERT_TRUE(s->helps[2]->stopDelegate);
    s->helps[2]->stopDelegate();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(Hud().helpButton->interactable);

    // The overlays no longer live under the screen, and go with it.
    engine::Ref<engine::SceneObject> overlay(s->helps[0]->gameObject());
    engine::DestroyImmediate(s->gameObject());
    h.StepFrames(1);
    EXPECT_FALSE(overlay);
}

TEST_F(ScreenTest, ExitInTheMainMenuSceneSavesAndQuits) {
    // In the main menu scene: save and quit.
    Load("A", "", "00 Menu Principal");
    // The scene name given to Load makes this exit a quit. Saving and the quit request happen
    // within the press, with no fade to wait for.
    Hud().exitButton->Press();
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_TRUE(h.world().quitRequested());
    EXPECT_TRUE(h.LogContains("Exit"));
    EXPECT_TRUE(h.LogContains("Aqui termino Reporte"));
}

TEST_F(ScreenTest, ExitElsewhereGoesToTheActiveMenuOrExitToOrTheLoader) {
    Load("A", R"(, "activeMenu": {"template": "templates/Menu.json"})");
    Hud().exitButton->Press();
    // The save is made by the press itself, before the fade and the change of screen.
    EXPECT_EQ(saved.size(), 1u);
    h.StepSeconds(0.3);
    EXPECT_NE(Named("Menu"), nullptr);

    // With the active menu cleared, the exitTo of the current screen decides where the exit leads.
    ModuleManager::Find()->activeMenu = {};
    Named("Menu")->exitTo = engine::TemplateRef{engine::Resources::LoadTemplate("templates/B.json"), {}};
    Hud().exitButton->Press();
    h.StepSeconds(0.3);
    EXPECT_NE(Named("B"), nullptr);
    EXPECT_EQ(saved.size(), 2u);

    // No menu and no exit screen: the main menu through the loader, a quarter second later.
    int hidden = 0;
    // Set just before the last exit, so the count of 1 belongs to that exit alone.
    KeyboardHooks::hide = [&] { ++hidden; };
    Hud().exitButton->Press();
    // The press does not store the scene name yet; it is there only after the delay.
    EXPECT_EQ(engine::StoredSettings::GetString("SceneToLoad"), "");
    h.StepSeconds(0.3);
    EXPECT_EQ(engine::StoredSettings::GetString("SceneToLoad"), "00 Menu Principal");
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(h.world().quitRequested());
}

TEST_F(ScreenTest, ReachingTheSectionsEndReturnsToTheMenuAndEndsTheSection) {
    // A's next screen is also the section's end, so while the section runs, continue leads to the
    // menu instead of B and clears runningSection.
    Load(
        "A",
        R"(, "activeMenu": {"template": "templates/Menu.json"}, "sectionEnd": {"template": "templates/B.json"},
                 "runningSection": true)");
    Named("A")->Done();
    Leave(Continue());
    EXPECT_NE(Named("Menu"), nullptr);
    EXPECT_EQ(h.Find("Canvas/B"), nullptr);
    EXPECT_FALSE(ModuleManager::Find()->runningSection);
}

TEST_F(ScreenTest, WithOutDestroyKeepsTheOldScreenBehindUntilRemoveScreenAdvancesTheNew) {
    Load("A");
    Screen* a = Named("A");
    engine::SendMessage(a->gameObject(), "ShowNextScreenWithOutDestroy");
    h.StepSeconds(0.3);
    engine::SceneObject* canvas = h.Find("Canvas");
    ASSERT_NE(h.Find("Canvas/B"), nullptr);
    // Both screens are alive, the old one at index 0 and the new one above it at index 1.
    EXPECT_EQ(canvas->GetChild(0), a->gameObject());
    EXPECT_EQ(canvas->GetChild(1), h.Find("Canvas/B"));
    h.StepFrames(2);
    EXPECT_FALSE(h.Find("Canvas/B/Marker")->activeSelf()) << "the narration holds at its first clip";

    // Sent to the old screen, which goes away and moves B's narration from the held first clip to
    // the second.
    engine::SendMessage(a->gameObject(), "RemoveScreen");
    h.StepFrames(2);
    EXPECT_EQ(h.Find("Canvas/A"), nullptr);
    EXPECT_TRUE(h.Find("Canvas/B/Marker")->activeSelf());
}

TEST_F(ScreenTest, AScreenAlreadyInTheSceneIsKeptAndNoFirstScreenIsMade) {
    std::string scene = LessonScene("B");
    const std::string canvasChildren = R"("children": [)";
    // The first children array in the text is the canvas's, so the authored screen lands in front
    // of the HUD entry; the trailing comma separates the two.
    scene.insert(scene.find(canvasChildren) + canvasChildren.size(),
                 R"({"name": "Authored", "rect": {}, "components": [{"type": "Tovra.Framework.Screen"}]},)");
    ASSERT_TRUE(h.LoadSceneText(scene));
    h.StepFrames(2);
    EXPECT_NE(Named("Authored"), nullptr);
    EXPECT_EQ(h.Find("Canvas/B"), nullptr);
    // The configured first template is still recorded, although no screen was made from it.
    EXPECT_EQ(Screen::TemplateName(Screen::lastInstantiated), "B");
}

TEST_F(ScreenTest, ButtonsOfAGoneScreenDoNothingAndASecondPressMakesNoSecondScreen) {
    Load("A");
    Named("A")->Done();
    Continue().Press();
    Continue().Press(); // during the fade
    h.StepSeconds(0.3);
    int made = 0;
    h.world().ForEachObject([&](engine::SceneObject* o) { made += o->name == "B"; }, true);
    EXPECT_EQ(made, 1);

    // B goes without leaving: the HUD still holds its actions, which must now do nothing.
    engine::DestroyImmediate(h.Find("Canvas/B"));
    h.StepFrames(1);
    // Unlocked by hand, since on a locked button the press would be ignored anyway and would prove
    // nothing about the stale action.
    Continue().interactable = true;
    Continue().Press();
    Hud().repeatButton->Press();
    Hud().exitButton->Press();
    h.StepSeconds(0.5);
    EXPECT_EQ(Screen::current(), nullptr);
    // An exit action still at work would have saved, as the exit tests show.
    EXPECT_TRUE(saved.empty());
}

TEST_F(ScreenTest, TheTopicsFirstUseMarksItAndItsLessonUnsentAndTheBusyIconIsTheHuds) {
    auto topic = UserDataManager::GetLessonTopic(1, 5);
    // Both dates are filled in before Load, because the screen clears them when it first uses its
    // topic.
    topic->processed_at = "2020-01-01 00:00:00";
    UserDataManager::GetLesson(1).processed_at = "2020-01-01 00:00:00";
    Load("A");
    EXPECT_EQ(topic->processed_at, "");
    EXPECT_EQ(UserDataManager::GetLesson(1).processed_at, "");

    using Tovra::Framework::Managers::BusyIndicator;
    // Reset first, so that the lookup below has to find the icon in this scene.
    BusyIndicator::ResetForTests();
    EXPECT_EQ(BusyIndicator::Find(), Hud().progressIcon.get());
    BusyIndicator::Show();
    EXPECT_TRUE(h.Find("Canvas/HUD/progress")->activeSelf());
    BusyIndicator::Hide();
    EXPECT_FALSE(h.Find("Canvas/HUD/progress")->activeSelf());
}

TEST(ScreenWithoutHud, ContentMessagesAndReportsWorkWithNoHudInTheScene) {
    engine::testing::Harness h;
    UserDataManager::SetTempUserData(TempUserData{});
    auto* s = h.Create("Lone")->AddComponent<Screen>();
    s->lessonId = 2;
    s->lessonTopicId = 3;
    h.StepFrames(2);
    // Each of these calls would normally reach a HUD button; without a HUD they must return and
    // leave no more than a warning in the log.
    s->Done();
    s->EnableHelp();
    s->ShowHelp();
    engine::SendMessage(s->gameObject(), "ShowExitPanel");
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // This test has no fixture to tidy up after it, so the global time scale and the listener's
    // pause are put back here.
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetPaused(false);
    EXPECT_TRUE(h.LogContains("found no HUD", engine::LogLevel::Warning));
    // Asking for the HUD must not have created one.
    EXPECT_FALSE(HUD::HasInstance());
    // With no helps on the screen, EnableHelp has nothing to step to and the index stays at -1.
    EXPECT_EQ(s->currentHelpIndex, -1);
}

} // namespace
