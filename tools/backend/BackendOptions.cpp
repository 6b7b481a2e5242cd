/*
 * Turns the command line and two environment values into one checked set of backend options, or
 * into a single message for the user. Parsing goes in two stages: a loop checks each argument by
 * itself and stops at the first bad one, then the environment values and the derived key file fill
 * the gaps and the combination is judged as a whole. The second stage has to follow the loop,
 * since what is required depends on options that may stand anywhere on the line. No file or
 * database is opened here; only strings are examined.
 */
#include "BackendOptions.h"

#include <algorithm>
#include <charconv>

#include <arpa/inet.h>

#include "PasswordVault.h"

namespace backend {

std::string BackendUsage() {
    return "Usage: tovra-backend --port N --db FILE|URI [--token HEX] [--host ADDR] [--towns FILE]\n"
           "                    [--key-file FILE] [--session-rate N] [--client-connections N]\n"
           "                    [--workers N] [--db-connections N] [--trusted-proxy ADDR,...]\n"
           "                    [--town-offset N] [--help]\n"
           "       tovra-backend --db FILE --add-staff NAME | --remove-staff NAME\n"
           "\n"
           "Serves the Tovra backend interface under /wsmobile/v1 and /api/wsmobile/v1, and the\n"
           "programme dashboard for staff under /dashboard/.\n"
           "  --port N       port to listen on (default 8080; 0 takes a free port)\n"
           "  --db FILE|URI  SQLite database file, created when missing; or a PostgreSQL database,\n"
           "                 postgresql://USER@HOST:PORT/DB (a libpq URI; keep its password in\n"
           "                 ~/.pgpass or PGPASSWORD, out of the process list), shared by any number\n"
           "                 of servers; the schema is created and migrated on start\n"
           "  --token HEX    the app token, 32 lowercase hexadecimal characters; prefer the\n"
           "                 environment variable TOVRA_APP_TOKEN, which others cannot read from\n"
           "                 the process list\n"
           "  --host ADDR    address to listen on (default 127.0.0.1)\n"
           "  --towns FILE   municipalities for /lookup/town, CSV \"codigo,departamento,municipio\"\n"
           "                 with one header line (default: the built-in list of Honduras)\n"
           "  --key-file FILE  the key the stored passwords are encrypted with, 32 bytes, made with\n"
           "                 mode 0600 when missing (default: the database file name plus \".key\";\n"
           "                 required with PostgreSQL, the same for every server on the database);\n"
           "                 or set TOVRA_BACKEND_KEY to the key as 64 hexadecimal characters\n"
           "  --session-rate N  sign-in requests one client address may make per minute (default 30)\n"
           "  --client-connections N  connections one client address may hold open at once\n"
           "                 (default 64; tablets behind one router share its address)\n"
           "  --workers N    threads that handle requests (default: twice the processors, at least 8)\n"
           "  --db-connections N  connections to a PostgreSQL database, at most (default 16)\n"
           "  --trusted-proxy ADDR,...  reverse proxies in front of the server: for requests from\n"
           "                 them the client is the last address of X-Forwarded-For\n"
           "  --town-offset N  the app's municipalitiesIndexOffset: a learner's town_id is the\n"
           "                 municipality's position in the list plus N (default 1, as the app ships)\n"
           "  --add-staff NAME  ask for a password and set it for the dashboard account NAME, making\n"
           "                 the account when it is new; then exit\n"
           "  --remove-staff NAME  remove the dashboard account NAME and end its sessions; then exit\n"
           "  --help         this text\n"
           "The bound address is printed on standard output once the server accepts requests.\n";
}

// rfind with position 0 can match only at the very start, so this is a prefix test that does not
// search the rest of the string. The scheme is compared in lower case; whatever does not match
// counts as a SQLite file name, which also decides whether a key file name can be derived from it.
bool IsPostgresUri(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

// Capital A to F is refused, so a token has just one accepted spelling. The explicit ranges keep
// the test independent of the locale.
bool IsValidAppToken(const std::string& token) {
    if (token.size() != 32) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Returns at the first faulty argument, so a non-empty error can come with options that are only
// partly filled; callers must look at error before using them. When an option is repeated the last
// value wins, except for --trusted-proxy, which adds to its list.
ParsedOptions ParseBackendOptions(const std::vector<std::string>& args, const char* envToken,
                                  const char* envKey) {
    ParsedOptions parsed;
    BackendOptions& o = parsed.options;
    // Tells an explicit empty --token from a missing one: after --token "" the environment is not
    // consulted, and the check at the end reports that there is no token.
    bool tokenGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Leaves before the final checks, so --help works without --db or a token. Arguments
            // before it have already been checked: "--port x --help" still reports the port.
            o.help = true;
            return parsed;
        }
        // Names are checked before the value is fetched, so a misspelt last argument is called
        // unknown rather than lacking a value. A new option must be added here and given its own
        // branch below; with only this entry, its value would fall through to the last branch and
        // become the towns file.
        if (arg != "--port" && arg != "--db" && arg != "--token" && arg != "--host" && arg != "--towns" &&
            arg != "--key-file" && arg != "--session-rate" && arg != "--client-connections" &&
            arg != "--workers" && arg != "--town-offset" && arg != "--add-staff" && arg != "--remove-staff" &&
            arg != "--db-connections" && arg != "--trusted-proxy") {
            parsed.error = "unknown argument: " + arg;
            return parsed;
        }
        if (i + 1 >= args.size()) {
            parsed.error = arg + " needs a value";
            return parsed;
        }
        // Steps over the value so the loop does not read it as an option. It is taken as it
        // stands, even with leading dashes: in "--db --help" the database is named "--help".
        const std::string& value = args[++i];
        if (arg == "--port") {
            int port = -1;
            // from_chars stops at the first character that is not a digit and still reports
            // success, so the end pointer must be compared too: "80x" yields 80 with end at the x
            // and is refused. Blanks and a plus sign in front are refused as well, and a number
            // too large for int comes back in ec.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                parsed.error = "--port needs a number from 0 to 65535, not " + value;
                return parsed;
            }
            o.port = port;
        } else if (arg == "--db") {
            o.db = value;
        } else if (arg == "--token") {
            o.token = value;
            tokenGiven = true;
        } else if (arg == "--host") {
            o.host = value;
        } else if (arg == "--key-file") {
            o.keyFile = value;
        } else if (arg == "--session-rate" || arg == "--client-connections" || arg == "--workers" ||
                   arg == "--db-connections") {
            // These four options share one rule, a whole number from 1 up to the largest int, and
            // the conditional chain below picks the member to assign. Zero is refused, so the 0
            // that stands for the default number of workers can only come from leaving --workers
            // out.
            int number = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (ec != std::errc() || end != value.data() + value.size() || number < 1) {
                parsed.error = arg + " needs a whole number of at least 1, not " + value;
                return parsed;
            }
            (arg == "--session-rate"     ? o.sessionRate
             : arg == "--workers"        ? o.workers
             : arg == "--db-connections" ? o.dbConnections
                                         : o.clientConnections) = number;
        } else if (arg == "--trusted-proxy") {
            for (std::size_t start = 0; start <= value.size();) {
                // Without a further comma find gives npos, which min turns into the end of the
                // value; start then becomes size + 1 and ends the loop.
                std::size_t comma = std::min(value.find(',', start), value.size());
                std::string address = value.substr(start, comma - start);
                // Only a place for inet_pton to write to, big enough for either address family;
                // the list keeps the text as it was typed.
                in6_addr any{};
                if (inet_pton(AF_INET, address.c_str(), &any) != 1 &&
                    inet_pton(AF_INET6, address.c_str(), &any) != 1) {
                    parsed.error = "--trusted-proxy needs IP addresses, not " + address;
                    return parsed;
                }
                o.trustedProxies.push_back(address);
                start = comma + 1;
            }
        } else if (arg == "--town-offset") {
            // Accepts 0 to 1000000; unlike the counts above, zero is a valid offset.
            int offset = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), offset);
            if (ec != std::errc() || end != value.data() + value.size() || offset < 0 || offset > 1000000) {
                parsed.error = "--town-offset needs a whole number of at least 0, not " + value;
                return parsed;
            }
            o.townIdOffset = offset;
        } else if (arg == "--add-staff") {
            o.addStaff = value;
        } else if (arg == "--remove-staff") {
            o.removeStaff = value;
        } else {
            o.townsFile = value;
        }
    }
    // The environment is read only after the loop, when it is known whether the command line gave
    // a token. An empty variable leaves the token empty and is reported below as no token.
    if (!tokenGiven && envToken) o.token = envToken;
    // With --key-file given, keyHex stays empty, so a malformed TOVRA_BACKEND_KEY is then not even
    // checked. An empty variable counts as unset.
    if (o.keyFile.empty() && envKey && *envKey) o.keyHex = envKey;
    // A database server has no file to keep the key beside, and its servers must share one key.
    if (o.keyFile.empty() && o.keyHex.empty() && !o.db.empty() && !IsPostgresUri(o.db))
        o.keyFile = o.db + ".key";
    // Staff commands are told by a non-empty account name and excuse the caller from the token and
    // key checks below, though not from naming a database.
    const bool staffCommand = !o.addStaff.empty() || !o.removeStaff.empty();
    // The order of this chain decides which one message the user sees: the database first, as
    // every mode needs it, then the staff commands, the token and last the key.
    if (o.db.empty()) {
        parsed.error = "--db FILE is required";
    } else if (!o.addStaff.empty() && !o.removeStaff.empty()) {
        parsed.error = "--add-staff and --remove-staff cannot go together";
    } else if (staffCommand) {
        // Staff accounts need only the database; the app token and the password key stay unread.
    } else if (o.token.empty()) {
        parsed.error = "no app token: pass --token HEX or set TOVRA_APP_TOKEN (32 lowercase hexadecimal "
                       "characters); the backend has no built-in token";
    } else if (!IsValidAppToken(o.token)) {
        // The value itself is a secret and is not repeated.
        parsed.error = "the app token must be 32 lowercase hexadecimal characters";
    } else if (!o.keyHex.empty() && !PasswordVault::KeyFromHex(o.keyHex)) {
        // The converted key is used only as a test here; the options carry on the hexadecimal
        // text.
        parsed.error = "TOVRA_BACKEND_KEY must be 64 hexadecimal characters";
    } else if (o.keyFile.empty() && o.keyHex.empty()) {
        // Reached only with a PostgreSQL URI, because for a SQLite file the name plus ".key" was
        // filled in above.
        parsed.error = "with a PostgreSQL database, give the password key with --key-file FILE or "
                       "TOVRA_BACKEND_KEY; every server on the database needs the same one";
    }
    return parsed;
}

} // namespace backend
