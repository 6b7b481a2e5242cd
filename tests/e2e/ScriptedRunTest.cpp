// The tovra program itself, driven from outside by a script as a demo or a content check would.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Outcome = e2e::TovraRun;

// The output file always has the same name, so the run's text sits beside its script and data and
// goes away with the folder.
Outcome Tovra(const std::vector<std::string>& args, const fs::path& dir) {
    return e2e::RunTovra(args, dir / "output.txt");
}

// Googletest builds a new fixture for each test, so no test sees another's data or script. The
// folder lives until the test body ends, which lets a test read its pictures after the program has
// exited.
struct ScriptedRun : ::testing::Test {
    // Meant to be called once per test: a second call would write over script.txt and start on the
    // data folder the first run used.
    Outcome Play(const std::string& script, const std::vector<std::string>& extra = {},
                 const std::string& scene = "Inicio") {
        // Script() writes the file while this list is being built, so it exists before the program
        // starts.
        std::vector<std::string> args{
            "--headless", "--data-dir",         (folder.path() / "data").string(), "--scene", scene,
            "--script",   folder.Script(script)};
        args.insert(args.end(), extra.begin(), extra.end());
        return Tovra(args, folder.path());
    }
    // With TOVRA_E2E_SHOTS set, the pictures of all these tests land in one "e2e" folder, so their
    // names must differ from test to test.
    e2e::RunFolder folder{"e2e"};
};

} // namespace

TEST_F(ScriptedRun, APassingScriptExitsCleanlyAndLeavesItsPictures) {
    // Two ways of taking a picture: during.png comes from the script's shot command, out.png from
    // the --screenshot option.
    fs::path shot = folder.Shot("during.png"), last = folder.Shot("out.png");
    Outcome r = Play("# the start scene comes up\n"
                     "wait 0.5\n"
                     "expect-log \"Campaign ID 0 set from settings.\"\n"
                     "shot " +
                         shot.string() + "\n",
                     {"--screenshot", last.string()});
    // The script has no quit, so reaching its end must be enough to exit with 0.
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* name : {"during.png", "out.png"}) {
        auto pic = folder.Load(name);
        EXPECT_EQ(pic.Width(), 1280) << name;
        EXPECT_EQ(pic.Height(), 800) << name;
    }
}

TEST_F(ScriptedRun, AFailedExpectationExitsNonZeroNamingTheLine) {
    Outcome r = Play("wait 0.2\n\nexpect-log \"a line nobody writes\"\nwait 100\n");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("script.txt line 3: expect-log \"a line nobody writes\""), std::string::npos)
        << r.output;
}

TEST_F(ScriptedRun, AMalformedScriptIsRefusedBeforeAnythingRuns) {
    Outcome r = Play("wait 1\nclick\n");
    // A script that cannot be parsed gives 2, which sets it apart from the 1 of a failed
    // expectation.
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("line 2: click"), std::string::npos) << r.output;
    // The start scene logs this text in the passing run above. Its absence shows that the valid
    // first line was not played before the second was refused.
    EXPECT_EQ(r.output.find("Campaign ID"), std::string::npos) << r.output;
}

TEST_F(ScriptedRun, TheUiDemoAnswersClicksDragsAndTyping) {
    fs::path before = folder.Shot("before.png"), after = folder.Shot("after.png");
    // The first shot must come before any input, as it is what the last one is compared with.
    // Backspace takes off the closing question mark, so the expected text ends in "ahorras".
    Outcome r = Play("shot " + before.string() +
                         "\n"
                         "click Canvas/Widgets/ClickButton\n"
                         "until-active Canvas/Widgets/Clicked 2\n"
                         "drag Canvas/Widgets/Slider/HandleArea/Handle Canvas/Widgets/Slider/Background\n"
                         "click Canvas/Widgets/Field\n"
                         "type ¿Cuánto ahorras?\n"
                         "key Backspace\n"
                         "expect-text Canvas/Widgets/Field/Text ¿Cuánto ahorras\n"
                         "shot " +
                         after.string() + "\n",
                     {}, "UI Demo");
    // Stops here on failure, because the comparisons below need both pictures.
    ASSERT_EQ(r.status, 0) << r.output;
    auto a = folder.Load("before.png");
    auto b = folder.Load("after.png");
    // The slider's fill reaches further right, and the field now holds text.
    auto differs = [&](int x, int y) { return !(a.GetPixel(x, y) == b.GetPixel(x, y)); };
    EXPECT_TRUE(differs(300, 424)) << "slider unchanged";
    bool fieldChanged = false;
    // One pixel could fall between letters, so every second pixel of the row from 80 to 298 is
    // tried until one differs.
    for (int x = 80; x < 300 && !fieldChanged; x += 2)
        fieldChanged = differs(x, 712);
    EXPECT_TRUE(fieldChanged) << "field unchanged";
}

TEST(TovraHelp, NamesTheScriptCommandsTheDataFolderInUseAndWhereTheLogGoes) {
    e2e::RunFolder folder("help");
    const fs::path dir = folder.path();
    Outcome r = Tovra({"--help"}, dir);
    EXPECT_EQ(r.status, 0);
    for (const char* w :
         {"--script FILE", "--screenshot FILE", "until-active PATH [TIMEOUT]", "expect-text PATH TEXT"})
        EXPECT_NE(r.output.find(w), std::string::npos) << w;
    EXPECT_NE(r.output.find("log          standard error (--log-file FILE keeps a copy)"), std::string::npos)
        << r.output;

    // The folder and the log file of this command line; asking for help makes neither.
    const fs::path data = dir / "tablet", log = dir / "run.log";
    // --help stands last here and must still report the folder and log named before it.
    r = Tovra({"--data-dir", data.string(), "--log-file", log.string(), "--help"}, dir);
    EXPECT_EQ(r.status, 0);
    // The line end in the search makes sure the path is printed whole, with nothing added after
    // it.
    EXPECT_NE(r.output.find("data folder  " + data.string() + "\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("settings     " + (data / "settings.json").string()), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("log          standard error and " + log.string()), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(data));
    EXPECT_FALSE(fs::exists(log));
}

// A newcomer's first question of the run script: answered without installing, building, starting a
// backend or making a database.
TEST(RunScriptHelp, SaysWhereTheDataFolderAndTheLogAreAndStartsNothing) {
    e2e::RunFolder folder("runhelp");
    const fs::path data = folder.path() / "tablet";
    // The script is pointed at the folder of the program already built, so it has no reason to
    // build one.
    const std::string build = fs::path(TOVRA_EXE).parent_path().string();
    Outcome r = e2e::RunProgram({"/bin/bash", std::string(TOVRA_SOURCE_DIR) + "/scripts/run.sh", "--help",
                                 "--data-dir", data.string()},
                                folder.path() / "output.txt", 60,
                                {"TOVRA_BUILD_DIR=" + build, "HOME=" + folder.path().string()});
    // HOME is the scratch folder, so whatever the script might put under the home folder stays out
    // of the real one.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Usage: bash scripts/run.sh"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("data folder  " + data.string() + "\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("app log      standard error"), std::string::npos) << r.output;
    // The app's own options follow, for the same command line.
    EXPECT_NE(r.output.find("--script FILE"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("tovra-backend at"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(data)) << "no data folder, no backend database";
}
