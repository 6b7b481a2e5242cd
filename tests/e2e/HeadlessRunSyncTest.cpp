// The program as a user runs it: pending user files in its data folder, the settings pointing at a
// tovra-backend, and the files are accepted by the time it quits.
#include "support/LoopbackBackend.h"
#include "userdata/UserData.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs tovra with an argument vector (never a shell) and extra environment; its exit status.
int RunTovra(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
             const fs::path& out) {
    std::vector<std::string> all{TOVRA_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(HeadlessRun, LeavesThePendingUserFilesAcceptedByTheBackend) {
    fs::path dir = fs::temp_directory_path() / ("tovra_headless_sync_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    testsupport::RealBackend server((dir / "backend.db").string());
    ASSERT_GT(server.port, 0);

    std::vector<std::string> codes = {"0801199011111", "0801199022222"};
    for (auto& code : codes) {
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

    int status =
        RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--run-for", "20"},
                 {"TOVRA_DEVELOPMENT_HOST=" + server.base(), "TOVRA_APP_TOKEN=" + testsupport::kAppToken,
                  "TOVRA_CONNECTIVITY_URL=" + server.base() + "/", "TOVRA_AUDIO=none",
                  "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                 dir / "output.txt");
    EXPECT_EQ(status, 0) << engine::Files::Read((dir / "output.txt").string()).value_or("");
    for (auto& code : codes) {
        SCOPED_TRACE(code);
        UserDataContainer c;
        auto text = engine::Files::Read((dir / "data" / ("userDataCache_" + code + ".db")).string());
        ASSERT_TRUE(text && engine::Json::FromJsonOverwrite(*text, c));
        EXPECT_FALSE(c.user_json.modified_at.empty());
        EXPECT_FALSE(c.user_json.user_id.empty());
        ASSERT_EQ(c.user_json.lessons_played.size(), 1u);
        EXPECT_FALSE(c.user_json.lessons_played[0].processed_at.empty());
    }
    auto log = engine::Files::Read((dir / "output.txt").string()).value_or("");
    EXPECT_EQ(log.find(testsupport::kAppToken), std::string::npos);
    EXPECT_EQ(log.find("clave-0801199011111"), std::string::npos);
    fs::remove_all(dir);
}
