#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace backendtest {

// A PostgreSQL server of the test program's own, made with initdb in a temporary folder and
// listening on a free loopback port, with trust authentication there and nowhere else. The server
// refuses to run as root, so a test program running as root runs it as the user "nobody". It starts
// on first use and stops, its folder removed, when the program ends.
class PostgresTestServer {
public:
    // Throws std::runtime_error, with the server's log, when it cannot start.
    static PostgresTestServer& Get();
    // Set before the first Get(): commits are synced to the disk, as on a real server.
    static inline bool durableCommits = false;

    // A new, empty database (an old one of that name is dropped first); returns its URI.
    std::string Database(const std::string& name);
    std::string Uri(const std::string& database) const;
    // Runs the statements on the database as the superuser; throws std::runtime_error on failure.
    void Exec(const std::string& database, const std::string& sql);
    // The values of every row and column of the query, one after another.
    std::string Text(const std::string& database, const std::string& sql);

    // Stops the server and starts it again on the same data and port.
    void Stop();
    void Start();

    ~PostgresTestServer();

private:
    PostgresTestServer();
    // Runs a program of the server's as the server's user; its output goes to the log.
    pid_t Spawn(const std::string& program, const std::vector<std::string>& args);
    std::string Log() const;

    std::string folder;
    int port = 0;
    pid_t server = -1;
};

} // namespace backendtest
