// The lesson HUD's exit question and the closing screen whose continue ends the lesson: both leave
// through the screen's exit, which reports the topic and saves the learner.
#include "screens/LessonExit.h"
#include "screens/HUD.h"
#include "screens/KeyboardHooks.h"
#include "screens/Screen.h"

#include "userdata/LessonTopic.h"
#include "userdata/UserDataHooks.h"
#include "userdata/UserDataManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Messages.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace Tovra::Framework;

namespace {

// The id doubles as the object's name, so one word serves both the HUD's references and paths such
// as Canvas/HUD/Panel. It is pasted into the JSON unescaped and must hold no quotes or
// backslashes.
std::string Button(const std::string& id) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "rect": {"sizeDelta": [80, 80]},
      "components": [{"type": "engine.ui.Image"}, {"type": "engine.ui.Button"}]})";
}

// Writes a lesson of two screens, Uno leading to Fin, into a temporary folder and returns its path
// for the harness. The process id in the folder name keeps test processes running side by side out
// of each other's files.
std::string MakeContent() {
    fs::path root = fs::temp_directory_path() / ("tovra-lessonexit-" + std::to_string(::getpid()));
    fs::create_directories(root / "templates");
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // harness reads it.
    std::ofstream(root / "templates" / "Uno.json") << R"({"name": "Uno", "rect": {}, "components": [
        {"type": "Tovra.Framework.Screen", "settings": {"lessonId": 7, "lessonTopicId": 1, "exitInPlace": true,
         "next": {"template": "templates/Fin.json"}}}]})";
    std::ofstream(root / "templates" / "Fin.json") << R"({"name": "Fin", "rect": {}, "components": [
        {"type": "Tovra.Framework.Screen", "settings": {"lessonId": 7, "lessonTopicId": 2}},
        {"type": "Tovra.Framework.ContinueExits"}]})";
    return root.string();
}

// EXIT and CONTINUE are placeholders that SetUp replaces with button objects. The search takes the
// first match and minds case, so neither capitalised word may appear earlier in the text. Panel
// and Box both start inactive, which lets a test see the question switch them on.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}], "children": [
    {"name": "HUD", "rect": {}, "components": [{"type": "Tovra.Framework.HUD", "settings": {
        "exitButton": {"object": "exit"}, "continueButton": {"object": "continue"},
        "exitPanel": {"object": "panel", "component": "engine.ui.Button"}}}],
     "children": [EXIT, CONTINUE,
       {"id": "panel", "name": "Panel", "active": false, "rect": {}, "components": [
           {"type": "engine.ui.Image"}, {"type": "engine.ui.Button"}, {"type": "Tovra.Framework.LessonExitPanel"}],
        "children": [{"name": "Box", "active": false, "rect": {}}]}]}]},
  {"name": "Module", "components": [{"type": "Tovra.Framework.ModuleManager", "settings": {
      "fisrtScreen": {"template": "templates/Uno.json"}}}]}]})";

struct LessonExit : ::testing::Test {
    std::string root = MakeContent();
    // Declared after root because members are initialised in order of declaration and the harness
    // is built from that path.
    engine::testing::Harness h{{root}};
    int saves = 0;

    ~LessonExit() override {
        // With an error code, a failed removal is ignored here instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void SetUp() override {
        UserDataManager::SetTempUserData(TempUserData{});
        // A counter stands in for the real save, so a test can tell exactly when a save is asked
        // for and how often.
        UserDataHooks::saveUserData = [this](const UserData&) { ++saves; };
        // Emptied first, so a scene name found here later was stored by the running test.
        engine::StoredSettings::SetString("SceneToLoad", "");
        std::string scene = kScene;
        // The lengths 4 and 8 are those of the words EXIT and CONTINUE; a renamed placeholder
        // needs its length changed too.
        scene.replace(scene.find("EXIT"), 4, Button("exit"));
        scene.replace(scene.find("CONTINUE"), 8, Button("continue"));
        ASSERT_TRUE(h.LoadSceneText(scene, "01 Leccion"));
        h.StepFrames(2);
    }
    // The time scale is global and the question sets it to 0, so a test that fails halfway would
    // otherwise leave the next one frozen.
    void TearDown() override { engine::Time::SetTimeScale(1); }
    engine::SceneObject* Panel() { return h.Find("Canvas/HUD/Panel"); }
    LessonExitPanel& Question() { return *Panel()->GetComponent<LessonExitPanel>(); }
    std::string Showing() { return Screen::current() ? Screen::current()->gameObject()->name : ""; }
};

} // namespace

TEST_F(LessonExit, NoReturnsToTheScreenAndYesReportsSavesAndLoadsTheMenu) {
    ASSERT_EQ(Showing(), "Uno");
    HUD::Find()->exitButton->Press();
    ASSERT_TRUE(Panel()->activeSelf());
    EXPECT_TRUE(h.Find("Canvas/HUD/Panel/Box")->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0);

    Question().Cancel();
    EXPECT_FALSE(Panel()->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(engine::AudioListener::IsPaused());
    // Time runs again after the cancel, so a leave that had been started by mistake would show
    // within this half second.
    h.StepSeconds(0.5);
    EXPECT_EQ(Showing(), "Uno");
    EXPECT_EQ(saves, 0);

    HUD::Find()->exitButton->Press();
    Question().Confirm();
    EXPECT_FALSE(Panel()->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // Checked with no frame stepped since Confirm: the save and the topic's report happen inside
    // the call, while the scene name is looked for after a short wait.
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(UserDataManager::GetLessonTopic(7, 1)->begin_date.empty()) << "the topic was reported";
    h.StepSeconds(0.3);
    EXPECT_EQ(engine::StoredSettings::GetString("SceneToLoad", ""), "00 Menu Principal");
}

TEST_F(LessonExit, TheClosingScreensContinueSavesItsOwnTopicToo) {
    Screen::current()->Done();
    HUD::Find()->continueButton->Press();
    h.StepSeconds(0.35);
    ASSERT_EQ(Showing(), "Fin");
    // Going on from Uno to Fin saves nothing; the one save comes from the continue on Fin, which
    // carries topic 2.
    EXPECT_EQ(saves, 0);
    Screen::current()->Done();
    HUD::Find()->continueButton->Press();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(UserDataManager::GetLessonTopic(7, 2)->begin_date.empty());
    h.StepSeconds(0.3);
    EXPECT_EQ(engine::StoredSettings::GetString("SceneToLoad", ""), "00 Menu Principal");
}
