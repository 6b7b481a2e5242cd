/*
 * Checks how texts are looked up by key and sheet in the current language, how two label
 * components show them, and how the authoring records store and parse their data. Most tests write
 * a small hand-built data text into a temporary content folder, start a harness rooted there and
 * let a lookup load it. Language, loaded table and subscribers are reached through static calls
 * and shared by all components, so tests switch or reset them in place. A writer installed during
 * set-up routes shown texts into a plain test component. The content test uses default harness
 * options instead, to read the shipped texts.
 */
#include "localization/Localization.h"
#include "localization/ButtonEffectSetLocalizerText.h"
#include "localization/LocalizationSettings.h"
#include "localization/SpreadsheetData.h"
#include "localization/TextElement.h"
#include "localization/UILocalize.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Messages.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/testing/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using namespace Quarn::Framework::Localization;
using engine::testing::Harness;

// Stands in for the UI toolkit's text element.
class FakeText : public engine::Component {
public:
    // Stays empty until the writer installed in SetUp fills it, so an empty string also means that
    // nothing has been shown yet.
    std::string text;
};

// The data text's format: each level a {"keys", "values"} dictionary, inner levels as strings.
std::string Level(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Keys and values go into two parallel arrays, where position i of one belongs to position i
    // of the other. Repeated keys therefore survive: two pairs named A give ["A","A"], which the
    // malformed-data cases below rely on.
    engine::JsonValue keys = engine::JsonValue::MakeArray(), values = engine::JsonValue::MakeArray();
    for (auto& [k, v] : pairs) {
        keys.Push(k);
        values.Push(v);
    }
    engine::JsonValue o = engine::JsonValue::MakeObject();
    o.Set("keys", keys);
    o.Set("values", values);
    // The result is text, so passing it as a value to an outer Level embeds it as a quoted string.
    // A full data text is three levels deep: sheet, language, then key.
    return o.Dump();
}

// The gaps are what the lookups test: VACIO is empty in ES_MX and absent from EN_US, and
// ONLY_ENGLISH has no ES_MX level at all.
const std::string kData = Level({
    {"MENU", Level({{"ES_MX", Level({{"HOLA", "Hola"}, {"VACIO", ""}, {"ADIOS", "Adiós"}})},
                    {"EN_US", Level({{"HOLA", "Hello"}, {"ADIOS", "Bye"}})}})},
    {"ONLY_ENGLISH", Level({{"EN_US", Level({{"HOLA", "Hi"}})}})},
});

// A content folder of its own holding only the localization data.
struct LocalizationFixture : ::testing::Test {
    // The test's name is part of the path, so differently named tests do not share a folder. gtest
    // sets the current test before it builds the fixture, so the name is available in this
    // initializer.
    std::string root = (std::filesystem::temp_directory_path() /
                        ("tovra-loc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                           .string();
    // Held by pointer because it must start after the data file is written and end before the
    // folder is removed.
    std::unique_ptr<Harness> h;

    void SetUp() override {
        std::filesystem::create_directories(root + "/resources");
        WriteData(kData);
        h = std::make_unique<Harness>(Harness::Options{root});
        // Answers false when the object carries no FakeText, which is the situation of "Bare" in
        // the missing-element test.
        TextElement::SetWriter([](engine::SceneObject* o, const std::string& s) {
            auto* t = o->GetComponent<FakeText>();
            if (t) t->text = s;
            return t != nullptr;
        });
    }
    void TearDown() override {
        // The world is rooted in this folder, so it has to go before the folder does.
        h.reset();
        std::filesystem::remove_all(root);
    }
    void WriteData(const std::string& text) {
        ASSERT_TRUE(engine::Files::WriteAtomic(root + "/resources/LocalizationData.txt", text));
        // The resource cache may still hold the previous text under the same name; without this
        // the next load could miss what was just written.
        engine::Resources::ClearCache();
    }
};

using LocalizationLookup = LocalizationFixture;

// A miss gives the key followed by a space and a question mark, whether the key, the sheet or the
// language is absent. An empty key follows the same rule and leaves just " ?".
TEST_F(LocalizationLookup, FindsTextsAndFallsBackToTheKeyWithAQuestionMark) {
    EXPECT_EQ(Localization::GetLocalizedString("HOLA", "MENU"), "Hola");
    EXPECT_EQ(Localization::GetLocalizedString("ADIOS", "MENU"), "Adiós");
    // An empty translation is a translation.
    EXPECT_EQ(Localization::GetLocalizedString("VACIO", "MENU"), "");
    EXPECT_EQ(Localization::GetLocalizedString("NADA", "MENU"), "NADA ?");
    EXPECT_EQ(Localization::GetLocalizedString("HOLA", "NO_SHEET"), "HOLA ?");
    // A sheet that lacks the current language answers nothing.
    EXPECT_EQ(Localization::GetLocalizedString("HOLA", "ONLY_ENGLISH"), "HOLA ?");
    EXPECT_EQ(Localization::GetLocalizedString("", ""), " ?");
}

TEST_F(LocalizationLookup, SwitchingTheLanguageTellsSubscribersAndKeepsTheData) {
    int told = 0;
    Localization::onLanguageChanged.Add([&] { ++told; });
    // Kept to compare addresses after the switch: the same table must still be in use, with only
    // the choice of language changed.
    const auto* before = Localization::localizationData();
    Localization::SwitchLanguage("EN_US");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Localization::currentLanguage, "EN_US");
    EXPECT_EQ(Localization::GetLocalizedString("HOLA", "ONLY_ENGLISH"), "Hi");
    // VACIO exists only in ES_MX, so this shows that a lookup does not borrow from the language
    // used before.
    EXPECT_EQ(Localization::GetLocalizedString("VACIO", "MENU"), "VACIO ?");
    EXPECT_EQ(Localization::localizationData(), before);
}

// The unknown sheet must log nothing, so both captured lines come from MENU. ES_MX before EN_US is
// the order of the data text and not alphabetical, so a table that sorted its languages would fail
// here.
TEST_F(LocalizationLookup, DumpSheetKeysLogsTheLanguagesInOrder) {
    engine::Log::ClearCapture();
    Localization::DumpSheetKeys("MENU");
    Localization::DumpSheetKeys("NO_SHEET");
    auto lines = engine::Log::Captured();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "ES_MX");
    EXPECT_EQ(lines[1].text, "EN_US");
}

TEST_F(LocalizationLookup, AMalformedDataTextFailsEveryLookupUntilItLoads) {
    // Each text is paired with a fragment of the error it must log: broken JSON, a repeated sheet,
    // a repeated language, arrays of unequal length (2 keys, 1 value), and a sheet whose text is
    // an array.
    const std::pair<std::string, std::string> bad[] = {
        {"{not json", "not valid JSON"},
        {Level({{"A", Level({})}, {"A", Level({})}}), "same key has already been added. Key: A"},
        {Level({{"A", Level({{"ES_MX", Level({})}, {"ES_MX", Level({})}})}}), "Key: ES_MX"},
        {R"({"keys":["A","B"],"values":["x"]})", "there are 2 keys and 1 values after deserialization"},
        {Level({{"A", "[1, 2]"}}), "sheet \"A\" is not a dictionary"},
    };
    for (auto& [text, why] : bad) {
        SCOPED_TRACE(text);
        WriteData(text);
        // Forgets any table already loaded, so the lookup below has to parse the new text.
        Localization::Reset();
        engine::Log::ClearCapture();
        EXPECT_EQ(Localization::GetLocalizedString("HOLA", "MENU"), "HOLA ?");
        EXPECT_TRUE(engine::Log::Contains(why, engine::LogLevel::Error));
        // A load that fails part way, as on the second of two equal keys, must leave no table
        // rather than a partly filled one.
        EXPECT_EQ(Localization::localizationData(), nullptr);
    }
    // Once the text is right, the next lookup loads it.
    WriteData(kData);
    // No Reset is needed this time: the failed load left no table, so the lookup tries again by
    // itself.
    EXPECT_EQ(Localization::GetLocalizedString("HOLA", "MENU"), "Hola");

    std::filesystem::remove(root + "/resources/LocalizationData.txt");
    engine::Resources::ClearCache();
    // Here the reset matters, because the table loaded just above would otherwise keep answering
    // "Hola" although its file is gone.
    Localization::Reset();
    engine::Log::ClearCapture();
    EXPECT_EQ(Localization::GetLocalizedString("HOLA", "MENU"), "HOLA ?");
    EXPECT_TRUE(engine::Log::Contains("resource \"LocalizationData\" not found", engine::LogLevel::Error));
}

using LocalizedLabels = LocalizationFixture;

// Contrasts two ways of showing a text: UILocalize rewrites its own object at each language
// switch, while the button writes its label only when clicked and leaves it alone in between.
TEST_F(LocalizedLabels, UILocalizeFollowsSwitchesButtonLabelsOnlyOnClick) {
    engine::SceneObject* title = h->Create("Title");
    auto* titleText = title->AddComponent<FakeText>();
    auto* loc = title->AddComponent<UILocalize>();
    loc->key = "HOLA";
    loc->sheet = "MENU";
    // Exists only to be destroyed before the switch; a subscription left behind would then call
    // into a component that is gone.
    engine::SceneObject* gone = h->Create("Gone");
    gone->AddComponent<FakeText>();
    auto* goneLoc = gone->AddComponent<UILocalize>();
    goneLoc->key = "ADIOS";
    goneLoc->sheet = "MENU";

    engine::SceneObject* label = h->Create("Label");
    auto* labelText = label->AddComponent<FakeText>();
    auto* button = h->Create("Button")->AddComponent<ButtonEffectSetLocalizerText>();
    button->sheet = "MENU";
    button->key = "ADIOS";
    button->label = label;

    EXPECT_EQ(titleText->text, ""); // shown from its first frame
    h->StepFrames(1);
    EXPECT_EQ(titleText->text, "Hola");
    EXPECT_EQ(loc->GetLocalizedString(), "Hola");
    button->OnPointerClick();
    EXPECT_EQ(labelText->text, "Adiós");

    engine::DestroyImmediate(gone); // unsubscribes
    Localization::SwitchLanguage("EN_US");
    EXPECT_EQ(titleText->text, "Hello");
    // The label keeps its Spanish text after the switch until the click below.
    EXPECT_EQ(labelText->text, "Adiós");
    // Goes through the message system by name instead of a direct call, so it also needs the
    // handler to be registered under that name.
    engine::CallMessage(button, "OnPointerClick", engine::MessageArg{});
    EXPECT_EQ(labelText->text, "Bye");
}

// A tap on the button itself, as a learner makes it, sets the label.
TEST_F(LocalizedLabels, ARealPointerClickOnTheButtonSetsTheLabel) {
    ASSERT_TRUE(
        h->LoadSceneText(R"({"objects": [{"name": "Canvas", "components": [{"type": "engine.ui.Canvas"}],
        "children": [{"name": "Button",
          "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
                   "anchoredPosition": [0, 0], "sizeDelta": [200, 80]},
          "components": [{"type": "engine.ui.Image", "settings": {"raycastTarget": true}},
                         {"type": "Quarn.Framework.Localization.ButtonEffectSetLocalizerText",
                          "settings": {"sheet": "MENU", "key": "ADIOS"}}]}]}]})"));
    engine::SceneObject* label = h->Create("Label");
    auto* labelText = label->AddComponent<FakeText>();
    engine::SceneObject* button = h->Find("Canvas/Button");
    ASSERT_TRUE(button);
    // The label object is created after the scene loads, so the reference is set in code and not
    // in the scene text.
    button->GetComponent<ButtonEffectSetLocalizerText>()->label = label;
    h->StepFrames(1);

    const auto at = engine::testing::ScriptRunner::ScreenPointOf(button);
    ASSERT_TRUE(at);
    // Press and release get a frame each, so the event system sees the pointer go down and then up
    // on the same element.
    engine::Input::InjectPointer(*at, true);
    h->StepFrames(1);
    EXPECT_EQ(labelText->text, "") << "the press alone sets nothing";
    engine::Input::InjectPointer(*at, false);
    h->StepFrames(1);
    EXPECT_EQ(labelText->text, "Adiós");
}

// "Bare" has no text element and the button has no label. Each logs a warning naming its object,
// the first while frames run and the second on the click.
TEST_F(LocalizedLabels, MissingTextElementsAreReportedNotFatal) {
    auto* loc = h->Create("Bare")->AddComponent<UILocalize>();
    loc->key = "HOLA";
    loc->sheet = "MENU";
    auto* button = h->Create("Button")->AddComponent<ButtonEffectSetLocalizerText>();
    h->StepFrames(1);
    button->OnPointerClick();
    EXPECT_TRUE(engine::Log::Contains("UILocalize on 'Bare': no text element", engine::LogLevel::Warning));
    EXPECT_TRUE(engine::Log::Contains("ButtonEffectSetLocalizerText on 'Button': no label",
                                      engine::LogLevel::Warning));
}

TEST(LocalizationContent, TheShippedDataHoldsTheTextsTheCodeAsksFor) {
    Harness h;
    const LocalizationDataTable* data = Localization::localizationData();
    ASSERT_NE(data, nullptr);
    for (const char* key : {"DIPLOMA_EMAIL_SUBJECT", "DIPLOMA_EMAIL_BODY", "SALUD_FINANCIERA_EMAIL_SUBJECT",
                            "SALUD_FINANCIERA_EMAIL_BODY"}) {
        std::string text = Localization::GetLocalizedString(key, "MAIN_MENU");
        EXPECT_FALSE(text.empty()) << key;
        // A missing key never comes back empty, it comes back as the key plus " ?", so the
        // emptiness check alone would not notice it.
        EXPECT_EQ(text.find(" ?"), std::string::npos) << key;
    }
    EXPECT_EQ(Localization::GetLocalizedString("BOTON_REGISTRARME", "INICIO"), "Registrarme");
    // A sheet without the current language would answer each lookup with the fallback, so ES_MX is
    // required in all of them.
    for (auto& [sheet, languages] : data->entries())
        EXPECT_TRUE(languages.ContainsKey("ES_MX")) << sheet;
}

TEST(LocalizationAuthoring, SpreadsheetCellsSettingsAndServiceRecords) {
    SpreadsheetData cells;
    cells.SetData(0, 3, 2, "Hola");
    cells.SetData(0, 3, 2, "Buenas");
    cells.SetData(1, 12, 1, "x");
    EXPECT_EQ(cells.GetData(0, 3, 2), "Buenas");
    // Cells are stored under the second and third arguments joined by a colon, so the second write
    // to 3, 2 replaces the first. Swapped coordinates, or a worksheet never written, read as an
    // empty string.
    EXPECT_EQ(cells.worksheets[0].count("3:2"), 1u);
    EXPECT_EQ(cells.GetData(0, 2, 3), "");
    EXPECT_EQ(cells.GetData(7, 3, 2), "");

    Harness h;
    auto settings = LocalizationSettings::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->localizationFilePath, "Assets/Resources/LocalizationData.txt");

    auto sheet = engine::Json::FromJson<WorksheetTemplate>(
        R"({"spreadsheetId":"abc","properties":{"title":"Textos"},"sheets":[{"properties":{"sheetId":7,)"
        R"("title":"MAIN_MENU","index":1,"sheetType":"GRID","gridProperties":{"rowCount":40,"columnCount":3}}}]})");
    EXPECT_EQ(sheet.spreadsheetId, "abc");
    EXPECT_EQ(sheet.properties.title, "Textos");
    ASSERT_EQ(sheet.sheets.size(), 1u);
    EXPECT_EQ(sheet.sheets[0].properties.gridProperties.rowCount, 40);
    // Each row is an object with an "array" field, not a bare array, so cells are reached through
    // values[row].array[column].
    auto values =
        engine::Json::FromJson<SheetData>(R"({"range":"A1:C2","values":[{"array":["KEY","ES_MX"]}]})");
    ASSERT_EQ(values.values.size(), 1u);
    EXPECT_EQ(values.values[0].array[1], "ES_MX");
}

} // namespace
