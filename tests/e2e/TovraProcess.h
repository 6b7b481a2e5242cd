#pragma once

// The tovra program run from outside, as a user or a demo runs it: an argument vector (never a
// shell), output into a file, killed when it outlives its limit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

struct TovraRun {
    int status = -1; // exit status; -1 when it did not end by itself
    std::string output;
};

// A program and its arguments (all[0] is the program's path). Extra environment entries
// ("NAME=value") come before the test's own, so they win.
inline TovraRun RunProgram(const std::vector<std::string>& all, const std::filesystem::path& outputFile,
                           int limitSeconds = 60, const std::vector<std::string>& extraEnv = {}) {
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

    TovraRun r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int st = 0;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            st = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (st != -1 && WIFEXITED(st)) r.status = WEXITSTATUS(st);
    std::ifstream in(outputFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

inline TovraRun RunTovra(const std::vector<std::string>& args, const std::filesystem::path& outputFile,
                         int limitSeconds = 60, const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> all{TOVRA_EXE};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(all, outputFile, limitSeconds, extraEnv);
}

// A data folder where the start scene's first-run tour was already seen, for runs that go straight
// to the start screen's own buttons.
inline void MarkStartTourSeen(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "storedsettings.json") << R"({"TourInicioVisto":"1"})";
}

} // namespace e2e
