// tovra-backend under load, as whole programs on loopback: 50 clients of mixed requests against one
// and against two servers, on SQLite and on PostgreSQL (a throwaway server of the bench's own);
// then one sign-in after another while 100 slow clients hold connections open. Prints requests per
// second, p50, p99 and errors.
//
//   bench_backend_load [--seconds N] [--clients N] [--only sqlite|postgres]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include "PostgresTestServer.h"

// Starts backend processes, drives them over HTTP from client threads and turns the timed answers
// into rates and percentiles. main gives every mixed run a store of its own; RunMixed starts the
// servers on it, registers users through them, then lets each client draw users and requests until
// a shared flag stops them all. Samples stay private to a thread until it ends and are merged
// under a mutex. RunSlowClients times sign-ins against one server twice, without and with
// half-sent requests held open. A Server object owns its process, so servers end with the function
// that made them.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Handed to each server through its environment and sent back by each client in X-Tovra-App-Token,
// so both sides have to use this one constant.
const std::string kToken = "0123456789abcdef0123456789abcdef";
const std::string kKeyHex(64, 'b');
// SlowConnection writes its request by hand and spells this prefix out again; change both
// together.
const std::string kBase = "/wsmobile/v1";

// One tovra-backend process; its log goes to /dev/null, so a busy server never waits on it.
class Server {
public:
    // Returns only once the server has printed the line naming its port, so a caller can connect
    // at once. Throws when the process cannot be started or that line does not come.
    explicit Server(const std::string& db) {
        // Port 0 lets the system pick a free port, so several servers can run side by side; the
        // real number is read back from the output below.
        std::vector<std::string> args = {TOVRA_BACKEND_EXE, "--port", "0", "--db", db,
                                         "--session-rate",  "1000000"};
        // This is the whole environment of the child: nothing is inherited from the bench's own.
        std::vector<std::string> env = {"TOVRA_APP_TOKEN=" + kToken, "TOVRA_BACKEND_KEY=" + kKeyHex,
                                        "PATH=/usr/bin:/bin"};
        // posix_spawn wants null-terminated arrays of mutable pointers. These point into the
        // strings of args and env, so both vectors must stay unchanged until the spawn has
        // returned.
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        int null = open("/dev/null", O_WRONLY);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, null, 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            throw std::runtime_error("cannot start tovra-backend");
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its copy of the write end: otherwise read would not report end of
        // file when the server dies before printing anything, and the loop would sit out its whole
        // timeout.
        close(out[1]);
        close(null);
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        // Reads one byte at a time up to the first newline. The 30 seconds apply to each wait for
        // a byte, not to the line as a whole; a timeout, an error or end of file leaves a partial
        // line for the check below.
        while (poll(&p, 1, 30000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        // The port follows the last colon, so colons earlier in the line, as in a URL, do no harm.
        std::size_t colon = line.rfind(':');
        if (line.find("listening on") == std::string::npos || colon == std::string::npos)
            throw std::runtime_error("tovra-backend did not start: " + line);
        port = std::stoi(line.substr(colon + 1));
    }
    // Runs only for a fully constructed Server, so pid is a real child here. Waiting after the
    // signal reaps the process and makes sure it has let go of the store before the caller goes
    // on.
    ~Server() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    int port = 0;

private:
    pid_t pid = -1;
};

enum class Op { SignIn, Lesson, Update, Towns, Root };
const char* Name(Op op) {
    switch (op) {
    case Op::SignIn:
        return "sign-in";
    case Op::Lesson:
        return "lesson";
    case Op::Update:
        return "update";
    case Op::Towns:
        return "towns";
    case Op::Root:
        return "GET /";
    }
    return "";
}

// The same body serves registration and update, so an update carries the password the user
// registered with. idCode needs at least 6 characters or substr throws. For 0801199010000 the rest
// from position 6 is 9010000, which gives the eight-digit phone number 99010000. The picture adds
// 20,000 characters to each request.
std::string UserJson(const std::string& idCode) {
    return R"({"user_json":{"first_name":"Ana","last_name":"López","gender":"f","privacy":"1","id_code":")" +
           idCode + R"(","birthdate":"1990-3-5 00:00:00","phone_number":"9)" + idCode.substr(6) +
           R"(","password":"clave","email":"ana@example.org","town_id":"4","town":"Jutiapa","profile_pic":")" +
           std::string(20000, 'A') +
           R"(","campaign_id":"2","device_name":"","avatar_info":"","lessons_played":[]}})";
}

// userId goes in without quotes, so it must be plain digits. The ten topics of 60 seconds add up
// to the lesson's play_time of 600. extra_info is JSON inside a JSON string, which is why its
// quotes stay escaped within the raw literal.
std::string LessonJson(const std::string& userId, int lessonId) {
    std::string topics;
    for (int t = 1; t <= 10; ++t)
        topics +=
            std::string(t > 1 ? "," : "") + R"({"lesson_topic_id":)" + std::to_string(t) +
            R"(,"extra_info":"{\"keys\":[\"help_button\"],\"values\":[\"1\"]}","begin_date":"2026-01-02 10:00:00","end_date":"2026-01-02 10:01:00","play_time":60})";
    return R"({"lessons_played":{"user_id":)" + userId + R"(,"lesson_id":)" + std::to_string(lessonId) +
           R"(,"game_data":"{avance:1}","begin_date":"2026-01-02 10:00:00","end_date":"2026-01-02 10:10:00","play_time":600,"version":"1.0","topic_played":[)" +
           topics + "]}}";
}

struct Sample {
    Op op;
    double ms;
    // Failed requests are kept as samples too: they count in the rate and the percentiles as well
    // as in the errors.
    bool ok;
};

// Takes the vector by value, so sorting leaves the caller's order alone. The index is p times the
// count, rounded down: with 200 values p50 reads index 100 and p99 index 198, the second largest.
// The min keeps p = 1 inside the vector, and an empty input gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

struct User {
    std::string idCode, userId;
};

// Registers the users the clients work with, through the servers, a few at a time: every
// registration hashes its password.
std::vector<User> RegisterUsers(const std::vector<int>& ports, int count) {
    // Sized up front so that the threads can each fill their own elements without a lock; growing
    // it while they run would move the elements under them.
    std::vector<User> users(static_cast<std::size_t>(count));
    std::atomic<int> next = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&] {
            // The atomic counter hands each index to exactly one thread. With count 1, one thread
            // registers user 0 and the other fifteen find nothing to do.
            for (int i = next++; i < count; i = next++) {
                User& u = users[static_cast<std::size_t>(i)];
                u.idCode = "08011990" + std::to_string(10000 + i);
                // Registrations alternate between the servers: with two ports, even indexes go to
                // the first and odd ones to the second.
                httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(i) % ports.size()]);
                client.set_read_timeout(std::chrono::seconds(120));
                auto r = client.Post(kBase + "/user/registry", {{"X-Tovra-App-Token", kToken}},
                                     httplib::Params{{"user_json", UserJson(u.idCode)}});
                std::size_t at = r ? r->body.find("\"user_id\":\"") : std::string::npos;
                if (at == std::string::npos) throw std::runtime_error("registration failed");
                // 11 is the length of the searched text up to and including the value's opening
                // quote, so this takes the characters up to the closing quote.
                u.userId = r->body.substr(at + 11, r->body.find('"', at + 11) - at - 11);
            }
        });
    for (auto& t : threads)
        t.join();
    return users;
}

// The mix a fleet of tablets sends: sign-ins by code as the app makes them, lessons after each
// lesson played, the learner's update (a password check: the costly one), and the light requests.
Op PickOp(std::mt19937& rng) {
    // The limits below are cumulative, so their order matters: 40% lessons, 25% sign-ins, 10%
    // updates, 15% towns and 10% the root page. A draw of 70 passes the first two and becomes an
    // update.
    int r = static_cast<int>(rng() % 100);
    if (r < 40) return Op::Lesson;
    if (r < 65) return Op::SignIn;
    if (r < 75) return Op::Update;
    if (r < 90) return Op::Towns;
    return Op::Root;
}

// All servers of a run open the same db, so two servers measure sharing one store, not splitting
// the users. The caller passes a new db each time because the same id codes are registered in
// every run.
void RunMixed(const char* store, const std::string& db, int servers, int clients, int seconds) {
    // Held by pointer because a copied Server would signal and wait for the same process a second
    // time. Each constructor waits for its server to listen, so the second starts after the first
    // is ready.
    std::vector<std::unique_ptr<Server>> running;
    std::vector<int> ports;
    for (int i = 0; i < servers; ++i) {
        running.push_back(std::make_unique<Server>(db));
        ports.push_back(running.back()->port);
    }
    std::vector<User> users = RegisterUsers(ports, 100);

    std::mutex mutex;
    std::vector<Sample> samples;
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // A fixed seed per client repeats the same sequence of users and requests in each run;
            // only how far a client gets along it depends on the speed of the servers.
            std::mt19937 rng(static_cast<unsigned>(c) * 7919u + 1u);
            // Each client stays with one server and, with keep-alive, reuses its connection, so
            // connection set-up is mostly absent from these times, unlike in RunSlowClients.
            httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(c) % ports.size()]);
            client.set_keep_alive(true);
            client.set_read_timeout(std::chrono::seconds(60));
            const httplib::Headers headers = {{"X-Tovra-App-Token", kToken}};
            std::vector<Sample> mine;
            for (int n = 0; !stop; ++n) {
                const User& u = users[rng() % users.size()];
                Op op = PickOp(rng);
                // The clock starts before the switch, so the time of a lesson or an update
                // includes building and encoding its body.
                const auto t0 = Clock::now();
                httplib::Result r(nullptr, httplib::Error::Unknown);
                const char* success = "";
                switch (op) {
                case Op::SignIn:
                    r = client.Post(kBase + "/user/session", headers, httplib::Params{{"ps", u.idCode}});
                    success = "\"s\":100";
                    break;
                case Op::Lesson:
                    r = client.Post(
                        kBase + "/lesson/session", headers,
                        httplib::Params{{"lessons_played", LessonJson(u.userId, 100000 * (c + 1) + n)}});
                    success = "\"s\":500";
                    break;
                case Op::Update:
                    r = client.Post(kBase + "/user/update", headers,
                                    httplib::Params{{"user_json", UserJson(u.idCode)}});
                    success = "\"s\":300";
                    break;
                case Op::Towns:
                    r = client.Get(kBase + "/lookup/town", headers);
                    success = "\"s\":600";
                    break;
                case Op::Root:
                    r = client.Get("/");
                    success = "OK";
                    break;
                }
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                // A 200 status is not enough: the body must also contain the text expected for
                // that operation. Testing r first keeps a failed connection from being
                // dereferenced.
                mine.push_back({op, ms, r && r->status == 200 && r->body.find(success) != std::string::npos});
            }
            // Taken once per thread, after its last request, so the lock adds nothing to the
            // measured times.
            std::lock_guard lock(mutex);
            samples.insert(samples.end(), mine.begin(), mine.end());
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& t : threads)
        t.join();
    // Read after the joins because requests in flight at the stop are finished and counted; the
    // rate divides by the time they took as well.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    int errors = 0;
    // Keyed by the enum, so the lines come out in the order Op declares; an operation that was
    // never drawn has no line.
    std::map<Op, std::vector<double>> byOp;
    for (const Sample& s : samples) {
        all.push_back(s.ms);
        byOp[s.op].push_back(s.ms);
        if (!s.ok) ++errors;
    }
    std::printf("%-10s %d server%s  %3d clients  %8.1f req/s  p50 %7.1f ms  p99 %7.1f ms  errors %d of %zu\n",
                store, servers, servers > 1 ? "s" : " ", clients,
                static_cast<double>(samples.size()) / elapsed, Percentile(all, 0.5), Percentile(all, 0.99),
                errors, samples.size());
    for (auto& [op, values] : byOp)
        std::printf("             %-8s %6zu  p50 %7.1f ms  p99 %7.1f ms\n", Name(op), values.size(),
                    Percentile(values, 0.5), Percentile(values, 0.99));
    std::fflush(stdout);
}

// A connection from one of the loopback addresses, sending part of a request and then nothing.
int SlowConnection(int port, int i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{}, target{};
    source.sin_family = target.sin_family = AF_INET;
    inet_pton(AF_INET, ("127.0.0." + std::to_string(2 + i % 4)).c_str(), &source.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
        throw std::runtime_error("cannot open a slow connection");
    std::string head =
        "POST /wsmobile/v1/user/session HTTP/1.1\r\nHost: x\r\nX-Tovra-App-Token: " + kToken + "\r\n";
    // Even connections stop inside the headers, with no blank line to end them. Odd ones finish
    // the headers, promise 1000 bytes of body and send 5, leaving 995 to come.
    if (i % 2) head += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\nps=08";
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    return fd;
}

void RunSlowClients(const std::string& db) {
    Server server(db);
    std::vector<User> users = RegisterUsers({server.port}, 1);
    // The pass without slow clients is the baseline for the second, on the same server and with
    // the same user.
    for (int slowCount : {0, 100}) {
        std::vector<int> slow;
        for (int i = 0; i < slowCount; ++i)
            slow.push_back(SlowConnection(server.port, i));
        std::atomic<bool> stop = false;
        // One byte per connection every 200 ms keeps them from falling silent: at that pace the
        // 995 missing body bytes would take about 199 seconds. MSG_NOSIGNAL turns a write to a
        // connection the server has closed into an error instead of a signal that ends the bench.
        std::thread dribbler([&] {
            while (!stop) {
                for (int fd : slow)
                    send(fd, "1", 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        std::vector<double> ms;
        int errors = 0;
        for (int i = 0; i < 200; ++i) {
            // A new client for each request, so the time includes being accepted by the server
            // while the slow connections are open.
            httplib::Client client("127.0.0.1", server.port);
            const auto t0 = Clock::now();
            auto r = client.Post(kBase + "/user/session", {{"X-Tovra-App-Token", kToken}},
                                 httplib::Params{{"ps", users[0].idCode}});
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!r || r->body.find("\"s\":100") == std::string::npos) ++errors;
        }
        stop = true;
        // The join must come before the closes: the dribbler could otherwise write to a closed
        // descriptor, or to one reused for something else.
        dribbler.join();
        for (int fd : slow)
            close(fd);
        std::printf(
            "slow clients %3d open: sign-in by code (new connection each)  p50 %6.2f ms  p99 %6.2f ms  max "
            "%6.2f ms  errors %d of 200\n",
            slowCount, Percentile(ms, 0.5), Percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()),
            errors);
    }
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 10, clients = 50;
    std::string only;
    // Options are read in pairs, so a last one without a value is ignored, as are unknown names.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--clients")) clients = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
    }
    // Both stores sync every commit to the disk, as they do in service.
    backendtest::PostgresTestServer::durableCommits = true;
    // The process id in the name keeps two benches running at once out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("tovra_load_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    try {
        // Counts through both loops, so no two runs share a store: a full bench uses load1 and
        // load2 for SQLite, load3 and load4 for PostgreSQL.
        int run = 0;
        if (only.empty() || only == "sqlite")
            for (int servers : {1, 2}) {
                const std::string db = (dir / ("load" + std::to_string(++run) + ".db")).string();
                RunMixed("sqlite", db, servers, clients, seconds);
            }
        if (only.empty() || only == "postgres")
            for (int servers : {1, 2})
                RunMixed("postgres",
                         backendtest::PostgresTestServer::Get().Database("load" + std::to_string(++run)),
                         servers, clients, seconds);
        // Runs on SQLite whatever --only says.
        RunSlowClients((dir / "slow.db").string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_backend_load: %s\n", e.what());
        // By now unwinding has destroyed the Server objects of the failed run, so their processes
        // have ended before the folder goes.
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
