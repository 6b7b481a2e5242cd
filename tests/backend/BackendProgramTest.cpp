#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

extern char** environ;

namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

// The program started with an argument vector and its own environment, stdout and stderr piped.
class Program {
public:
    Program(std::vector<std::string> args, const std::vector<std::string>& extraEnv) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TOVRA_APP_TOKEN=", 16) != 0) env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        args.insert(args.begin(), TOVRA_BACKEND_EXE);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int out[2], err[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        stdoutFd = out[0];
        stderrFd = err[0];
    }

    ~Program() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(stdoutFd);
        close(stderrFd);
    }

    // Reads stdout until a line feed or the time-out.
    std::string ReadLine(int timeoutMs) {
        std::string line;
        char c;
        pollfd p{stdoutFd, POLLIN, 0};
        while (poll(&p, 1, timeoutMs) > 0 && read(stdoutFd, &c, 1) == 1) {
            if (c == '\n') break;
            line += c;
        }
        return line;
    }

    std::string ReadAllStderr() {
        std::string text;
        char buffer[512];
        ssize_t n;
        while ((n = read(stderrFd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    // Exit status, after SIGTERM when asked.
    int Wait(bool terminate) {
        if (terminate) kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
};

std::string TempDb(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".db"))
        .string();
}

} // namespace

TEST(BackendProgram, RefusesToStartWithoutAToken) {
    std::string db = TempDb("tovra_backend_notoken_");
    Program program({"--port", "0", "--db", db}, {});
    EXPECT_EQ(program.Wait(false), 2);
    EXPECT_NE(program.ReadAllStderr().find("no app token"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(db));
}

TEST(BackendProgram, ServesOnThePrintedPortUntilTerminated) {
    std::string db = TempDb("tovra_backend_run_");
    std::filesystem::remove(db);
    {
        Program program({"--port", "0", "--db", db}, {"TOVRA_APP_TOKEN=" + kToken});
        std::string line = program.ReadLine(10000);
        const std::string prefix = "tovra-backend listening on http://127.0.0.1:";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        int port = std::stoi(line.substr(prefix.size()));

        httplib::Client client("127.0.0.1", port);
        auto root = client.Get("/");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->status, 200);
        auto towns = client.Get("/wsmobile/v1/lookup/town", {{"X-Tovra-App-Token", kToken}});
        ASSERT_TRUE(towns);
        EXPECT_NE(towns->body.find("\"s\":600"), std::string::npos);

        EXPECT_EQ(program.Wait(true), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(db));
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(db + suffix);
}
