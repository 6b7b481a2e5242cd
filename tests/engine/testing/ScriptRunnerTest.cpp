/*
 * Runs small text scripts against a harness world and checks what they did. Load turns the text
 * into commands, Attach ties the runner to the world, and the commands then run as the harness
 * steps frames. Tests observe the result through a probe component that records the input of each
 * frame, and through the runner's finished, failed and failure state. Screenshots need one more
 * step: FrameDrawn has to be called with the renderer once the frame has been drawn.
 */
#include "engine/testing/ScriptRunner.h"

#include "engine/device/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Test::Scripting {

// What the frame's input looked like to a component, frame by frame.
struct InputProbe : engine::Component {
    struct Frame {
        bool down, held, up;
        engine::Vector2 at;
        std::string text;
        bool keyDown;
    };
    // The probe is created before any stepping, so index 0 is the first frame a script runs in.
    std::vector<Frame> frames;
    // Copies the state on each update, because presses, releases and typed text last a single
    // frame and could not be read after the run.
    void Update() override {
        frames.push_back({engine::Input::GetMouseButtonDown(0), engine::Input::GetMouseButton(0),
                          engine::Input::GetMouseButtonUp(0), engine::Input::mousePosition(),
                          engine::Input::inputString(), engine::Input::anyKeyDown()});
    }
};

// Stands in for the UI's text: a string setting named "text".
struct Label : engine::Component {
    std::string text;
    // The text is published as a setting, which is how expect-text can read it without knowing
    // this type.
    static void Register(engine::TypeBuilder<Label>& t) {
        t.Base<engine::Component>();
        t.Setting("text", &Label::text);
    }
};
TOVRA_REGISTER_TYPE(Label, "Test.Scripting.Label");

} // namespace Test::Scripting

using engine::testing::ScriptRunner;
using Test::Scripting::InputProbe;
using Test::Scripting::Label;

namespace {

struct ScriptFixture : ::testing::Test {
    void SetUp() override {
        // Input is static state shared by all tests; it is cleared before and after each one so
        // that a held button or pointer position cannot leak.
        engine::Input::Reset();
        engine::Camera::SetScreenSize(1280, 800);
        probe = h.Create("Probe")->AddComponent<InputProbe>();
    }
    void TearDown() override { engine::Input::Reset(); }
    // Loads and plays the script until it ends or the frames run out; the frames it took.
    int Play(const std::string& text, int maxFrames = 2000) {
        std::string error;
        // A script that fails to load marks the test as failed here, with the parser's message,
        // but does not stop it.
        EXPECT_TRUE(runner.Load(text, "s.txt", &error)) << error;
        runner.Attach(h.world());
        int n = 0;
        // The frame limit keeps a script that never ends from hanging the test run.
        while (!runner.finished() && n < maxFrames) {
            h.StepFrames(1);
            ++n;
        }
        return n;
    }
    // With the default orthographic size the view shows 80 pixels a unit, as the drag test relies
    // on: x -2 lands on 640 - 160 = 480.
    engine::Camera* WorldCamera() {
        auto* o = h.Create("Camera");
        o->transform().localPosition = {0, 0, -10};
        return o->AddComponent<engine::Camera>();
    }
    engine::testing::Harness h;
    ScriptRunner runner;
    InputProbe* probe = nullptr;
};

} // namespace

TEST(ScriptParse, ErrorsNameTheLineAndNothingRuns) {
    struct Case {
        const char* script;
        const char* wants;
    };
    const Case cases[] = {
        {"wait 1\n\njump Canvas\n", "s.txt line 3: jump Canvas: unknown command 'jump'"},
        {"# comment\nwait soon\n", "line 2: wait soon: wait needs a number of seconds"},
        {"wait -1\n", "line 1:"},
        {"click\n", "line 1: click: click needs an object path"},
        {"drag A\n", "line 1: drag A: drag needs two object paths"},
        {"drag \"A B\n", "line 1:"},
        {"type\n", "type needs a text"},
        {"type \"\"\n", "type needs a text"},
        {"type ab\\q\n", "unknown escape \\q"},
        {"expect-text Only\n", "line 1:"},
        {"quit now\n", "quit takes nothing after it"},
        {"  \n\t# x\nshot\n", "line 3: shot: shot needs a file"},
    };
    for (auto& c : cases) {
        ScriptRunner r;
        std::string error;
        EXPECT_FALSE(r.Load(c.script, "s.txt", &error)) << c.script;
        EXPECT_NE(error.find(c.wants), std::string::npos) << error;
        // Loading is all or nothing: in the first case the valid "wait 1" before the bad line is
        // dropped too.
        EXPECT_TRUE(r.commands().empty());
    }
}

TEST(ScriptParse, ArgumentsQuotesAndEscapes) {
    ScriptRunner r;
    std::string error;
    ASSERT_TRUE(r.Load("# a demo\n"
                       "click Canvas/HUD/Continue Button\n"
                       "drag \"Canvas/Item A\" Canvas/Target\n"
                       "type \" hola\\n\"\n"
                       "until-active Canvas/Panel 2.5\n"
                       "until-active Canvas/Panel\n"
                       "expect-text \"Canvas/The Label\" Hola mundo\n"
                       "expect-log \"Campaign ID 0 set from settings.\"\n"
                       "key Left Shift\n",
                       "s.txt", &error))
        << error;
    auto& c = r.commands();
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0].line, 2);
    // A command with one path takes the rest of the line, so spaces need no quotes. With two
    // paths, as in drag, quotes are needed to show where a path with spaces ends.
    EXPECT_EQ(c[0].args[0], "Canvas/HUD/Continue Button");
    EXPECT_EQ(c[1].args, (std::vector<std::string>{"Canvas/Item A", "Canvas/Target"}));
    // Quotes keep the leading space, and the escape has become a real line break.
    EXPECT_EQ(c[2].args[0], " hola\n");
    EXPECT_EQ(c[3].number, 2.5);
    // The number at the end is split off as the timeout and is not part of the path; without one
    // the timeout is 10 seconds.
    EXPECT_EQ(c[3].args[0], "Canvas/Panel");
    EXPECT_EQ(c[4].number, 10);
    // The first argument ends at its closing quote, and the rest of the line is the text, spaces
    // included.
    EXPECT_EQ(c[5].args, (std::vector<std::string>{"Canvas/The Label", "Hola mundo"}));
    EXPECT_EQ(c[6].args[0], "Campaign ID 0 set from settings.");
    EXPECT_EQ(c[7].args[0], "Left Shift");
}

TEST_F(ScriptFixture, ExpectLogPassesOnALoggedLineAndFailsNamingTheLine) {
    // Logged before the runner is loaded or attached, yet the first command finds it. It also
    // matches on part of the line.
    engine::Log::Info("Campaign ID 0 set from settings.");
    Play("expect-log Campaign ID 0\nwait 0.1\nexpect-log nobody said this\nquit\n");
    EXPECT_TRUE(runner.failed());
    EXPECT_EQ(runner.failure(),
              "s.txt line 3: expect-log nobody said this: no line of the log contains \"nobody said this\"");
    EXPECT_TRUE(h.world().quitRequested());
    // The failure is written to the log as well, with the script name and line.
    EXPECT_TRUE(engine::Log::Contains("Script failed: s.txt line 3"));
}

TEST_F(ScriptFixture, LinesLoggedWhileTheScriptRunsAreSeenEvenAfterTheCaptureIsCleared) {
    runner.Load("wait 0.05\nexpect-log late line\n", "s.txt", nullptr);
    runner.Attach(h.world());
    h.StepFrames(1);
    engine::Log::Info("a late line");
    // The line is removed from the capture before expect-log runs, so the runner has to have noted
    // it when it was logged. The wait of 0.05 s is 3 frames, which keeps the check from running
    // too early.
    engine::Log::ClearCapture();
    h.StepFrames(10);
    EXPECT_TRUE(runner.finished());
    EXPECT_FALSE(runner.failed()) << runner.failure();
}

TEST_F(ScriptFixture, WaitTakesItsSecondsOfAppTime) {
    int frames = Play("wait 0.5\nquit\n");
    EXPECT_FALSE(runner.failed());
    // 30 frames of 1/60 s pass before the quit runs in the 31st.
    EXPECT_EQ(frames, 31);
    EXPECT_TRUE(h.world().quitRequested());
}

TEST_F(ScriptFixture, UntilActiveWaitsForTheObjectOrFailsAfterItsTimeout) {
    auto* panel = h.Create("Panel");
    panel->SetActive(false);
    runner.Load("until-active Panel 1\nquit\n", "s.txt", nullptr);
    runner.Attach(h.world());
    // 20 frames are a third of a second, well within the timeout of 1 s, so the runner must still
    // be waiting.
    h.StepFrames(20);
    EXPECT_FALSE(runner.finished());
    panel->SetActive(true);
    h.StepFrames(2);
    EXPECT_TRUE(runner.finished());
    EXPECT_FALSE(runner.failed());

    ScriptRunner late;
    panel->SetActive(false);
    late.Load("wait 0\nuntil-active Panel 0.5\n", "t.txt", nullptr);
    late.Attach(h.world());
    h.StepFrames(25);
    EXPECT_FALSE(late.failed());
    h.StepFrames(10);
    EXPECT_TRUE(late.failed());
    EXPECT_EQ(late.failure(), "t.txt line 2: until-active Panel 0.5: Panel is still not active after 0.5 s");
}

TEST_F(ScriptFixture, ClickPressesOneFrameAndReleasesTheNextOverTheObjectTheCameraSees) {
    WorldCamera()->orthographicSize = 5;
    h.Create("Target")->transform().localPosition = {1, 1, 0};
    Play("click Target\n");
    ASSERT_FALSE(runner.failed()) << runner.failure();
    ASSERT_GE(probe->frames.size(), 2u);
    auto& f0 = probe->frames[0];
    auto& f1 = probe->frames[1];
    // The press and the release fall in consecutive frames, and the button no longer counts as
    // held in the frame that releases it.
    EXPECT_TRUE(f0.down && f0.held && !f0.up);
    EXPECT_TRUE(!f1.down && !f1.held && f1.up);
    // World (1,1) is 640 + 80 = 720 across and 400 - 80 = 320 down, as world y points up and
    // screen y down.
    EXPECT_NEAR(f0.at.x, 720, 1e-3);
    EXPECT_NEAR(f0.at.y, 320, 1e-3);
}

TEST_F(ScriptFixture, PointerCommandsFailOnMissingInactiveOrUnplacedObjects) {
    h.Create("Hidden")->SetActive(false);
    // Active, but this test creates no camera that could place it on the screen.
    h.Create("Nowhere");
    struct Case {
        const char* script;
        const char* wants;
    };
    const Case cases[] = {
        {"click Missing\n", "s.txt line 1: click Missing: no object at Missing"},
        {"down Hidden\n", "Hidden is not active"},
        {"drag Nowhere Nowhere\n", "Nowhere has no place on the screen"},
    };
    for (auto& c : cases) {
        // A new runner for each case, so a failure from one script cannot satisfy the checks of
        // the next.
        ScriptRunner r;
        ASSERT_TRUE(r.Load(c.script, "s.txt", nullptr));
        r.Attach(h.world());
        h.StepFrames(1);
        EXPECT_TRUE(r.failed());
        EXPECT_NE(r.failure().find(c.wants), std::string::npos) << r.failure();
    }
}

TEST_F(ScriptFixture, DragMovesWithThePointerHeldAndReleasesOverTheTarget) {
    WorldCamera();
    h.Create("From")->transform().localPosition = {-2, 0, 0};
    h.Create("To")->transform().localPosition = {2, 0, 0};
    Play("drag From To\n");
    ASSERT_FALSE(runner.failed()) << runner.failure();
    auto& f = probe->frames;
    // One frame to press, ten to move and one to release. Fatal, because the checks below index up
    // to 11.
    ASSERT_GE(f.size(), 12u);
    EXPECT_TRUE(f[0].down);
    EXPECT_NEAR(f[0].at.x, 480, 1e-3);
    // The pointer has to advance in each frame while held; a jump straight to the target would
    // fail here.
    for (std::size_t i = 1; i < 11; ++i) {
        EXPECT_TRUE(f[i].held) << i;
        EXPECT_GT(f[i].at.x, f[i - 1].at.x) << i;
    }
    EXPECT_TRUE(f[11].up);
    EXPECT_NEAR(f[11].at.x, 800, 1e-3);
}

TEST_F(ScriptFixture, TypeSendsOneCharacterAFrameEachWithItsKeyDown) {
    // The doubled backslash is C++ escaping; the script itself contains \b, which types a
    // backspace.
    Play("type añ\\b\n");
    std::vector<std::string> typed;
    // Frames without text are skipped, so the test fixes the order of the characters and not the
    // frames they fall in.
    for (auto& f : probe->frames)
        if (!f.text.empty()) {
            typed.push_back(f.text);
            EXPECT_TRUE(f.keyDown);
        }
    // "ñ" takes two bytes in UTF-8 but must arrive whole in one frame.
    EXPECT_EQ(typed, (std::vector<std::string>{"a", "ñ", "\b"}));
}

TEST_F(ScriptFixture, KeyIsDownForOneFrameAndReturnTypesANewLine) {
    Play("key Return\n");
    ASSERT_GE(probe->frames.size(), 2u);
    EXPECT_EQ(probe->frames[0].text, "\n");
    EXPECT_TRUE(probe->frames[0].keyDown);
    // Once the script has ended the key is up again.
    EXPECT_FALSE(engine::Input::GetKey("Return"));
}

TEST_F(ScriptFixture, ExpectTextReadsTheTextSettingOfTheObject) {
    auto* o = h.Create("Canvas");
    auto* l = h.Create("Label", o)->AddComponent<Label>();
    l->text = "Hola";
    Play("expect-text Canvas/Label Hola\nexpect-text Canvas/Label Adiós\n");
    EXPECT_EQ(runner.failure(),
              "s.txt line 2: expect-text Canvas/Label Adiós: the text is \"Hola\", not \"Adiós\"");

    ScriptRunner r;
    // Canvas itself has no text setting. Its child Label does, but children are not searched.
    r.Load("expect-text Canvas no text here\n", "s.txt", nullptr);
    r.Attach(h.world());
    h.StepFrames(1);
    EXPECT_NE(r.failure().find("Canvas has no text"), std::string::npos) << r.failure();
}

TEST_F(ScriptFixture, ShotWritesThePictureOfTheFrameDrawn) {
    engine::RendererOptions options;
    options.headless = true;
    auto renderer = engine::Renderer::Create(options);
    ASSERT_TRUE(renderer);
    std::string file = h.dataDir() + "/shot.png";
    runner.Load("shot " + file + "\n", "s.txt", nullptr);
    runner.Attach(h.world());
    h.StepFrames(1);
    // Drawn after the step that ran the command: the picture is taken when FrameDrawn is called,
    // so it shows this colour.
    renderer->Clear({0, 200, 0, 255});
    runner.FrameDrawn(*renderer);
    auto pic = engine::ImageCodec::LoadFile(file);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Width(), 1280);
    EXPECT_EQ(pic->GetPixel(5, 5), (engine::Color32{0, 200, 0, 255}));

    ScriptRunner bad;
    // The directory does not exist, so writing fails. That becomes a script failure naming the
    // command's line, although it surfaces after the step.
    bad.Load("shot " + h.dataDir() + "/no/such/dir/x.png\n", "s.txt", nullptr);
    bad.Attach(h.world());
    h.StepFrames(1);
    bad.FrameDrawn(*renderer);
    EXPECT_TRUE(bad.failed());
    EXPECT_NE(bad.failure().find("line 1"), std::string::npos);
}
