/*
 * Runs the built tovra-backend as a child process and checks what only a real start can show: exit
 * codes, the line with the port, the messages on stderr, the answer to SIGTERM, and the files left
 * on disk. Servers are started with --port 0 and the port is read from stdout before a client
 * connects, so reading that line also waits until the server is ready. Exit status 0 follows
 * SIGTERM, 2 a fault in the arguments or the environment, and 1 a key file that is refused.
 */
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "BackendProgram.h"

using namespace backendtest;

namespace {
const std::string kToken = kProgramToken;

// The process id makes the name unique to this run. The file itself is left for the program to
// create.
std::string TempDb(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".db"))
        .string();
}
} // namespace

TEST(BackendProgram, RefusesToStartWithoutAToken) {
    std::string db = TempDb("tovra_backend_notoken_");
    // Program drops TOVRA_APP_TOKEN and the key variable from the inherited environment, so a
    // token set in the developer's shell cannot make this start succeed.
    Program program({"--port", "0", "--db", db}, {});
    // No signal is sent: the program has to end by itself, and this call waits for as long as it
    // runs.
    EXPECT_EQ(program.Wait(false), 2);
    EXPECT_NE(program.ReadAllStderr().find("no app token"), std::string::npos);
    // The options are checked before the store is opened, so a refused start leaves no empty
    // database behind.
    EXPECT_FALSE(std::filesystem::exists(db));
}

TEST(BackendProgram, ServesOnThePrintedPortUntilTerminated) {
    std::string db = TempDb("tovra_backend_run_");
    std::filesystem::remove(db);
    {
        // The inner block ends the program before the files are removed. Should an assertion
        // return early, the destructor kills the child, so no server outlives the test.
        Program program({"--port", "0", "--db", db}, {"TOVRA_APP_TOKEN=" + kToken});
        std::string line = program.ReadLine(10000);
        const std::string prefix = "tovra-backend listening on http://127.0.0.1:";
        // This has to be an assertion that stops the test: without the prefix, the substr or stoi
        // below would throw instead of showing the line.
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        int port = std::stoi(line.substr(prefix.size()));

        httplib::Client client("127.0.0.1", port);
        auto root = client.Get("/");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->status, 200);
        // No --towns was given, and the lookup still answers with a list.
        auto towns = client.Get("/wsmobile/v1/lookup/town", {{"X-Tovra-App-Token", kToken}});
        ASSERT_TRUE(towns);
        EXPECT_NE(towns->body.find("\"s\":600"), std::string::npos);

        // Wait gives -1 for a process that died from the signal, so 0 proves that SIGTERM was
        // handled and led to an orderly exit.
        EXPECT_EQ(program.Wait(true), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(db));
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(db + suffix);
}

TEST(BackendProgram, KeepsThePasswordKeyBesideTheDatabaseAcrossRestarts) {
    // The test has a directory to itself because it later reads every file in it.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tovra_backend_key_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "backend.db").string();
    // Unusual enough that finding it in a file or a log cannot be chance.
    const std::string password = "SecretoMuyRaro4711";
    const std::string otherKey(64, 'c');
    const httplib::Headers headers = {{"X-Tovra-App-Token", kToken}};
    // Without a password field the server answers the stored password, which it has to open with
    // its key. That makes this request the probe for the right key in all the runs below.
    const httplib::Params signIn = {{"ps", "0801199012345"}};
    const std::vector<std::string> env = {"TOVRA_APP_TOKEN=" + kToken};

    std::string key;
    {
        Program program({"--port", "0", "--db", db}, env);
        int port = ListeningPort(program);
        httplib::Client client("127.0.0.1", port);
        auto registered = client.Post(
            "/wsmobile/v1/user/registry", headers,
            httplib::Params{{"user_json", R"({"user_json":{"id_code":"0801199012345","password":")" +
                                              password + R"(","first_name":"Ana"}})"}});
        ASSERT_TRUE(registered);
        ASSERT_NE(registered->body.find("\"s\":200"), std::string::npos) << registered->body;
        auto answer = client.Post("/wsmobile/v1/user/session", headers, signIn);
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->body.find("\"password\":\"" + password + "\""), std::string::npos) << answer->body;

        struct stat info {};
        ASSERT_EQ(stat((db + ".key").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        key = ReadFile(db + ".key");
        EXPECT_EQ(key.size(), 32u);
        EXPECT_EQ(program.Wait(true), 0);
        // stderr is read after the exit, when nothing more can be added to it.
        EXPECT_NE(program.ReadAllStderr().find("made a new password key in " + db + ".key"),
                  std::string::npos);
    }
    {
        Program program({"--port", "0", "--db", db}, env);
        httplib::Client client("127.0.0.1", ListeningPort(program));
        auto answer = client.Post("/wsmobile/v1/user/session", headers, signIn);
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->body.find("\"password\":\"" + password + "\""), std::string::npos) << answer->body;
        EXPECT_EQ(program.Wait(true), 0);
        EXPECT_EQ(program.ReadAllStderr().find("made a new password key"), std::string::npos);
        // The second start found the file and used it: same bytes, no message about a new key, and
        // the password opened above.
        EXPECT_EQ(ReadFile(db + ".key"), key);
    }
    // Another key, from the environment or another file: the stored password does not open.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> otherKeys = {
        {{}, {"TOVRA_BACKEND_KEY=" + otherKey}},
        {{"--key-file", (dir / "other.key").string()}, {}},
    };
    // A key from the environment takes the place of the default file. The other file does not
    // exist yet, so that run makes a fresh key in it.
    for (const auto& [args, extraEnv] : otherKeys) {
        std::vector<std::string> fullArgs = {"--port", "0", "--db", db};
        fullArgs.insert(fullArgs.end(), args.begin(), args.end());
        std::vector<std::string> fullEnv = env;
        fullEnv.insert(fullEnv.end(), extraEnv.begin(), extraEnv.end());
        Program program(fullArgs, fullEnv);
        httplib::Client client("127.0.0.1", ListeningPort(program));
        auto answer = client.Post("/wsmobile/v1/user/session", headers, signIn);
        ASSERT_TRUE(answer);
        // The client sees an ordinary refusal; the reason goes to the log, which must name neither
        // the password nor the key.
        EXPECT_NE(answer->body.find("\"s\":101"), std::string::npos) << answer->body;
        EXPECT_EQ(program.Wait(true), 0);
        std::string log = program.ReadAllStderr();
        EXPECT_NE(log.find("does not open with this server's key"), std::string::npos) << log;
        EXPECT_EQ(log.find(password), std::string::npos);
        EXPECT_EQ(log.find(otherKey), std::string::npos);
    }
    // Runs with another key must not overwrite the first one, since the stored passwords can be
    // opened with nothing else.
    EXPECT_EQ(ReadFile(db + ".key"), key);
    // Covers the database, whatever SQLite left beside it, and both key files.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(ReadFile(entry.path()).find(password), std::string::npos) << entry.path();

    // A key file others may read is refused, and so is a malformed key in the environment.
    chmod((db + ".key").c_str(), 0644);
    // This fault is found when the key file is read, after the options were accepted, hence status
    // 1 and not 2.
    Program exposed({"--port", "0", "--db", db}, env);
    EXPECT_EQ(exposed.Wait(false), 1);
    EXPECT_NE(exposed.ReadAllStderr().find("only its owner may read"), std::string::npos);
    // The key file is still readable by others here, but a key in the environment is judged first
    // and ends the start with 2.
    Program malformed({"--port", "0", "--db", db}, {"TOVRA_APP_TOKEN=" + kToken, "TOVRA_BACKEND_KEY=abc"});
    EXPECT_EQ(malformed.Wait(false), 2);
    EXPECT_NE(malformed.ReadAllStderr().find("TOVRA_BACKEND_KEY must be 64 hexadecimal"), std::string::npos);
    std::filesystem::remove_all(dir);
}
