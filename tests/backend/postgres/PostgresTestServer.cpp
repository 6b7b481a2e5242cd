#include "PostgresTestServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

namespace backendtest {
namespace {

// The superuser initdb makes; trust authentication on loopback only, so it needs no password.
constexpr const char* kUser = "tovra";

int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The server runs as root's stand-in, or as whoever runs the tests.
const passwd* ServerUser() {
    return geteuid() == 0 ? getpwnam("nobody") : nullptr;
}

struct Connection {
    explicit Connection(const std::string& uri) : conn(PQconnectdb(uri.c_str())) {
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error("cannot connect to the test database: " +
                                     std::string(PQerrorMessage(conn)));
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
    }
    ~Connection() { PQfinish(conn); }
    std::unique_ptr<PGresult, void (*)(PGresult*)> Run(const std::string& sql) {
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn, sql.c_str()), PQclear);
        ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(sql.substr(0, 80) + ": " + PQerrorMessage(conn));
        return result;
    }
    PGconn* conn;
};

} // namespace

PostgresTestServer& PostgresTestServer::Get() {
    static PostgresTestServer server;
    return server;
}

PostgresTestServer::PostgresTestServer() {
    char pattern[] = "/tmp/tovra_pg_XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for the test database");
    folder = pattern;
    if (const passwd* user = ServerUser()) {
        if (chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot give " + folder + " to the database's user");
    }
    pid_t init = Spawn("initdb", {"-D", folder + "/data", "-U", kUser, "-A", "trust", "-E", "UTF8",
                                  "--no-locale", "--no-sync", "--no-instructions"});
    int status = 0;
    waitpid(init, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("initdb failed:\n" + Log());
    port = FreePort();
    Start();
}

PostgresTestServer::~PostgresTestServer() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

pid_t PostgresTestServer::Spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> all = {std::string(TOVRA_PG_BINDIR) + "/" + program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string logPath = folder + "/server.log";
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const passwd* user = ServerUser();
    if (user && log >= 0 && fchown(log, user->pw_uid, user->pw_gid) != 0) {
        close(log);
        log = -1;
    }
    const pid_t parent = getpid();
    const char* home = folder.c_str();
    pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec in a program with threads.
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        if (user && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0))
            _exit(126);
        // Its own folder, wherever the tests run from (a place its user may not read).
        if (chdir(home) != 0) _exit(124);
        // The server goes when the test program goes, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGINT);
        if (getppid() != parent) _exit(125);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (log >= 0) close(log);
    if (pid < 0) throw std::runtime_error("cannot start " + program);
    return pid;
}

std::string PostgresTestServer::Log() const {
    std::ifstream in(folder + "/server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void PostgresTestServer::Start() {
    // Tests lose nothing when the machine stays up, and run faster without syncing to the disk; a
    // benchmark syncs as a real server does.
    const bool durable = durableCommits;
    server = Spawn("postgres", {"-D", folder + "/data", "-p", std::to_string(port), "-k", folder, "-c",
                                "listen_addresses=127.0.0.1", "-c", durable ? "fsync=on" : "fsync=off", "-c",
                                durable ? "full_page_writes=on" : "full_page_writes=off", "-c",
                                "max_connections=300", "-c", "shared_buffers=128MB"});
    const std::string ping =
        "host=127.0.0.1 port=" + std::to_string(port) + " user=" + kUser + " dbname=postgres";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PQping(ping.c_str()) != PQPING_OK) {
        int status = 0;
        if (waitpid(server, &status, WNOHANG) == server) {
            server = -1;
            throw std::runtime_error("the test database server stopped:\n" + Log());
        }
        if (std::chrono::steady_clock::now() > end)
            throw std::runtime_error("the test database server did not start:\n" + Log());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PostgresTestServer::Stop() {
    if (server <= 0) return;
    // A fast shutdown: open sessions are ended, the data is kept.
    kill(server, SIGINT);
    waitpid(server, nullptr, 0);
    server = -1;
}

std::string PostgresTestServer::Uri(const std::string& database) const {
    return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port) + "/" + database;
}

std::string PostgresTestServer::Database(const std::string& name) {
    Connection admin(Uri("postgres"));
    admin.Run("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
    admin.Run("CREATE DATABASE \"" + name + "\"");
    return Uri(name);
}

void PostgresTestServer::Exec(const std::string& database, const std::string& sql) {
    Connection(Uri(database)).Run(sql);
}

std::string PostgresTestServer::Text(const std::string& database, const std::string& sql) {
    Connection c(Uri(database));
    auto result = c.Run(sql);
    std::string text;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        for (int column = 0; column < PQnfields(result.get()); ++column)
            text += PQgetvalue(result.get(), row, column);
    return text;
}

} // namespace backendtest
