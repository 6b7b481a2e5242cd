/*
 * Tests the application singleton's start-up and its answers to connectivity, then the settings
 * asset, the picture conversion and the debug panel. Hooks stand in for the outside work: each
 * test fills them with lambdas that note their calls, so both the calls and their order can be
 * compared. Hooks, flags and the built culture belong to the classes, not to an object, so they
 * must be set before the scene load or call that uses them.
 */
#include "core/TovraApp.h"
#include "core/MonoSingleton.h"
#include "core/TovraDebug.h"
#include "core/TovraSettings.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using Tovra::Framework::Managers::TovraApp;

namespace {

// GoogleTest builds a new fixture for each test, so no two tests share a harness.
struct AppFixture : ::testing::Test {
    engine::testing::Harness h;
};

} // namespace

TEST_F(AppFixture, StartsUpFromTheFirstSceneAndSurvivesLoads) {
    // The hooks are filled before the load because start-up calls them. One shared list keeps the
    // order: language first, then defaults, then the connection check.
    std::vector<std::string> calls;
    TovraApp::hooks().switchLanguage = [&](const std::string& l) { calls.push_back("lang " + l); };
    TovraApp::hooks().copyUserDefaults = [&](int c, int o) {
        calls.push_back("defaults " + std::to_string(c) + " " + std::to_string(o));
    };
    TovraApp::hooks().checkInternetConnection = [&](TovraApp&) { calls.push_back("check"); };
    ASSERT_TRUE(h.LoadScene("Inicio"));
    h.StepFrames(2);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    EXPECT_TRUE(h.LogContains("Campaign ID 0 set from settings."));
    EXPECT_EQ(calls, (std::vector<std::string>{"lang ES_MX", "defaults 0 1", "check"}));

    // A second load replaces the first scene. The app outlives it because it has moved to the
    // scene that loads do not destroy.
    ASSERT_TRUE(h.LoadScene("Loader"));
    ASSERT_TRUE(TovraApp::Instance());
    EXPECT_EQ(TovraApp::Instance()->gameObject()->scene(), &h.world().DontDestroyScene());
}

TEST_F(AppFixture, ConnectivityAnswers) {
    std::vector<std::string> calls;
    TovraApp::hooks().syncUserCache = [&] { calls.push_back("sync"); };
    TovraApp::hooks().sendEmail = [&] { calls.push_back("email"); };
    ASSERT_TRUE(h.LoadScene("Inicio"));
    auto* app = TovraApp::Instance();
    ASSERT_TRUE(app);

    // A failed check still ends initialization, but neither sync nor email may run without a
    // connection.
    app->InternetConnectionFailedDelegate();
    EXPECT_TRUE(TovraApp::isInitialized());
    EXPECT_FALSE(TovraApp::internetAvailable());
    EXPECT_TRUE(calls.empty());

    // A later good answer overturns the failed one and starts the waiting work, sync before email.
    app->InternetConnectionOKDelegate();
    EXPECT_TRUE(TovraApp::internetAvailable());
    EXPECT_EQ(calls, (std::vector<std::string>{"sync", "email"}));
}

TEST_F(AppFixture, LaterAppWithInitializedFlagsStartsNoCheck) {
    int checks = 0;
    TovraApp::hooks().checkInternetConnection = [&](TovraApp&) { ++checks; };
    // With the flags set before the load, the app skips the connection check yet still applies its
    // settings, as the campaign line shows.
    TovraApp::Initialize(false);
    ASSERT_TRUE(h.LoadScene("Inicio"));
    h.StepFrames(3);
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(h.LogContains("Campaign ID 0 set from settings."));
}

TEST(TovraSettings, MunicipalitiesSplitTrimAndSort) {
    struct Case {
        std::string text;
        bool sort;
        std::vector<std::string> expected;
    };
    // "B\nA\n" ends in a line break, so it splits into B, A and an empty entry, which sorting
    // moves to the front. The last case needs a comparison that knows accents: by bytes, Á comes
    // after Z and Águila would be last.
    const Case cases[] = {
        {"Ocotepeque\r\nÁguila\r\nCopán", false, {"Ocotepeque", "Águila", "Copán"}},
        {"B\nA\n", false, {"B", "A", ""}},
        {"B\nA\n", true, {"", "A", "B"}},
        {"Zambrano\nÁguila\nArada", true, {"Águila", "Arada", "Zambrano"}},
    };
    for (auto& c : cases) {
        TovraSettings s;
        s.municipallitiesText = std::make_shared<engine::TextAsset>();
        s.municipallitiesText->text = c.text;
        s.sortMunicipalities = c.sort;
        EXPECT_EQ(s.GetMunicipalities(), c.expected) << c.text;
    }
}

TEST(TovraSettings, ShippedListHasEveryMunicipalityInOrder) {
    engine::testing::Harness h;
    auto s = engine::Resources::LoadPath<TovraSettings>("resources/TovraSettings.json");
    ASSERT_TRUE(s);
    auto list = s->GetMunicipalities();
    // The exact count also catches a line break at the end of the list, which would add an empty
    // entry as in the cases above.
    ASSERT_EQ(list.size(), 298u);
    EXPECT_EQ(list.front(), "La Ceiba");
    EXPECT_EQ(s->cultureInfo, "es-HN");
}

TEST(TovraSettings, FormatAsMoney) {
    setenv("LANG", "en_US.UTF-8", 1);
    // Clearing the flag makes the next FormatAsMoney build the culture from that object's
    // cultureInfo, whatever an earlier test left behind.
    TovraSettings::cultureBuilt = false;
    TovraSettings s;
    s.cultureInfo = "en-US@cf=account"; // writes negative amounts in parentheses
    // The accounting style alone would write ($1,500.00), so the minus sign shows that the
    // formatter replaces the parentheses.
    EXPECT_EQ(s.FormatAsMoney("-1500"), "-$1,500.00");
    EXPECT_EQ(s.FormatAsMoney("1234.5"), "$1,234.50");
    // Single precision: 123456789 is held as 123456792.
    EXPECT_EQ(s.FormatAsMoney("123456789"), "$123,456,792.00");
    // The culture is built once per process, whatever a later asset says.
    TovraSettings other;
    other.cultureInfo = "es-HN";
    EXPECT_EQ(other.FormatAsMoney("5"), "$5.00");
    TovraSettings::cultureBuilt = false;
    // Only after the flag is cleared does es-HN take effect, and the amount carries the L of the
    // lempira.
    EXPECT_NE(other.FormatAsMoney("5").find("L"), std::string::npos);
    // Not a number: shown as it came, with an error line, never a crash.
    EXPECT_EQ(other.FormatAsMoney("abc"), "abc");
    // Leaves the flag clear so that the next user in this process builds its own culture.
    TovraSettings::cultureBuilt = false;
}

TEST(TovraAppPictures, TextureRoundTripsThroughBase64Png) {
    // Unequal sides reveal swapped dimensions, the one odd pixel in row 1 reveals a vertical flip,
    // and its alpha of 128 shows that transparency is kept.
    engine::Texture t(3, 2, engine::Color32{10, 200, 30, 255});
    t.SetPixel(1, 1, engine::Color32{1, 2, 3, 128});
    std::string text = TovraApp::Texture2DToString(t);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(text.rfind("iVBOR", 0), 0u); // PNG signature in Base64
    auto back = TovraApp::Texture2DFromString(text);
    ASSERT_EQ(back->Width(), 3);
    ASSERT_EQ(back->Height(), 2);
    EXPECT_EQ(back->GetPixels(), t.GetPixels());
    // Text that is no picture leaves the 2 x 2 texture.
    EXPECT_EQ(TovraApp::Texture2DFromString("not base64!")->Width(), 2);
}

TEST(TovraDebugPanel, UpArrowReleaseTogglesThePanel) {
    engine::testing::Harness h;
    auto* panel = h.Create("Panel");
    auto* debug = h.Create("Debug")->AddComponent<Tovra::Framework::Managers::TovraDebug>();
    debug->scrollView = engine::Ref<engine::SceneObject>(panel);
    h.StepFrames(1);
    EXPECT_FALSE(panel->activeSelf()); // hidden on the first frame
    // The key is injected into an input frame numbered one ahead, the frame that the next step
    // runs.
    engine::Input::BeginFrame(h.world().clock().frameCount + 1);
    engine::Input::InjectKey("Up", true);
    h.StepFrames(1);
    EXPECT_FALSE(panel->activeSelf()); // a press alone does nothing
    // The release needs an input frame of its own, or press and release would fall into the same
    // one.
    engine::Input::BeginFrame(h.world().clock().frameCount + 1);
    engine::Input::InjectKey("Up", false);
    h.StepFrames(1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(debug->visible);
}

TEST(TovraDebugPanel, ANewLineShowsItsTextInItsTextElement) {
    engine::testing::Harness h;
    auto* content = h.Create("Content");
    auto* original = h.Create("Line");
    auto* label = h.Create("Label", original)->AddComponent<engine::Text>();
    label->text = "plantilla";
    auto* debug = h.Create("Debug")->AddComponent<Tovra::Framework::Managers::TovraDebug>();
    debug->lineTemplate = engine::TemplateRef{nullptr, engine::Ref<engine::SceneObject>(original)};
    debug->content = engine::Ref<engine::SceneObject>(content);

    // GetNewText is static and has to find the component by itself, so the component must exist,
    // with template and content set, before this call.
    engine::SceneObject* line = Tovra::Framework::Managers::TovraDebug::GetNewText("Sincronizando");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->parent(), content);
    EXPECT_EQ(line->name, "Line(Clone)");
    auto* shown = line->GetComponentInChildren<engine::Text>(true);
    ASSERT_TRUE(shown);
    // The text must go into the copy's own label. Writing to the template's label would change
    // every line made after it.
    EXPECT_NE(shown, label);
    EXPECT_EQ(shown->text, "Sincronizando");
    EXPECT_EQ(label->text, "plantilla");
}
