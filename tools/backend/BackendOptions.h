#pragma once

#include <string>
#include <vector>

namespace backend {

struct BackendOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db;
    std::string token;
    // Empty: the municipalities built into the program.
    std::string townsFile;
    // The password key: the file (made when missing) unless keyHex came from TOVRA_BACKEND_KEY.
    // Without either, "<db>.key".
    std::string keyFile;
    std::string keyHex;
    int sessionRate = 30;
    // Connections one client address may hold open at once.
    int clientConnections = 64;
    // 0: the server's default for this machine.
    int workers = 0;
    // Connections to a PostgreSQL database, at most.
    int dbConnections = 16;
    // Reverse proxies whose X-Forwarded-For names the client (the address they append to it).
    std::vector<std::string> trustedProxies;
    // The app's municipalitiesIndexOffset, for the dashboard's departments and municipalities.
    int townIdOffset = 1;
    // Set a staff account's password, or remove the account, instead of serving.
    std::string addStaff;
    std::string removeStaff;
    bool help = false;
};

struct ParsedOptions {
    BackendOptions options;
    // Empty when the command line is good; otherwise what to tell the user.
    std::string error;
};

// args without the program name; envToken is TOVRA_APP_TOKEN and envKey TOVRA_BACKEND_KEY (either may
// be null). --token wins over the one, --key-file over the other.
ParsedOptions ParseBackendOptions(const std::vector<std::string>& args, const char* envToken,
                                  const char* envKey = nullptr);
std::string BackendUsage();

// The app token is 32 lowercase hexadecimal characters.
bool IsValidAppToken(const std::string& token);

// A --db that names a PostgreSQL database (a libpq URI) rather than a SQLite file.
bool IsPostgresUri(const std::string& db);

} // namespace backend
