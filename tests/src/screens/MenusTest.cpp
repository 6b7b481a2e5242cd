// The small components around the screen sequencer: jumps and menus, continue unlockers, in-scene
// page switches, the main menu's HUD and the first-run tour.
#include "screens/ContinueUnlockers.h"
#include "screens/FirstRunOnly.h"
#include "screens/HUD.h"
#include "screens/HUDTutorial.h"
#include "screens/KeyboardHooks.h"
#include "screens/MainMenuHUDManager.h"
#include "screens/ModuleManager.h"
#include "screens/PageSwitches.h"
#include "screens/PanelBase.h"
#include "screens/SceneExitPanel.h"
#include "screens/Screen.h"
#include "screens/ScreenJumps.h"

#include "userdata/UserDataHooks.h"
#include "userdata/UserDataManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StoredSettings.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace Tovra::Framework;

namespace {

// Extra components go straight after the Button component, so the text passed in must begin with a
// comma. Passing false for interactable makes a locked button.
std::string Button(const std::string& id, const std::string& extra = "", bool interactable = true) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "rect": {"sizeDelta": [80, 80]},
      "components": [{"type": "engine.ui.Image"}, {"type": "engine.ui.Button", "settings": {"interactable": )" +
           (interactable ? "true" : "false") + "}}" + extra + "]}";
}

// A screen template whose root has the id "self", so its buttons can name their screen.
std::string ScreenFile(const std::string& name, const std::string& settings,
                       const std::string& children = "") {
    // The settings go in as the inside of a JSON object and the children as the inside of a list.
    // Empty strings are therefore fine, and several children need commas between them.
    return R"({"id": "self", "name": ")" + name + R"(", "rect": {},
      "components": [{"type": "Tovra.Framework.Screen", "settings": {)" +
           settings + R"(}}], "children": [)" + children + "]}";
}

// Takes a template's name without folder or extension: Ref("A1") gives {"template":
// "templates/A1.json"}.
std::string Ref(const std::string& t) {
    return R"({"template": "templates/)" + t + R"(.json"})";
}

// Writes the templates and build list that the tests share and returns the folder for the harness.
// The process id keeps parallel test processes apart.
std::string MakeContent() {
    fs::path root = fs::temp_directory_path() / ("tovra-menus-" + std::to_string(::getpid()));
    fs::create_directories(root / "templates");
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(root / "templates" / (name + ".json")) << text;
    };
    // Names the component as well as the object, since the buttons' settings refer to the Screen
    // on the template's root. It resolves only inside a template made by ScreenFile, which gives
    // that root its id.
    const std::string self = R"({"object": "self", "component": "Tovra.Framework.Screen"})";
    // The module menu: two sections, one locked, and a plain jump.
    write(
        "Menu",
        ScreenFile("Menu", R"("next": )" + Ref("Other"),
                   Button("SectionA", R"(, {"type": "Tovra.Framework.ButtonEffectJumpToSection", "settings": {
                                "current": )" +
                                          self + R"(, "sectionStart": )" + Ref("A1") + R"(, "sectionEnd": )" +
                                          Ref("AEnd") + "}}") +
                       "," +
                       Button("SectionB",
                              R"(, {"type": "Tovra.Framework.ButtonEffectJumpToSection", "settings": {
                                "current": )" +
                                  self + R"(, "sectionStart": )" + Ref("Other") + R"(, "sectionEnd": )" +
                                  Ref("AEnd") + "}}",
                              false) +
                       "," +
                       Button("Jump", R"(, {"type": "Tovra.Framework.ButtonEffectJumpToScreen", "settings": {
                                "current": )" +
                                          self + R"(, "next": )" + Ref("Other") + "}}") +
                       "," +
                       Button("LockedJump",
                              R"(, {"type": "Tovra.Framework.ButtonEffectJumpToScreen", "settings": {
                                "current": )" +
                                  self + R"(, "next": )" + Ref("Other") + "}}",
                              false)));
    // A build list of two scenes, for the scene chain.
    fs::create_directories(root / "scenes");
    // Positions in this list are the build indices: Lesson is 0 and Next is 1. Lesson needs no
    // file here because the tests load it from text under that name.
    std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["Lesson", "Next"]})";
    std::ofstream(root / "scenes" / "Next.json") << R"({"objects": [{"name": "NextMarker"}]})";
    // A1 leads to AEnd, the very template SectionA names as its section's end, so asking A1 for
    // its next screen is enough to reach the end of the section.
    write("A1", ScreenFile("A1", R"("next": )" + Ref("AEnd")));
    write("AEnd", ScreenFile("AEnd", ""));
    write("Other", ScreenFile("Other", ""));
    write("Asking", ScreenFile("Asking", R"("exitInPlace": true)"));
    write("Left", ScreenFile("Left", ""));
    write("Right", ScreenFile("Right", ""));
    // Its own next is Other, which neither button names. A test that ends on Left or Right thus
    // proves that the choice replaced the default.
    write("Choice",
          ScreenFile(
              "Choice", R"("next": )" + Ref("Other"),
              Button("ToLeft", R"(, {"type": "Tovra.Framework.ButtonEffectSetNextScreen", "settings": {
                                "hudManager": )" +
                                   self + R"(, "next": )" + Ref("Left") + "}}") +
                  "," +
                  Button("ToRight", R"(, {"type": "Tovra.Framework.ButtonEffectSetNextScreen", "settings": {
                                "hudManager": )" +
                                        self + R"(, "next": )" + Ref("Right") + "}}")));
    return root.string();
}

// A canvas with the HUD, and a module manager starting at the given screen (none: no manager).
std::string Scene(const std::string& first, const std::string& more = "") {
    // The comma before the module object belongs to this piece, so that without a first screen the
    // object list closes correctly after the canvas.
    std::string module = first.empty() ? "" : R"(,
      {"name": "Module", "components": [{"type": "Tovra.Framework.ModuleManager", "settings": {
          "fisrtScreen": )" + Ref(first) + "}}]}";
    // The additional objects become siblings of the HUD under the canvas. They must begin with a
    // comma, and tests find them by paths that start with Canvas/.
    return R"({"objects": [
      {"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}], "children": [
        {"id": "hud", "name": "HUD", "rect": {}, "components": [{"type": "Tovra.Framework.HUD", "settings": {
            "exitButton": {"object": "exit"}, "continueButton": {"object": "continue"},
            "titleLabel": {"object": "title"}}}],
         "children": [)" +
           Button("exit") + "," + Button("continue") + R"(,
           {"id": "title", "name": "title", "rect": {}, "components": [{"type": "engine.ui.Text"}]}]})" +
           more + "]}" + module + "]}";
}

struct Menus : ::testing::Test {
    std::string root = MakeContent();
    // Must stay below root, which has to be filled before the harness is built from it.
    engine::testing::Harness h{{root}};

    ~Menus() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void SetUp() override {
        UserDataManager::SetTempUserData(TempUserData{});
        // Screens may ask for a save while a test moves between them; by default that does nothing
        // here. A test that cares puts its own counter in place.
        UserDataHooks::saveUserData = [](const UserData&) {};
    }
    void TearDown() override { engine::Time::SetTimeScale(1); }
    // Loads a fresh scene and runs two frames so the first screen can come up. Some tests call it
    // several times to start each case from the same state. A failed assertion here ends this
    // helper, not the test that called it.
    void Load(const std::string& first, const std::string& more = "") {
        ASSERT_TRUE(h.LoadSceneText(Scene(first, more), "Lesson"));
        h.StepFrames(2);
    }
    // An empty name means that no screen is current, so comparisons fail readably instead of
    // following a null pointer.
    std::string Showing() {
        Screen* s = Screen::current();
        return s ? s->gameObject()->name : "";
    }
    // Looks below the current screen's own object, which is expected directly under the canvas.
    // During a change of screen the result depends on which screen is current, so tests call Pass
    // first.
    engine::SceneObject* In(const std::string& child) {
        Screen* s = Screen::current();
        return s ? h.Find("Canvas/" + s->gameObject()->name + "/" + child) : nullptr;
    }
    // Null when there is no screen, when the child is missing or when it lacks the component.
    template <class T>
    T* Get(const std::string& child) {
        auto* o = In(child);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Calls the component's handler directly, with no pointer or raycast in between. A locked
    // button therefore still gets the event, and its effect has to refuse by itself. The branch
    // not taken is not compiled for T, so a type needs only the handler that is used.
    template <class T>
    void Click(const std::string& child) {
        engine::PointerEventData e;
        T* c = Get<T>(child);
        ASSERT_NE(c, nullptr) << child;
        if constexpr (std::is_base_of_v<engine::IPointerClickHandler, T>)
            c->OnPointerClick(e);
        else
            c->OnPointerDown(e);
    }
    // A change of screen: the fade out and the new screen's first frame.
    void Pass() { h.StepSeconds(0.35); }
    // Follows the HUD's reference without a check, so the scene must have a HUD with a continue
    // button.
    engine::Button& Continue() { return *HUD::Find()->continueButton; }
    ModuleManager& Module() { return *ModuleManager::Find(); }
};

// Enters the same section twice and leaves it in two ways: first by running on to its end, then by
// the exit button.
TEST_F(Menus, ASectionRunsFromItsStartAndItsEndBringsTheMenuBack) {
    Load("Menu");
    ASSERT_EQ(Showing(), "Menu");
    Click<ButtonEffectJumpToSection>("SectionA");
    EXPECT_TRUE(Module().runningSection);
    // The menu is remembered as a template rather than as a live object; the screen that comes
    // back is a newly made one.
    EXPECT_EQ(Screen::TemplateName(Module().activeMenu), "Menu");
    Pass();
    ASSERT_EQ(Showing(), "A1");

    // Asked for the section's end, the sequencer shows the menu instead.
    Screen::current()->ShowNextScreenSet();
    Pass();
    ASSERT_EQ(Showing(), "Menu");
    // Left set, this flag would make the module treat the menu itself as part of a section.
    EXPECT_FALSE(Module().runningSection);
    // The menu made again forgets the menu it was reached from.
    EXPECT_FALSE(Module().activeMenu);

    // An exit inside a section returns to the menu too.
    Click<ButtonEffectJumpToSection>("SectionA");
    Pass();
    ASSERT_EQ(Showing(), "A1");
    // A1 does not set exitInPlace, and a section is running, so the exit leads back to the menu
    // instead of opening a question.
    HUD::Find()->exitButton->Press();
    Pass();
    EXPECT_EQ(Showing(), "Menu");
}

TEST_F(Menus, JumpButtonsGoStraightToTheirScreenOnlyWhileUsable) {
    // The component to click is a template argument, fixed when compiling, so the flag picks
    // between two calls that a plain string could not choose.
    struct Case {
        const char* button;
        bool section;
        const char* expected;
    } cases[] = {{"SectionB", true, "Menu"}, {"LockedJump", false, "Menu"}, {"Jump", false, "Other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Loaded again for each case, so a jump made by one button cannot be mistaken for the next
        // one's.
        Load("Menu");
        if (c.section)
            Click<ButtonEffectJumpToSection>(c.button);
        else
            Click<ButtonEffectJumpToScreen>(c.button);
        // The locked cases wait as long as the usable one; without the wait, a jump that had
        // wrongly begun would still show Menu and pass.
        Pass();
        EXPECT_EQ(Showing(), c.expected);
        // Holds for the usable Jump too: going straight to a screen opens no section.
        EXPECT_FALSE(Module().runningSection);
    }
}

// Both orders are tried, so the result cannot come from the buttons' place in the template or from
// one choice always winning.
TEST_F(Menus, TheLastChoicePressedIsWhereContinueLeads) {
    Load("Choice");
    Click<ButtonEffectSetNextScreen>("ToLeft");
    Click<ButtonEffectSetNextScreen>("ToRight");
    // Unlocked by hand because nothing in this test completes the screen; what is tested is where
    // continue leads, not when it opens.
    Continue().interactable = true;
    Continue().Press();
    Pass();
    EXPECT_EQ(Showing(), "Right");

    Load("Choice");
    Click<ButtonEffectSetNextScreen>("ToRight");
    Click<ButtonEffectSetNextScreen>("ToLeft");
    Continue().interactable = true;
    Continue().Press();
    Pass();
    EXPECT_EQ(Showing(), "Left");
}

TEST_F(Menus, SetNextSceneMakesContinueFadeOutAndLoadTheSceneOfItsBuildIndex) {
    Load("");
    int before = 0;
    // Added before the component exists, so the listener is among those the component has to
    // remove when it takes the button over.
    Continue().onClick.AddListener([&] { ++before; });
    auto* chain = h.Create("Chain")->AddComponent<SetNextScene>();
    // Set before the first frame runs; index 1 is Next in the build list written by MakeContent.
    chain->nextSceneIndex = 1;
    h.StepFrames(1);
    Continue().interactable = true;
    Continue().Press();
    EXPECT_EQ(before, 0) << "the button's earlier actions are replaced";
    h.StepSeconds(0.2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Lesson") << "the fade-out comes first";
    // Together with the check at 0.2 s, this puts the load between 0.2 s and 0.4 s after the
    // press. Polling avoids relying on one exact frame.
    ASSERT_TRUE(h.StepUntil([] { return engine::SceneManager::ActiveSceneName() == "Next"; }, 0.2));
    EXPECT_TRUE(h.Find("NextMarker"));
}

TEST_F(Menus, TheDropSensorUnlocksContinueOnlyForTheExactCount) {
    // Makes one drop target, filled by having a child. The leading comma lets the targets be
    // joined and appended after the HUD as they are.
    auto target = [](int i, bool filled) {
        return R"(,{"id": "t)" + std::to_string(i) + R"(", "name": "t)" + std::to_string(i) +
               R"(", "rect": {},
                   "children": [)" +
               (filled ? R"({"name": "coin"})" : "") + "]}";
    };
    // One below, exactly at and one above the wanted count of 3. The last case shows that having
    // enough coins is not the rule; the number must match.
    for (int filled : {2, 3, 4}) {
        SCOPED_TRACE(filled);
        std::string targets;
        // There are always four targets and the first ones are filled: for 2, t0 and t1 hold a
        // coin while t2 and t3 stay empty.
        for (int i = 0; i < 4; ++i)
            targets += target(i, i < filled);
        Load("Other",
             targets +
                 R"(, {"name": "Sensor", "components": [{"type": "Tovra.Framework.DroppedObjectsSenseor",
              "settings": {"doppedObjectCount": 3, "dropTargets": [{"object": "t0"}, {"object": "t1"},
                                                                   {"object": "t2"}, {"object": "t3"}]}}]})");
        // The scene makes this button usable, so finding it locked shows that the screen on
        // display locked it. Without this check the later ones would prove little.
        ASSERT_FALSE(Continue().interactable);
        h.Find("Canvas/Sensor")->GetComponent<DroppedObjectsSenseor>()->SenseDropTargets();
        // The unlocking is delayed: still locked at 0.45 s and, for the right count, open at 0.55
        // s.
        h.StepSeconds(0.45);
        EXPECT_FALSE(Continue().interactable);
        h.StepSeconds(0.1);
        // For 2 and 4 the wait is just as long, so a late unlock in those cases would be caught as
        // well.
        EXPECT_EQ(Continue().interactable, filled == 3);
    }
}

TEST_F(Menus, EnableHUDContinueUnlocksAfterItsDelay) {
    Load("Other", R"(, {"name": "Unlock", "components": [{"type": "Tovra.Framework.EnableHUDContinue",
                       "settings": {"delay": 1.5}}]})");
    // The delay runs from this message, not from the loading of the scene. With 1.5 s set,
    // continue is still locked after 1.4 s and open after 1.6 s.
    engine::SendMessage(h.Find("Canvas/Unlock"), "SetEnabled", engine::Receiver::Required);
    h.StepSeconds(1.4);
    EXPECT_FALSE(Continue().interactable);
    h.StepSeconds(0.2);
    EXPECT_TRUE(Continue().interactable);
}

// A form step: continue stays locked until the narration asked for it and every answer is stored.
TEST_F(Menus, ContinueOnUserDataWaitsForTheAskAndForEveryKey) {
    Load("Other",
         R"(, {"name": "Unlock", "components": [{"type": "Tovra.Framework.EnableHUDContinueOnUserData",
                       "settings": {"keys": ["Usuario.Nombre", "Usuario.Telefono"]}}]})");
    // The first answer is stored before the component is asked, so it has to look at stored values
    // and not just at those that change afterwards.
    UserDataManager::SetValueForKey("Usuario.Nombre", "Ana");
    h.StepFrames(2);
    EXPECT_FALSE(Continue().interactable) << "one answer of two";
    // The ask arrives while an answer is missing. It has to be remembered, because no second
    // message is sent once the phone is stored.
    engine::SendMessage(h.Find("Canvas/Unlock"), "SetEnabled", engine::Receiver::Required);
    h.StepFrames(2);
    EXPECT_FALSE(Continue().interactable) << "asked, but the phone is missing";
    UserDataManager::SetValueForKey("Usuario.Telefono", "98765432");
    // Nothing but the stored value has changed since the last check, so the component must notice
    // the new answer by itself within this time.
    h.StepSeconds(0.1);
    EXPECT_TRUE(Continue().interactable);
}

// The steps of an activity: counted presses, or items that left where they began (an item moved on
// again counts once); the done messages go once, at the last step.
TEST_F(Menus, ActivityStepsSendTheirMessagesOnceAtTheLastStep) {
    // Presses has no items and counts calls; Placed has items and counts those that have left
    // their first parent. Both act on Praise, one switching it on and the other off, so the order
    // of the two halves below matters.
    Load("Other", R"(,
      {"id": "pool", "name": "Pool", "rect": {}, "children": [
          {"id": "a", "name": "A", "rect": {}}, {"id": "b", "name": "B", "rect": {}}]},
      {"id": "box", "name": "Box", "rect": {}},
      {"id": "praise", "name": "Praise", "active": false, "rect": {}},
      {"name": "Presses", "components": [{"type": "Tovra.Framework.ActivitySteps", "settings": {
          "steps": 2, "doneMessages": [{"target": {"object": "praise"}, "activation": "Activate"}]}}]},
      {"name": "Placed", "components": [{"type": "Tovra.Framework.ActivitySteps", "settings": {
          "steps": 2, "items": [{"object": "a"}, {"object": "b"}],
          "doneMessages": [{"target": {"object": "praise"}, "activation": "Deactivate"}]}}]})");
    auto* presses = h.Find("Canvas/Presses")->GetComponent<ActivitySteps>();
    auto* placed = h.Find("Canvas/Placed")->GetComponent<ActivitySteps>();
    engine::SceneObject* praise = h.Find("Canvas/Praise");
    // The messages go out on the frame after the last step.
    auto step = [&](ActivitySteps* s) {
        // Step takes the count; the frame after it lets the messages out. Checking without that
        // frame would see the old state.
        s->Step();
        h.StepFrames(1);
    };
    step(presses);
    EXPECT_FALSE(praise->activeSelf());
    step(presses);
    EXPECT_TRUE(praise->activeSelf());
    EXPECT_TRUE(presses->done());

    engine::SceneObject *a = h.Find("Canvas/Pool/A"), *box = h.Find("Canvas/Box");
    // A leaves Pool, its parent at the start, which makes it count as placed.
    a->SetParent(box, false);
    step(placed);
    a->SetParent(h.Find("Canvas"), false); // moved on: still one item placed
    step(placed);
    // Two calls to Step but a count of 1: with items, the count comes from where they are and not
    // from the number of calls.
    EXPECT_EQ(placed->count(), 1);
    EXPECT_TRUE(praise->activeSelf());
    h.Find("Canvas/Pool/B")->SetParent(box, false);
    step(placed);
    // B has now left Pool as well, which makes two of two steps, and the Deactivate message
    // switches Praise off.
    EXPECT_FALSE(praise->activeSelf());
    // Switched on again by hand, so that a second Deactivate from the next step would be visible.
    praise->SetActive(true);
    step(placed);
    EXPECT_TRUE(praise->activeSelf()) << "sent once";
}

TEST_F(Menus, InSceneSwitchesTakeContinueAndTitlesFollowThePageShown) {
    // Loaded without a module manager: the pages are plain objects in the scene, and Page1 names
    // Page2 by reference. Page2 starts inactive, so that its title does not compete with the
    // first.
    Load("", R"(,
      {"id": "p1", "name": "Page1", "rect": {}, "components": [
          {"type": "Tovra.Framework.SetScreenTitle", "settings": {"title": "Ahorro"}},
          {"type": "Tovra.Framework.SetNextScreen", "settings": {"nextScreen": {"object": "p2"}}}]},
      {"id": "p2", "name": "Page2", "active": false, "rect": {}, "components": [
          {"type": "Tovra.Framework.SetScreenTitle", "settings": {"title": "Presupuesto"}}]})");
    auto& title = *HUD::Find()->titleLabel;
    EXPECT_EQ(title.text, "Ahorro");
    // Continue has been taken over by Page1's SetNextScreen, so the press hides that page and
    // shows the other one without a change of screen.
    Continue().Press();
    h.StepFrames(1);
    EXPECT_FALSE(h.Find("Canvas/Page1")->activeSelf());
    EXPECT_TRUE(h.Find("Canvas/Page2")->activeSelf());
    EXPECT_EQ(title.text, "Presupuesto");
    // Shown again, a page sets its title again.
    h.Find("Canvas/Page1")->SetActive(true);
    // Read with no frame stepped in between, so the title is set as part of the activation. Page2
    // is still active at this point; the page shown last decides the title.
    EXPECT_EQ(title.text, "Ahorro");
}

// ---- the main menu's HUD ----

TEST_F(Menus, TheMainMenuExitButtonOpensItsConfirmationAndItsButtonsCloseOrLeave) {
    Load("", R"(,
      {"id": "exitPanel", "name": "ExitPanel", "active": false, "rect": {}, "children": [
          {"name": "Box", "active": false, "rect": {}, "components": [
              {"type": "Quarn.Framework.UI.PanelBase", "settings": {"useDimmer": false}}]}]},
      {"name": "MenuHUD", "components": [{"type": "Tovra.Framework.MainMenuHUDManager",
          "settings": {"exitPanel": {"object": "exitPanel"}}}]})");
    auto* exit = HUD::Find()->exitButton.get();
    // Locked on purpose, so that the check after PopulateHUD shows the call itself making the
    // button usable.
    exit->interactable = false;
    auto* manager = h.Find("Canvas/MenuHUD")->GetComponent<MainMenuHUDManager>();
    manager->PopulateHUD();
    EXPECT_TRUE(exit->interactable);

    // Forgets earlier messages, so the search for a CueIn error covers only what follows the
    // press.
    engine::Log::ClearCapture();
    exit->Press();
    h.StepFrames(1);
    EXPECT_TRUE(h.Find("Canvas/ExitPanel")->activeSelf());
    EXPECT_TRUE(h.Find("Canvas/ExitPanel/Box")->activeSelf());
    EXPECT_FALSE(engine::Log::Contains("CueIn", engine::LogLevel::Error)) << "the box received CueIn";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the confirmation does not stop time";

    // The confirmation leaves time and sound running, so the test stops both itself; otherwise the
    // checks after HideExitPanel would pass without it restoring anything.
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetPaused(true);
    manager->HideExitPanel();
    EXPECT_FALSE(h.Find("Canvas/ExitPanel")->activeSelf());
    EXPECT_FALSE(h.Find("Canvas/ExitPanel/Box")->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::IsPaused());

    int keyboardHidden = 0;
    KeyboardHooks::hide = [&] { ++keyboardHidden; };
    // Frozen again before each way out, since a scale left at 0 would carry over into whatever is
    // loaded next.
    engine::Time::SetTimeScale(0);
    manager->LoadMainMenu();
    EXPECT_EQ(engine::StoredSettings::GetString("SceneToLoad"), "00 Menu Principal");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(keyboardHidden, 1) << "the keyboard does not stay up over the loader";

    engine::Time::SetTimeScale(0);
    // Makes sure that loading the main menu did not already ask to quit, so the request seen below
    // comes from Exit.
    EXPECT_FALSE(h.world().quitRequested());
    manager->Exit();
    EXPECT_TRUE(h.world().quitRequested());
    EXPECT_TRUE(engine::Log::Contains("Exit"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(Menus, AMainMenuHUDWithoutExitPanelSaysSoInsteadOfOpeningNothing) {
    Load("", R"(, {"name": "MenuHUD", "components": [{"type": "Tovra.Framework.MainMenuHUDManager"}]})");
    // Cleared just before the press, so the error found is the answer to this press and not one
    // logged during loading.
    engine::Log::ClearCapture();
    HUD::Find()->exitButton->Press();
    EXPECT_TRUE(engine::Log::Contains("has no exit panel to show", engine::LogLevel::Error));
}

// A scene with no lesson to leave (registration here: a screen that exits in place, under a HUD
// whose exit panel is the question) asks, stands still while asking, and leaves without saving.
TEST_F(Menus, TheSceneExitQuestionFreezesTheSceneGoesOnWhenDeclinedAndLeavesWithoutSavingWhenConfirmed) {
    // Built in full instead of through Load, because this HUD needs an exit panel in its settings
    // and the shared scene has none. The first screen is Asking, whose exitInPlace makes the exit
    // button bring up the question.
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}], "children": [
        {"name": "HUD", "rect": {}, "components": [{"type": "Tovra.Framework.HUD", "settings": {
            "exitButton": {"object": "exit"}, "continueButton": {"object": "continue"},
            "exitPanel": {"object": "panel"}}}],
         "children": [)" + Button("exit") +
                                    "," + Button("continue") + R"(]},
        {"id": "panel", "name": "Panel", "active": false, "rect": {}, "components": [
            {"type": "engine.ui.Image"}, {"type": "engine.ui.Button"},
            {"type": "Tovra.Framework.SceneExitPanel", "settings": {"sceneToLoad": "Inicio"}}],
         "children": [{"name": "Box", "active": false, "rect": {}}]}]},
      {"name": "Module", "components": [{"type": "Tovra.Framework.ModuleManager", "settings": {
          "fisrtScreen": )" + Ref("Asking") +
                                    "}}]}]}",
                                "Registro"));
    h.StepFrames(2);
    auto* panel = h.Find("Canvas/Panel");
    auto* question = panel->GetComponent<SceneExitPanel>();
    // Emptied so that the name found after Confirm can only have been stored during this test.
    engine::StoredSettings::SetString("SceneToLoad", "");

    HUD::Find()->exitButton->Press();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(h.Find("Canvas/Panel/Box")->activeSelf());
    // Unlike the main menu's confirmation, this question stops both time and sound, and each way
    // out of it must start them again.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::IsPaused());

    question->Cancel();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(h.Find("Canvas/Panel/Box")->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::IsPaused());
    EXPECT_EQ(Showing(), "Asking") << "declined, the step goes on";

    // Asked by itself (a minigame's own exit button), then left.
    int keyboardHidden = 0;
    // Replaces the hook with a counter; Confirm has to hide the keyboard exactly once.
    KeyboardHooks::hide = [&] { ++keyboardHidden; };
    int saves = 0;
    // Replaces the fixture's empty saver, so a save made on the way out would be counted.
    UserDataHooks::saveUserData = [&](const UserData&) { ++saves; };
    // Opens the question without the HUD's button and freezes the scene just the same, so Confirm
    // is tested from a stopped state.
    question->Ask();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    question->Confirm();
    EXPECT_EQ(engine::StoredSettings::GetString("SceneToLoad"), "Inicio");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::IsPaused());
    EXPECT_EQ(keyboardHidden, 1) << "the keyboard does not stay up over the loader";
    EXPECT_EQ(saves, 0) << "a half-made learner is not saved";
}

// ---- the first-run tour ----

struct Tour : Menus {
    // Clips of a known length make the tour's timing exact. At 100 samples a second, 2 seconds
    // come to 200 zeros.
    std::shared_ptr<engine::AudioClip> Silence(double seconds) {
        return engine::AudioClip::FromSamples(
            "silence", std::vector<float>(static_cast<std::size_t>(seconds * 100)), 1, 100);
    }
    // Builds the tour inactive, so a test can set its cues before it begins. The gate is the sole
    // component of the Tour object and is passed as a plain object with no comma before it.
    void LoadTour(const std::string& gate = "") {
        auto panel = [](const char* id) {
            return R"({"id": ")" + std::string(id) + R"(", "name": ")" + id +
                   R"(", "active": false, "rect": {},
                       "components": [{"type": "Quarn.Framework.UI.PanelBase", "settings": {"useDimmer": false}}]})";
        };
        Load("", R"(,
          {"id": "consent", "name": "Consent", "active": false, "rect": {},
           "components": [{"type": "Quarn.Framework.UI.PanelBase", "settings": {"useDimmer": false}}]},
          {"id": "tour", "name": "Tour", "active": false, "rect": {}, "components": [)" +
                     gate + R"(], "children": [
            {"id": "dim", "name": "Dimmer", "rect": {}, "components": [{"type": "engine.ui.Image",
                                                       "settings": {"color": [0, 0, 0, 0]}}]},
            {"id": "fake", "name": "FakeHUD", "rect": {}, "children": [)" +
                     Button("fakeHelp") + "," + Button("fakeRepeat") + "," +
                     Button("fakeContinue", "", false) + R"(]},
            )" + panel("helpPanel") +
                     "," + panel("repeatPanel") + R"(,
            {"name": "Guide", "components": [{"type": "Tovra.Framework.HUDTutorial", "settings": {
                "activationCues": [{"button": {"object": "fakeHelp"}, "panel": {"object": "helpPanel"}},
                                   {"button": {"object": "fakeRepeat"}, "panel": {"object": "repeatPanel"}}],
                "dimmer": {"object": "dim"}, "fakeHUDRoot": {"object": "fake"},
                "continueButton": {"object": "fakeContinue"}, "habeasData": {"object": "consent"}}}]}]})");
        HUD::Find()->gameObject()->SetActive(false);
        // Points into the scene just loaded; a second LoadTour replaces the scene and this pointer
        // with it.
        tutorial = h.Find("Canvas/Tour/Guide")->GetComponent<HUDTutorial>();
    }
    engine::Button& FakeButton(const char* name) {
        return *h.Find(std::string("Canvas/Tour/FakeHUD/") + name)->GetComponent<engine::Button>();
    }
    HUDTutorial* tutorial = nullptr;
};

TEST_F(Tour, EachButtonIsLitWithItsPanelInTurnAndTheTourEndsOnTime) {
    LoadTour();
    ASSERT_NE(tutorial, nullptr);
    // Given before the tour is switched on, as the lengths set its timetable: a cue with a clip of
    // n seconds takes 0.5 + n + 0.5 + 1, so 4 s for the first and 5 s for the second.
    tutorial->activationCues[0].audioClip = Silence(2);
    tutorial->activationCues[1].audioClip = Silence(3);
    h.Find("Canvas/Tour")->SetActive(true);
    // Taken right at the activation, since every later time in this test is measured from it.
    const double start = engine::Time::time();
    h.StepFrames(1);
    EXPECT_FALSE(FakeButton("fakeHelp").interactable);
    EXPECT_FALSE(FakeButton("fakeRepeat").interactable);

    // 0.5 s of dimming, then the first cue: its button and panel while its clip plays.
    h.StepSeconds(0.7);
    auto& dim = *h.Find("Canvas/Tour/Dimmer")->GetComponent<engine::Image>();
    // The dimmer was made fully transparent, so the half opacity comes from the tour's own fade.
    EXPECT_NEAR(dim.color.a, 0.5f, 0.01f);
    EXPECT_TRUE(FakeButton("fakeHelp").interactable);
    EXPECT_FALSE(FakeButton("fakeRepeat").interactable);
    EXPECT_TRUE(h.Find("Canvas/Tour/helpPanel")->activeSelf());
    h.StepSeconds(0.5);
    auto* audio = tutorial->GetComponent<engine::AudioSource>();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->clip(), tutorial->activationCues[0].audioClip);

    // 0.5 + (0.5 + 2 + 0.5 + 1) brings the second cue.
    h.StepSeconds(4.5 - (engine::Time::time() - start) + 0.1);
    // About 0.1 s past the change at 4.5 s: the first button is locked again and its panel hidden
    // as the second takes over.
    EXPECT_FALSE(FakeButton("fakeHelp").interactable);
    EXPECT_TRUE(FakeButton("fakeRepeat").interactable);
    EXPECT_FALSE(h.Find("Canvas/Tour/helpPanel")->activeSelf());
    EXPECT_FALSE(tutorial->finished());

    ASSERT_TRUE(h.StepUntil([&] { return tutorial->finished(); }, 10));
    // The second cue starts at 4.5 s and takes 0.5 + 3 + 0.5 + 1 = 5 s, which gives 9.5 s. Two
    // steps of tolerance cover the rounding to whole frames.
    EXPECT_NEAR(engine::Time::time() - start, 9.5, 2 * h.step() + 1e-6);
    EXPECT_FALSE(FakeButton("fakeRepeat").interactable);
    // Made locked in LoadTour, so the tour's end is what opens it.
    EXPECT_TRUE(FakeButton("fakeContinue").interactable);
    // The dimmer clears after the tour counts as finished, which is why its alpha is read only
    // after this wait.
    h.StepSeconds(0.6);
    EXPECT_NEAR(dim.color.a, 0.0f, 0.01f);

    // Its continue hands over to the real HUD and the consent panel.
    FakeButton("fakeContinue").Press();
    h.StepFrames(2);
    EXPECT_FALSE(h.Find("Canvas/Tour/FakeHUD")->activeSelf());
    EXPECT_TRUE(HUD::Find()->gameObject()->activeSelf());
    EXPECT_TRUE(h.Find("Canvas/Consent")->activeSelf());
}

// What comes after the tour (here the consent panel stands for it) comes on when it ends, or at once
// in a later run.
TEST_F(Tour, ATourWithoutCuesOrClipsStillEndsAndItsGateKeepsItToTheFirstRun) {
    const std::string gate =
        R"({"type": "Tovra.Framework.FirstRunOnly", "settings": {"storedKey": "GuiaVista",
                                 "afterTour": {"object": "consent"}}})";
    LoadTour(gate);
    // With no cues there are no clips to wait for, yet the tour must still reach its end;
    // otherwise its continue would stay locked.
    tutorial->activationCues.clear();
    h.Find("Canvas/Tour")->SetActive(true);
    ASSERT_TRUE(h.StepUntil([&] { return tutorial->finished(); }, 2));
    // Reaching the end of the cues does not yet count as seen. The key is written on Finish, so a
    // learner who leaves before that gets the tour again.
    EXPECT_FALSE(engine::StoredSettings::HasKey("GuiaVista"));

    EXPECT_FALSE(h.Find("Canvas/Consent")->activeSelf());
    // Sent to the Tour object, where the gate sits. It hides the tour, shows what comes after it
    // and stores the key in one go, with no frame needed.
    engine::SendMessage(h.Find("Canvas/Tour"), "Finish", engine::Receiver::Required);
    EXPECT_FALSE(h.Find("Canvas/Tour")->activeSelf());
    EXPECT_TRUE(h.Find("Canvas/Consent")->activeSelf());
    EXPECT_EQ(engine::StoredSettings::GetString("GuiaVista"), "1");

    // The next time the scene comes up, the tour switches itself off before it begins.
    LoadTour(gate);
    h.Find("Canvas/Tour")->SetActive(true);
    // Checked before any frame: with the key stored, the gate shows the consent panel during the
    // activation itself.
    EXPECT_TRUE(h.Find("Canvas/Consent")->activeSelf());
    h.StepSeconds(1);
    EXPECT_FALSE(h.Find("Canvas/Tour")->activeSelf());
    // This is the guide of the second scene, set by the second LoadTour. It must not have started
    // at all, rather than have been started and then hidden.
    EXPECT_FALSE(tutorial->WasStarted());
}

} // namespace
