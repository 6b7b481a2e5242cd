#pragma once

// tovra-backend as a program of its own, for the tests that start, stop and kill it.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace backendtest {

inline const std::string kProgramToken = "0123456789abcdef0123456789abcdef";

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The program started with an argument vector and its own environment; stdout is piped, stderr
// (the access log among it) goes to a file, so that a busy server never waits on a full pipe.
class Program {
public:
    Program(std::vector<std::string> args, const std::vector<std::string>& extraEnv) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TOVRA_APP_TOKEN=", 16) != 0 &&
                std::strncmp(*e, "TOVRA_BACKEND_KEY=", 18) != 0)
                env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        args.insert(args.begin(), TOVRA_BACKEND_EXE);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        char pattern[] = "/tmp/tovra_backend_stderr_XXXXXX";
        int err = mkstemp(pattern);
        stderrPath = pattern;
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err, 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err);
        stdoutFd = out[0];
    }

    ~Program() {
        Kill();
        close(stdoutFd);
        std::remove(stderrPath.c_str());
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

    // What the program wrote to stderr so far.
    std::string ReadAllStderr() { return ReadFile(stderrPath); }

    // Exit status, after SIGTERM when asked.
    int Wait(bool terminate) {
        if (terminate) kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // SIGKILL: no chance to finish anything.
    void Kill() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    int stdoutFd = -1;
    std::string stderrPath;
};

// The port from the program's first line, or -1.
inline int ListeningPort(Program& program) {
    std::string line = program.ReadLine(30000);
    const std::string prefix = "tovra-backend listening on http://127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
        ADD_FAILURE() << line << "\n" << program.ReadAllStderr();
        return -1;
    }
    return std::stoi(line.substr(prefix.size()));
}

} // namespace backendtest
