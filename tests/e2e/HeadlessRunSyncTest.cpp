// The program as a user runs it: pending user files in its data folder, the settings pointing at a
// tovra-backend, and the files are accepted by the time it quits.
#include "TovraProcess.h"
#include "support/LoopbackBackend.h"
#include "userdata/UserData.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {} // namespace

// Checks both sides of a start-up pass: what the backend's answer writes back into each user file,
// and what the program's output must not reveal.
TEST(HeadlessRun, LeavesThePendingUserFilesAcceptedByTheBackend) {
    fs::path dir = fs::temp_directory_path() / ("tovra_headless_sync_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // The backend's database sits beside the data folder, not in it, so the program finds only the
    // user files there.
    testsupport::RealBackend server((dir / "backend.db").string());
    ASSERT_GT(server.port, 0);

    std::vector<std::string> codes = {"0801199011111", "0801199022222"};
    for (auto& code : codes) {
        // A pending user: user_id and modified_at are left unset here, and finding both filled
        // after the run is the proof of acceptance. The lesson with one finished topic lets
        // processed_at be checked as well.
        UserData u(code);
        u.first_name = "Luis";
        u.password = "clave-" + code;
        Lesson lesson(2);
        auto topic = std::make_shared<LessonTopic>(21);
        topic->begin_date = "2026-03-01 09:00:00";
        topic->end_date = "2026-03-01 09:02:00";
        lesson.topic_played.push_back(topic);
        u.lessons_played.push_back(lesson);
        ASSERT_TRUE(engine::Files::WriteAtomic((dir / "data" / ("userDataCache_" + code + ".db")).string(),
                                               engine::Json::ToJson(UserDataContainer(u))));
    }

    // Only the exit status is kept; the output is read back from output.txt when needed.
    int status =
        e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--run-for", "20"},
                      dir / "output.txt", 120,
                      {"TOVRA_DEVELOPMENT_HOST=" + server.base(), "TOVRA_APP_TOKEN=" + testsupport::kAppToken,
                       "TOVRA_CONNECTIVITY_URL=" + server.base() + "/", "TOVRA_AUDIO=none",
                       "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"})
            .status;
    EXPECT_EQ(status, 0) << engine::Files::Read((dir / "output.txt").string()).value_or("");
    for (auto& code : codes) {
        SCOPED_TRACE(code);
        // Declared inside the loop, so values read for one user cannot pass for the next one's.
        UserDataContainer c;
        auto text = engine::Files::Read((dir / "data" / ("userDataCache_" + code + ".db")).string());
        // The && stops before text is dereferenced when the file could not be read.
        ASSERT_TRUE(text && engine::Json::FromJsonOverwrite(*text, c));
        EXPECT_FALSE(c.user_json.modified_at.empty());
        EXPECT_FALSE(c.user_json.user_id.empty());
        ASSERT_EQ(c.user_json.lessons_played.size(), 1u);
        EXPECT_FALSE(c.user_json.lessons_played[0].processed_at.empty());
    }
    auto log = engine::Files::Read((dir / "output.txt").string()).value_or("");
    // The token reached the program through its environment and the password, "clave-" plus the
    // code, through the user file; neither may be printed.
    EXPECT_EQ(log.find(testsupport::kAppToken), std::string::npos);
    EXPECT_EQ(log.find("clave-0801199011111"), std::string::npos);
    fs::remove_all(dir);
}
