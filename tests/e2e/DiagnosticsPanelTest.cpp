// The start screen's diagnostics panel as staff use it: opened from its corner, it lists which user
// files the backend holds and which still wait, shows the connection, and starts a pass by hand.
#include "RunFolder.h"
#include "TovraProcess.h"
#include "support/LoopbackBackend.h"
#include "userdata/UserData.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using engine::Color32;

namespace {

// Letters on the panel's pale boxes: pixels much darker than the box.
int Ink(const engine::Texture& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color32 c = t.GetPixel(x, y);
            n += c.r + c.g + c.b < 3 * 150;
        }
    return n;
}

bool Green(Color32 c) {
    return std::abs(c.r - 0x27) < 12 && std::abs(c.g - 0xae) < 12 && std::abs(c.b - 0x60) < 12;
}

void WriteUser(const fs::path& dir, const std::string& code, bool accepted) {
    UserData u(code);
    u.first_name = "Marta";
    u.password = "clave-" + code;
    if (accepted) {
        u.user_id = "7";
        u.modified_at = "2026-03-01 10:00:00";
    }
    ASSERT_TRUE(engine::Files::WriteAtomic((dir / ("userDataCache_" + code + ".db")).string(),
                                           engine::Json::ToJson(UserDataContainer(u))));
}

struct PanelRun : e2e::RunFolder {
    PanelRun() : e2e::RunFolder("diagnostics") { e2e::MarkStartTourSeen(path() / "data"); }
    int Run(const std::string& script, const std::vector<std::string>& env) const {
        auto run = e2e::RunTovra(
            {"--headless", "--data-dir", (path() / "data").string(), "--script", Script(script)},
            path() / "output.txt", 120, env);
        EXPECT_EQ(run.status, 0) << run.output;
        return run.status;
    }
};

// Where the panel's parts are at 1280x800.
constexpr int kListTop = 270, kListBottom = 455;
constexpr int kPendingLeft = 225, kPendingRight = 615, kSynchedLeft = 665, kSynchedRight = 1055;
constexpr int kMessageTop = 510, kMessageBottom = 612;

} // namespace

TEST(DiagnosticsPanel, OnlineItListsTheFilesByStateAndAPassByHandWritesItsLines) {
    PanelRun r;
    testsupport::RealBackend server((r.path() / "backend.db").string());
    ASSERT_GT(server.port, 0);
    WriteUser(r.path() / "data", "0801199011111", false);

    // The start-up pass runs first; the panel opened after it finds the user accepted.
    r.Run("wait 3\n"
          "click Canvas/SyncCorner\n"
          "wait 2\n"
          "shot " +
              r.Shot("1_open.png") +
              "\n"
              "click Canvas/DiagnosticsPanel/Card/SyncButton\n"
              "wait 3\n"
              "shot " +
              r.Shot("2_synched.png") +
              "\n"
              "click Canvas/DiagnosticsPanel/Card/CloseButton\n"
              "wait 0.5\n"
              "shot " +
              r.Shot("3_closed.png") + "\n",
          {"TOVRA_DEVELOPMENT_HOST=" + server.base(), "TOVRA_APP_TOKEN=" + testsupport::kAppToken,
           "TOVRA_CONNECTIVITY_URL=" + server.base() + "/", "TOVRA_AUDIO=none", "SDL_VIDEODRIVER=dummy",
           "SDL_AUDIODRIVER=dummy"});

    auto open = r.Load("1_open.png");
    EXPECT_TRUE(Green(open.GetPixel(238, 184))) << "the connected mark is on";
    EXPECT_EQ(Ink(open, kPendingLeft, kListTop, kPendingRight, kListBottom), 0);
    EXPECT_GT(Ink(open, kSynchedLeft, kListTop, kSynchedRight, kListBottom), 100);

    // The pass by hand ends with its closing line in the message box.
    auto synched = r.Load("2_synched.png");
    EXPECT_GT(Ink(synched, kPendingLeft, kMessageTop, kSynchedRight, kMessageBottom), 100);
    EXPECT_EQ(Ink(synched, kPendingLeft, kListTop, kPendingRight, kListBottom), 0);

    // Closed, the start screen's two choices are there again, unshaded.
    auto closed = r.Load("3_closed.png");
    Color32 choice = closed.GetPixel(400, 440);
    EXPECT_TRUE(std::abs(choice.r - 0x2f) < 12 && std::abs(choice.g - 0x80) < 12 &&
                std::abs(choice.b - 0xed) < 12);
}

TEST(DiagnosticsPanel, OfflineItListsThePendingFileAndTheSyncButtonIsLocked) {
    PanelRun r;
    WriteUser(r.path() / "data", "0801199022222", false);
    WriteUser(r.path() / "data", "0801199033333", true);
    // A closed port: nothing answers, so the app stays offline.
    r.Run("click Canvas/SyncCorner\n"
          "wait 2\n"
          "shot " +
              r.Shot("offline.png") +
              "\n"
              "click Canvas/DiagnosticsPanel/Card/SyncButton\n"
              "wait 1\n"
              "shot " +
              r.Shot("offline_pressed.png") + "\n",
          {"TOVRA_DEVELOPMENT_HOST=http://127.0.0.1:9", "TOVRA_CONNECTIVITY_URL=http://127.0.0.1:9/",
           "TOVRA_APP_TOKEN=" + testsupport::kAppToken, "TOVRA_AUDIO=none", "SDL_VIDEODRIVER=dummy",
           "SDL_AUDIODRIVER=dummy"});

    auto shot = r.Load("offline.png");
    EXPECT_FALSE(Green(shot.GetPixel(238, 184)));
    EXPECT_GT(Ink(shot, kPendingLeft, kListTop, kPendingRight, kListBottom), 100);
    EXPECT_GT(Ink(shot, kSynchedLeft, kListTop, kSynchedRight, kListBottom), 100);
    // The locked button does nothing: no line is written.
    auto pressed = r.Load("offline_pressed.png");
    EXPECT_EQ(Ink(pressed, kPendingLeft, kMessageTop, kSynchedRight, kMessageBottom), 0);
    auto file = engine::Files::Read((r.path() / "data" / "userDataCache_0801199022222.db").string());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->find("\"modified_at\":\"2"), std::string::npos) << "still pending";
}
