// The tovra program itself, driven from outside by a script as a demo or a content check would.
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1; // exit status; -1 when it did not end by itself
    std::string output;
};

// Starts the program with an argument vector (no shell), its output into a file; kills it when it
// outlives the limit.
Outcome Tovra(const std::vector<std::string>& args, const fs::path& dir, int limitSeconds = 60) {
    Outcome r;
    fs::path out = dir / "output.txt";
    std::vector<std::string> all{TOVRA_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int st = 0;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

struct ScriptedRun : ::testing::Test {
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tovra-e2e-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path Script(const std::string& text) {
        fs::path p = dir / "script.txt";
        std::ofstream(p) << text;
        return p;
    }
    Outcome Play(const std::string& script, const std::vector<std::string>& extra = {},
                 const std::string& scene = "Inicio") {
        std::vector<std::string> args{"--headless", "--data-dir", (dir / "data").string(), "--scene",
                                      scene,        "--script",   Script(script).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Tovra(args, dir);
    }
    fs::path dir;
};

} // namespace

TEST_F(ScriptedRun, APassingScriptExitsCleanlyAndLeavesItsPictures) {
    fs::path shot = dir / "during.png", last = dir / "out.png";
    Outcome r = Play("# the start scene comes up\n"
                     "wait 0.5\n"
                     "expect-log \"Campaign ID 0 set from settings.\"\n"
                     "shot " +
                         shot.string() + "\n",
                     {"--screenshot", last.string()});
    EXPECT_EQ(r.status, 0) << r.output;
    for (auto& p : {shot, last}) {
        auto pic = engine::ImageCodec::LoadFile(p.string());
        ASSERT_TRUE(pic) << p;
        EXPECT_EQ(pic->Width(), 1280);
        EXPECT_EQ(pic->Height(), 800);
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
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("line 2: click"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Campaign ID"), std::string::npos) << r.output;
}

TEST_F(ScriptedRun, TheUiDemoAnswersClicksDragsAndTyping) {
    fs::path before = dir / "before.png", after = dir / "after.png";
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
    ASSERT_EQ(r.status, 0) << r.output;
    auto a = engine::ImageCodec::LoadFile(before.string());
    auto b = engine::ImageCodec::LoadFile(after.string());
    ASSERT_TRUE(a && b);
    // The slider's fill reaches further right, and the field now holds text.
    auto differs = [&](int x, int y) { return !(a->GetPixel(x, y) == b->GetPixel(x, y)); };
    EXPECT_TRUE(differs(300, 424)) << "slider unchanged";
    bool fieldChanged = false;
    for (int x = 80; x < 300 && !fieldChanged; x += 2)
        fieldChanged = differs(x, 712);
    EXPECT_TRUE(fieldChanged) << "field unchanged";
}

TEST(TovraHelp, NamesTheScriptCommands) {
    fs::path dir = fs::temp_directory_path();
    Outcome r = Tovra({"--help"}, dir);
    EXPECT_EQ(r.status, 0);
    for (const char* w :
         {"--script FILE", "--screenshot FILE", "until-active PATH [TIMEOUT]", "expect-text PATH TEXT"})
        EXPECT_NE(r.output.find(w), std::string::npos) << w;
}
