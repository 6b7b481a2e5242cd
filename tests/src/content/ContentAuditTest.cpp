// What every screen must have, over all the shipped content: click actions and messages that reach
// a component answering them, texts that fit their boxes in Andika, narration, and a way back.
// Each check is also shown finding its fault in a small content folder of its own.
#include "ContentAudit.h"

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace content_audit;

namespace {

// Puts each entry on an indented line of its own, starting with a line break so that the list can
// follow a failure message directly. An empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += "\n  " + l;
    return s;
}

// Scenes for eyes, tests and developers, never for a learner: the "... Demo" scenes and the
// backend's harness. They need no narration.
bool ForDevelopers(const std::string& scene) {
    // The size test comes first because size() - 5 would wrap round for shorter names. "UI Demo"
    // has 7 characters, so the comparison starts at 2 and matches " Demo".
    const bool demo = scene.size() > 5 && scene.compare(scene.size() - 5, 5, " Demo") == 0;
    return demo || scene == "Backend Testing";
}

// The scenes that need no way back: the start screen, which the app opens with; the loader, which
// goes on by itself; and the engine's own widget scene, built of engine parts alone for the engine's
// tests and opened only with --scene.
bool NeedsNoWayBack(const Built& b) {
    // Index 0 is the first entry of the build list, so reordering that list changes which scene is
    // exempt.
    return b.buildIndex == 0 || b.name == "Loader" || b.name == "UI Demo";
}

} // namespace

// Problems from all scenes and templates are gathered before the one expectation, so a failing run
// names them all at once, each with its scene or template.
TEST(ContentAudit, EveryClickActionAndMessageReachesAComponentThatAnswersIt) {
    // The harness has to be alive before anything is built, since the checks read the content
    // folder it runs on. The other tests here depend on the same order.
    engine::testing::Harness h;
    std::vector<std::string> problems;
    ForEachBuilt([&](const Built& b) {
        for (auto& p : UnansweredMessages(b))
            problems.push_back(b.name + ": " + p);
    });
    EXPECT_TRUE(problems.empty()) << "misspelt methods or messages, or targets that cannot answer them:"
                                  << Lines(problems);
}

// Fit and font are kept in separate lists because they are put right in different ways, and a text
// that is both too long and in another font shows up in both.
TEST(ContentAudit, EveryTextFitsItsBoxInAndika) {
    engine::testing::Harness h;
    std::vector<std::string> wide, font;
    ForEachBuilt([&](const Built& b) {
        for (auto& p : TextsThatDoNotFit(b))
            wide.push_back(b.name + ": " + p);
        // The engine's widget scene keeps the engine's default font, which its golden picture holds.
        if (b.name != "UI Demo")
            for (auto& p : TextsNotInAndika(b))
                font.push_back(b.name + ": " + p);
    });
    EXPECT_TRUE(wide.empty()) << "texts cut off or spilling out of their box (shorten the text, widen the "
                                 "box or lower the size):"
                              << Lines(wide);
    EXPECT_TRUE(font.empty()) << "texts a learner reads in another font than Andika:" << Lines(font);
}

// Goes through scenes only, as a template by itself need not speak; lesson screens are reached
// through the scene that starts them. A lesson with no clip of its own and a silent first screen
// is listed twice, as a scene and as a screen.
TEST(ContentAudit, EveryNonDemoSceneAndEveryLessonScreenSpeaks) {
    engine::testing::Harness h;
    std::vector<std::string> silent;
    for (const auto& name : engine::SceneManager::BuildList())
        WithScene(name, [&](const Built& b) {
            // The exemptions cover the scene's own narration. The lesson screens below are looked
            // at for every scene, developers' ones included.
            if (!ForDevelopers(name) && name != "Loader" && !HasNarration(b))
                silent.push_back("scene " + name);
            for (auto& screen : SilentLessonScreens(b))
                silent.push_back("scene " + name + ", screen " + screen);
        });
    EXPECT_TRUE(silent.empty())
        << "no narration (no clip of a voice-over clip source, \"isVoiceOver\": true, nor "
           "a clip under audio/narration/; a scene for developers only is named in ForDevelopers):"
        << Lines(silent);
}

// Templates are left out, since a way back belongs to a whole scene. The exemptions are tested
// first, so an exempt scene is not searched.
TEST(ContentAudit, EverySceneButTheStartScreenHasAWayBack) {
    engine::testing::Harness h;
    std::vector<std::string> stuck;
    for (const auto& name : engine::SceneManager::BuildList())
        WithScene(name, [&](const Built& b) {
            if (!NeedsNoWayBack(b) && !HasWayBack(b)) stuck.push_back(name);
        });
    EXPECT_TRUE(stuck.empty())
        << "scenes with no way back (end the canvas with templates/common/Salida.json, "
           "or give the HUD's exit to screens that allow it):"
        << Lines(stuck);
}

// ---- each check finds its fault ----

namespace {

// A content folder with one scene per case, the real fonts and one narration clip source.
struct SmallContent : ::testing::Test {
    // A folder of each test's own: the engine keeps fonts by path for the whole process.
    fs::path root =
        fs::temp_directory_path() / ("tovra-audit-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());

    SmallContent() {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        fs::create_directories(root / "resources");
        fs::create_directories(root / "fonts");
        // Copied before the test starts its harness on root, so PathOf does not yet point into
        // this folder. DejaVuSans is there for the case of a font other than Andika.
        for (const char* f : {"Andika-Regular.ttf", "Andika-Bold.ttf", "DejaVuSans.ttf"})
            fs::copy_file(engine::Content::PathOf(std::string("fonts/") + f), root / "fonts" / f);
        // The two sources differ only in isVoiceOver, so a test that swaps one for the other shows
        // that this flag decides.
        Write("resources/Voz.json", R"({"type": "AudioClipSource", "settings": {"isVoiceOver": true}})");
        Write("resources/Ruido.json", R"({"type": "AudioClipSource", "settings": {"isVoiceOver": false}})");
    }
    // The error code form of remove_all does not throw on a failed removal, which matters in a
    // destructor.
    ~SmallContent() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The stream is a temporary, so the file is closed and complete when the statement ends. It
    // does not create folders: the parent must be one of those made in the constructor.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    // Scenes are named after their file; the build list is written from them.
    void Scenes(const std::vector<std::pair<std::string, std::string>>& scenes) {
        std::string list;
        for (auto& [name, objects] : scenes) {
            Write("scenes/" + name + ".json", R"({"objects": [)" + objects + "]}");
            list += (list.empty() ? "\"" : ", \"") + name + "\"";
        }
        Write("scenes/build.json", R"({"scenes": [)" + list + "]}");
    }
    // children is a run of JSON objects already joined by commas, without one at either end. It
    // may be empty.
    static std::string Canvas(const std::string& children) {
        return R"({"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}], "children": [)" +
               children + "]}";
    }
    // The name doubles as the id, which is how a click written as {"object": "Bien"} finds its
    // target, so names must differ within a scene. more is added straight after the last component
    // and has to begin with a comma.
    static std::string Button(const std::string& name, const std::string& onClick,
                              const std::string& more = "") {
        return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "rect": {"sizeDelta": [200, 80]},
          "components": [{"type": "engine.ui.Image"}, {"type": "engine.ui.Button", "settings": {"onClick": )" +
               onClick + "}}" + more + "]}";
    }
    // The text goes into the JSON as it is, so a quote or backslash in it would have to be escaped
    // by the caller.
    static std::string Label(const std::string& text, int w, int h, int size,
                             const char* font = "Andika-Regular") {
        return R"({"name": "Label", "rect": {"sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(h) +
               R"(]}, "components": [{"type": "engine.ui.Text", "settings": {"text": ")" + text +
               R"(", "font": "fonts/)" + font + R"(.ttf", "fontSize": )" + std::to_string(size) + "}}]}";
    }
    // Runs one check over the scenes and then the templates of the small folder. The lines carry
    // object paths without the scene's name, so tests look for the path.
    std::vector<std::string> All(std::vector<std::string> (*check)(const Built&)) {
        std::vector<std::string> out;
        ForEachBuilt([&](const Built& b) {
            for (auto& p : check(b))
                out.push_back(p);
        });
        return out;
    }
    // The result starts as false and stays so if the scene does not load, because the check is
    // then not called.
    bool Scene(const std::string& name, bool (*check)(const Built&)) {
        bool result = false;
        WithScene(name, [&](const Built& b) { result = check(b); });
        return result;
    }
};

// A substring is enough, so tests can name the part that matters and leave the wording around it
// free.
bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

} // namespace

// Two entries are wrong on purpose: the click LoadScen and the message Cargar, neither of which a
// SceneLoader answers. The rest must pass: LoadScene and DoLoadScene reach Bien's loader,
// SetActive needs no component, the broadcast to Menu is answered by its child Hijo, and the
// Deactivate entry has no message.
TEST_F(SmallContent, AMisspeltMethodOrMessageIsFoundAndTheRightOnesPass) {
    const std::string loader = R"(, {"type": "SceneLoader", "settings": {"sceneToLoad": "Menu"}})";
    Scenes(
        {{"Menu",
          Canvas(Button("Bien", R"([{"target": {"object": "Bien"}, "method": "LoadScene"},
                                                {"target": {"object": "Bien"}, "method": "SetActive", "argument": "false"}])",
                        loader) +
                 "," + Button("Mal", R"([{"target": {"object": "Mal"}, "method": "LoadScen"}])", loader) +
                 "," +
                 Button("Mensajes", "[]", R"(, {"type": "Tovra.Framework.ButtonEffectMessage", "settings": {
                                "messages": [{"target": {"object": "Bien"}, "message": "DoLoadScene"},
                                             {"targets": [{"object": "Bien"}], "message": "Cargar"},
                                             {"target": {"object": "Menu"}, "message": "LoadScene", "broadcast": true},
                                             {"target": {"object": "Bien"}, "activation": "Deactivate"}]}})")) +
              R"(, {"id": "Menu", "name": "Raiz", "children": [)" + Button("Hijo", "[]", loader) + "]}"}});
    engine::testing::Harness h{{root.string()}};
    auto problems = All(UnansweredMessages);
    // The exact count matters as much as the two mentions below, as it shows that none of the
    // right entries was reported.
    EXPECT_EQ(problems.size(), 2u) << Lines(problems);
    EXPECT_TRUE(Mentions(problems, "click action \"LoadScen\" to Canvas/Mal")) << Lines(problems);
    EXPECT_TRUE(Mentions(problems, "message \"Cargar\" to Canvas/Bien")) << Lines(problems);
}

// Corta and Larga hold the same text at the same width, so only the height sets them apart: 60 has
// too little room and 200 has enough. Palabra has height to spare, but its one word is wider than
// 120. Otra fits and is wrong only in its font.
TEST_F(SmallContent, ATextTooLongForItsBoxOrNotInAndikaIsFound) {
    Scenes({{"Cajero", Canvas(R"({"name": "Corta", "rect": {"sizeDelta": [400, 60]}, "children": [)" +
                              Label("¡Muy bien! Respondiste correctamente", 400, 60, 30) + "]}," +
                              R"({"name": "Larga", "rect": {"sizeDelta": [400, 200]}, "children": [)" +
                              Label("¡Muy bien! Respondiste correctamente", 400, 200, 30) + "]}," +
                              R"({"name": "Palabra", "rect": {"sizeDelta": [120, 200]}, "children": [)" +
                              Label("Correctamente", 120, 200, 30) + "]}," +
                              R"({"name": "Otra", "rect": {"sizeDelta": [400, 200]}, "children": [)" +
                              Label("Hola", 400, 200, 30, "DejaVuSans") + "]}," +
                              R"({"name": "Vacia", "rect": {"sizeDelta": [400, 30]}, "children": [)" +
                              Label("", 400, 30, 30) + "]}")}});
    engine::testing::Harness h{{root.string()}};
    auto wide = All(TextsThatDoNotFit);
    EXPECT_EQ(wide.size(), 3u) << Lines(wide);
    EXPECT_TRUE(Mentions(wide, "Canvas/Corta/Label")) << Lines(wide);
    // An empty text has no width and still takes one line, while a box 30 high is lower than the
    // font's line at size 30, so it has room for 0.
    EXPECT_TRUE(Mentions(wide, "Canvas/Vacia/Label"))
        << "what code writes there later has no room" << Lines(wide);
    EXPECT_TRUE(Mentions(wide, "Canvas/Palabra/Label: \"Correctamente\"")) << Lines(wide);
    auto font = All(TextsNotInAndika);
    ASSERT_EQ(font.size(), 1u) << Lines(font);
    EXPECT_TRUE(Mentions(font, "Canvas/Otra/Label")) << Lines(font);
}

// Uno leads to Dos and Dos to Tres, and only Dos uses the clip that is not a voice-over. Callada
// has a label and no audio, and Hablada has the clip in the scene itself.
TEST_F(SmallContent, ASilentSceneAndASilentLessonScreenAreFound) {
    // An empty next leaves the setting out altogether, which makes that screen the end of the
    // chain.
    auto screen = [](const std::string& name, const std::string& next, const char* clip) {
        return R"({"name": ")" + name + R"(", "rect": {}, "components": [
            {"type": "Tovra.Framework.Screen", "settings": {)" +
               (next.empty() ? std::string() : R"("next": {"template": "templates/)" + next + R"(.json"})") +
               R"(}}, {"type": "AudioCueSequence", "settings": {"audioClips": [
                   {"audioClipSource": {"asset": "resources/)" +
               clip + R"(.json"}}]}}]})";
    };
    Write("templates/Uno.json", screen("Uno", "Dos", "Voz"));
    Write("templates/Dos.json", screen("Dos", "Tres", "Ruido"));
    Write("templates/Tres.json", screen("Tres", "", "Voz"));
    Scenes({{"Leccion", R"({"name": "Modulo", "components": [{"type": "Tovra.Framework.ModuleManager",
                             "settings": {"fisrtScreen": {"template": "templates/Uno.json"}}}]})"},
            {"Callada", Canvas(Label("Hola", 400, 80, 30))},
            {"Hablada",
             R"({"name": "Voz", "components": [{"type": "AudioCueSequence", "settings": {"audioClips": [
                             {"audioClipSource": {"asset": "resources/Voz.json"}}]}}]})"}});
    engine::testing::Harness h{{root.string()}};
    EXPECT_FALSE(Scene("Callada", HasNarration));
    EXPECT_TRUE(Scene("Hablada", HasNarration));
    std::vector<std::string> silent;
    WithScene("Leccion", [&](const Built& b) { silent = SilentLessonScreens(b); });
    // Comparing the whole list also shows that Uno and Tres were not reported and that Dos was
    // reported once.
    EXPECT_EQ(silent, std::vector<std::string>{"templates/Dos.json"})
        << "the screen after it, Tres, was reached";
}

// None of the scenes has a HUD, so the answer rests on the buttons alone. Oculta and Salida have
// the same working button, and differ in that Oculta keeps it inside an inactive box.
TEST_F(SmallContent, ASceneWithNoWayBackIsFound) {
    const std::string loader = R"(, {"type": "SceneLoader", "settings": {"sceneToLoad": "Atrapada"}})";
    Scenes({{"Atrapada", Canvas(Button("Nada", R"([{"target": {"object": "Nada"}, "method": "SetActive",
                                                     "argument": "false"}])"))},
            {"Oculta",
             Canvas(R"({"name": "Caja", "active": false, "rect": {}, "children": [)" +
                    Button("Salir", R"([{"target": {"object": "Salir"}, "method": "LoadScene"}])", loader) +
                    "]}")},
            {"Salida", Canvas(Button("Salir", R"([{"target": {"object": "Salir"}, "method": "LoadScene"}])",
                                     loader))}});
    engine::testing::Harness h{{root.string()}};
    // Atrapada comes first in the build list, but HasWayBack is called directly here, so the
    // exemption for the start screen plays no part. Its button is shown and works, yet SetActive
    // does not leave the scene.
    EXPECT_FALSE(Scene("Atrapada", HasWayBack));
    EXPECT_FALSE(Scene("Oculta", HasWayBack)) << "a hidden exit leads nowhere";
    EXPECT_TRUE(Scene("Salida", HasWayBack));
}
