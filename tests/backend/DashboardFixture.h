/*
 * Builds a private database, fills it through the service's own Register and ReportLesson calls,
 * adds one staff account and starts a server that tests call over HTTP. Two stores open the same
 * database: the service works through one, the dashboard through the other. Dates come from the
 * members now and clock and a fixed today, so a test moves time by assigning a member. Open, Serve
 * and Close are separate steps, so a test can stop everything and start again on the same data;
 * Open must come before AddFixture and Serve, which use the objects it creates.
 */
#pragma once

// The dashboard served in-process on loopback beside the app's endpoints, on a small fixture whose
// figures are known: five learners (two in Atlántida, two in Comayagua, one of no known
// municipality), lesson 1 started by four and finished by two, lesson 2 started and finished by one.
// Requests keep their cookies as a browser would.
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "BackendServer.h"
#include "BackendService.h"
#include "DashboardRoutes.h"
#include "HttpServer.h"
#include "PasswordVault.h"
#include "SqliteBackendStore.h"
#include "SqliteDashboardStore.h"
#include "StaffCommand.h"
#include "TownsData.h"
#include "engine/core/Log.h"
#ifdef TOVRA_TEST_POSTGRES
#include "PostgresBackendStore.h"
#include "PostgresDashboardStore.h"
#include "postgres/PostgresTestServer.h"
#endif

namespace dashboard_test {

using namespace backend;
using Json = nlohmann::ordered_json;

// Handed to BackendServer in Serve. Request does not add it, so a test that needs it must pass it
// in its headers.
inline const std::string kToken = "0123456789abcdef0123456789abcdef";
inline const std::string kStaff = "ana.lopez";
// The spaces and the two-byte ñ only survive the form post because SignIn percent-encodes the
// value.
inline const std::string kStaffPassword = "una contraseña larga";

// The ids are text because UserRecord sends them as JSON strings. An empty device stands for a
// learner registered without one.
struct Learner {
    const char* idCode;
    const char* firstName;
    const char* townId;
    const char* campaign;
    const char* device;
    const char* registered;
};

// town 1 La Ceiba and 2 El Porvenir (Atlántida), 19 Comayagua (Comayagua), 999 none.
inline const Learner kLearners[] = {
    {"0801199000001", "Rosa", "1", "7", "tableta-a@programa.hn", "2026-01-05 09:00:00"},
    {"0801199000002", "Berta", "2", "7", "tableta-a@programa.hn", "2026-01-07 09:00:00"},
    {"0801199000003", "Carlos", "19", "8", "tableta-b@programa.hn", "2026-01-14 09:00:00"},
    {"0801199000004", "Diana", "19", "8", "tableta-b@programa.hn", "2026-02-02 09:00:00"},
    {"0801199000005", "Elena", "999", "7", "", "2026-02-03 09:00:00"},
};

// One play of one screen as Play reports it: the screen's number, the seconds spent, and how often
// help and repeat were pressed.
struct Screen {
    int topic;
    int seconds;
    int help;
    int repeat;
};

// Names and counts travel as two parallel arrays matched by position, with the counts as text. The
// screen {2, 100, 2, 0} gives the values "2", "0", "0"; the audio count is fixed at zero.
inline std::string ExtraInfo(const Screen& s) {
    return Json{{"keys", {"help_button", "repeat_button", "audio_button"}},
                {"values", {std::to_string(s.help), std::to_string(s.repeat), "0"}}}
        .dump();
}

// Status stays 0 when no response came. Header gives the first match, and an empty string both for
// a missing header and for an empty one.
struct Answer {
    int status = 0;
    std::string body;
    httplib::Headers headers;
    std::string Header(const char* name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// The value of a cookie set by an answer, or nothing.
inline std::string SetCookieValue(const Answer& a, const std::string& name) {
    // An answer may carry several Set-Cookie headers, so each is tried. For "sid=abc; Path=/" the
    // name has 3 characters and the semicolon is at 7, so 7 - 3 - 1 = 3 characters are taken from
    // position 4. Without a semicolon the length is huge and substr stops at the end.
    for (auto [it, end] = a.headers.equal_range("Set-Cookie"); it != end; ++it)
        if (it->second.rfind(name + "=", 0) == 0)
            return it->second.substr(name.size() + 1, it->second.find(';') - name.size() - 1);
    // A cookie that was not set and one set to an empty value look the same here; SetCookieLine
    // tells them apart.
    return {};
}

// Gives the whole header with its attributes. Empty means the answer did not touch the cookie.
inline std::string SetCookieLine(const Answer& a, const std::string& name) {
    for (auto [it, end] = a.headers.equal_range("Set-Cookie"); it != end; ++it)
        if (it->second.rfind(name + "=", 0) == 0) return it->second;
    return {};
}

// Relies on the page writing name before value, in double quotes, with a lowercase hex token. A
// page without the field gives an empty string, and SignIn then posts an empty token.
inline std::string FormToken(const std::string& page) {
    std::smatch m;
    if (!std::regex_search(page, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\""))) return {};
    return m[1];
}

class DashboardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearCapture();
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() /
              ("tovra_dashboard_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, and a reused process id could find its
        // files; the database must start empty.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        dbPath = NewDatabase("dashboard");
        Open();
        AddFixture();
        // A failure leaves SetUp here, before the server starts, and shows what the command wrote
        // to err.
        ASSERT_EQ(AddStaff(*dashboardStore, kStaff, FixedPassword(kStaffPassword), 1000, out, err), 0)
            << err.str();
        Serve();
    }

    // GoogleTest calls this even when SetUp failed half way, so Close has to cope with members
    // that are still null; reset does.
    void TearDown() override {
        // The stores must let go of the database file before its directory is deleted.
        Close();
        std::filesystem::remove_all(dir);
    }

    // A new, empty database of the store under test: a SQLite file, or a PostgreSQL database.
    std::string NewDatabase(const std::string& name) {
#ifdef TOVRA_TEST_POSTGRES
        // Static, because the PostgreSQL server is shared by the tests of the process and each
        // needs a name of its own: dashboard_1, dashboard_2 and so on.
        static int databases = 0;
        // Remembered for DropDashboard, which therefore acts on the database created last.
        database = name + "_" + std::to_string(++databases);
        return backendtest::PostgresTestServer::Get().Database(database);
#else
        // Only a path is made here, so asking twice for one name within a test gives the same
        // file.
        return (dir / (name + ".db")).string();
#endif
    }

    // Every summary table and trigger of the dashboard goes from the database, as if it had never
    // been opened with the dashboard.
    void DropDashboard() {
#ifdef TOVRA_TEST_POSTGRES
        // The triggers sit on the service's own tables and would outlive the dashboard's tables,
        // firing into nothing, so they are dropped by name too.
        backendtest::PostgresTestServer::Get().Exec(
            database,
            "DROP TRIGGER dashboard_lessons ON lessons; DROP TRIGGER dashboard_topics ON topics; "
            "DROP TRIGGER dashboard_users ON users; DROP TABLE dashboard_sessions, dashboard_lesson_tops, "
            "dashboard_topics, dashboard_devices, dashboard_staff, dashboard_staff_sessions, "
            "dashboard_sign_in_failures");
#else
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        // The names are collected first: SQLite refuses to drop a table while a SELECT on the same
        // connection is still being stepped.
        std::vector<std::string> drops;
        sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master WHERE name LIKE 'dashboard_%'", -1,
                           &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            // Indexes are skipped because they go with their table. IF EXISTS is needed because
            // dropping a table also drops its own triggers, which may come later in the list.
            if (type == "trigger" || type == "table") drops.push_back("DROP " + type + " IF EXISTS " + name);
        }
        sqlite3_finalize(stmt);
        for (const std::string& d : drops)
            ASSERT_EQ(sqlite3_exec(db, d.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << d;
        sqlite3_close(db);
#endif
    }

    // Replaces the prompt for AddStaff. The password is captured by value, so the reader may
    // outlive the argument.
    static PasswordReader FixedPassword(const std::string& password) {
        return [password](const std::string&, std::string& p) {
            p = password;
            return true;
        };
    }

    // Puts both stores and the service on dbPath, which must be set by then. It starts no server.
    void Open() {
#ifdef TOVRA_TEST_POSTGRES
        store = std::make_unique<PostgresBackendStore>(dbPath);
        dashboardStore = std::make_unique<PostgresDashboardStore>(dbPath);
#else
        store = std::make_unique<SqliteBackendStore>(dbPath);
        dashboardStore = std::make_unique<SqliteDashboardStore>(dbPath);
#endif
        ServiceOptions options;
        // Each Open draws a new key, so a reopened service does not share the key of the one
        // before.
        options.passwordKey = PasswordVault::NewKey();
        options.hashIterations = 1000;
        // Read at each call, not copied: Register and Play set now just before they call the
        // service.
        options.dateText = [this] { return now; };
        options.towns = ParseTownsCsv(BuiltInTownsCsv());
        service = std::make_unique<BackendService>(*store, std::move(options));
    }

    void Serve() {
        DashboardOptions options;
        options.auth.hashIterations = 1000;
        // Also read at each call, so advancing clock makes time pass for sign-ins without waiting.
        options.auth.now = [this] { return clock; };
        options.towns = ParseTownsCsv(BuiltInTownsCsv());
        // Fixed so that ages in days do not depend on when the tests run; it lies 26 days after
        // the fixture's last report of 2026-02-03.
        options.today = [] { return std::string("2026-03-01"); };
        // Read only here, so a change made in a test body takes effect at the next Serve.
        if (namedLessons) options.lessonSources = BuiltInLessonSources();
        dashboard = std::make_unique<DashboardRoutes>(*dashboardStore, std::move(options));
        server = std::make_unique<BackendServer>(*service, kToken);
        server->AddRoutes([this](HttpServer& http) { dashboard->AddTo(http); });
        // Port 0 lets the system pick a free port, and Bind returns the one chosen; Request needs
        // it.
        port = server->Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        server->Start();
    }

    // Goes in the reverse order of creation: the server was given the service and the dashboard's
    // routes, and each of those was given a store.
    void Close() {
        server.reset();
        dashboard.reset();
        service.reset();
        dashboardStore.reset();
        store.reset();
    }

    // The ids and dates left empty are for the service to fill. The phone number is a 9 followed
    // by the id code from its seventh character, so it differs for each learner.
    static Json UserRecord(const Learner& l) {
        return {{"user_id", ""},
                {"first_name", l.firstName},
                {"last_name", "Apellido"},
                {"gender", "f"},
                {"privacy", "1"},
                {"id_code", l.idCode},
                {"birthdate", "1990-3-5 00:00:00"},
                {"phone_number", std::string("9") + (l.idCode + 6)},
                {"password", "clave-del-estudiante"},
                {"email", std::string(l.firstName) + "@correo.hn"},
                {"town_id", l.townId},
                {"town", "x"},
                {"profile_pic", "FOTOBASE64DELESTUDIANTE"},
                {"campaign_id", l.campaign},
                {"device_name", l.device},
                {"avatar_info", ""},
                {"register_at", ""},
                {"modified_at", ""},
                {"lessons_played", Json::array()},
                {"topics_played", Json::array()}};
    }

    std::int64_t Register(const Learner& l) {
        now = l.registered;
        // The record is wrapped twice: the form field user_json holds the text of an object whose
        // user_json is the record.
        Json answer =
            Json::parse(service->Register({{"user_json", Json{{"user_json", UserRecord(l)}}.dump()}}));
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_EQ(answer["s"], 200) << answer.dump();
        return std::stoll(answer["user_json"]["user_id"].get<std::string>());
    }

    // Reports one lesson with its screens. The day is when the learner played, receivedAt when the
    // service got the report, so a late sync can be staged. Times of day and the lesson's 1800
    // seconds are fixed; only the seconds of the screens vary.
    void Play(std::int64_t userId, int lessonId, const std::string& day, const std::vector<Screen>& screens,
              const std::string& receivedAt) {
        now = receivedAt;
        Json topics = Json::array();
        for (const Screen& s : screens)
            topics.push_back({{"lesson_topic_id", s.topic},
                              {"lesson_id", 0},
                              {"extra_info", ExtraInfo(s)},
                              {"begin_date", day + " 10:00:00"},
                              {"end_date", day + " 10:05:00"},
                              {"play_time", s.seconds},
                              {"lesson_topic_played_id", 0},
                              {"lesson_played_id", 0},
                              {"processed_at", ""}});
        Json lesson = {{"user_id", userId},
                       {"lesson_id", lessonId},
                       {"game_data", "{avance:1}"},
                       {"begin_date", day + " 10:00:00"},
                       {"end_date", day + " 10:30:00"},
                       {"play_time", 1800},
                       {"version", "1.0"},
                       {"topic_played", topics},
                       {"lesson_played_id", 0},
                       {"processed_at", ""}};
        Json answer =
            Json::parse(service->ReportLesson({{"lessons_played", Json{{"lessons_played", lesson}}.dump()}}));
        // This is the s field of the JSON body, not the HTTP status; the expected value differs
        // from the 200 of Register.
        EXPECT_EQ(answer["s"], 500) << answer.dump();
    }

    // The ids keep the order of kLearners, so ids[0] is Rosa. Elena, ids[4], registers but never
    // plays.
    void AddFixture() {
        for (const Learner& l : kLearners)
            ids.push_back(Register(l));
        // Lesson 1 has screens 1 to 3; screen 2 is where help is pressed.
        Play(ids[0], 1, "2026-01-06", {{1, 10, 0, 0}, {2, 60, 0, 0}, {3, 15, 0, 0}}, "2026-01-06 12:00:00");
        // Berta stops after screen 2. With the 60 and 80 seconds of the other two plays, screen 2
        // has a median of 80.
        Play(ids[1], 1, "2026-01-08", {{1, 20, 0, 0}, {2, 100, 2, 0}}, "2026-01-08 12:00:00");
        Play(ids[2], 1, "2026-01-15", {{1, 30, 0, 0}, {2, 80, 1, 1}, {3, 25, 0, 0}}, "2026-01-15 12:00:00");
        // Diana leaves after screen 1, whose times 10, 20, 30 and 40 give a median of 25.
        Play(ids[3], 1, "2026-02-03", {{1, 40, 0, 0}}, "2026-02-03 12:00:00");
        Play(ids[0], 2, "2026-01-20", {{1, 50, 0, 0}, {2, 70, 0, 0}}, "2026-01-20 12:00:00");
    }

    // Each call uses a new client, so the cookies map is all that carries over between requests.
    // Redirects are not followed, which lets tests see a 303. Any method other than GET is sent as
    // a form post.
    Answer Request(const std::string& method, const std::string& path, const std::string& body = {},
                   httplib::Headers headers = {}) {
        httplib::Client client("127.0.0.1", port);
        if (!cookies.empty()) {
            std::string line;
            for (const auto& [name, value] : cookies)
                line += (line.empty() ? "" : "; ") + name + "=" + value;
            headers.emplace("Cookie", line);
        }
        auto result = method == "GET" ? client.Get(path, headers)
                                      : client.Post(path, headers, body, "application/x-www-form-urlencoded");
        // Without a response the test is marked as failed and the caller gets an Answer with
        // status 0.
        if (!result) {
            ADD_FAILURE() << method << " " << path << ": " << httplib::to_string(result.error());
            return {};
        }
        Answer a{result->status, result->body, result->headers};
        for (const char* name : {DashboardRoutes::SessionCookie, DashboardRoutes::SignInCookie}) {
            const std::string line = SetCookieLine(a, name);
            // An answer that does not mention the cookie leaves the stored one as it is.
            if (line.empty()) continue;
            const std::string value = SetCookieValue(a, name);
            // An empty value is how a cookie is cleared. Expiry attributes are not looked at.
            if (value.empty())
                cookies.erase(name);
            else
                cookies[name] = value;
        }
        return a;
    }

    Answer Get(const std::string& path) {
        return Request("GET", path);
    }

    // Loads the form first, because the post needs its token and any cookie set along with it,
    // which Request stores and sends back.
    Answer SignIn(const std::string& name, const std::string& password) {
        Answer page = Get("/dashboard/entrar");
        return Request("POST", "/dashboard/entrar",
                       "csrf=" + FormToken(page.body) +
                           "&usuario=" + httplib::detail::encode_query_param(name) +
                           "&contrasena=" + httplib::detail::encode_query_param(password));
    }

    void SignInAsStaff() {
        Answer a = SignIn(kStaff, kStaffPassword);
        ASSERT_EQ(a.status, 303) << a.body;
        // Indexing adds an empty entry when the cookie is missing, and the check then fails. A
        // failed ASSERT leaves only this helper, so the calling test goes on.
        ASSERT_FALSE(cookies[DashboardRoutes::SessionCookie].empty());
    }

    std::filesystem::path dir;
    // What both stores are opened with: a file path for SQLite, or what the test server returned
    // for PostgreSQL.
    std::string dbPath;
    // The PostgreSQL database's name.
    std::string database;
    std::string now = "2026-01-01 00:00:00";
    // Separate from now and from the fixed today; moving one leaves the others alone.
    std::int64_t clock = 1'800'000'000;
    std::vector<std::int64_t> ids;
    std::ostringstream out, err;
    // Declared in the order they depend on each other, so even without Close they are destroyed
    // from the server back to the stores.
    std::unique_ptr<BackendStore> store;
    std::unique_ptr<DashboardStore> dashboardStore;
    std::unique_ptr<BackendService> service;
    std::unique_ptr<DashboardRoutes> dashboard;
    std::unique_ptr<BackendServer> server;
    int port = 0;
    std::map<std::string, std::string> cookies;
    // Names lessons and screens from the lesson sources the program was built with.
    bool namedLessons = false;
};

} // namespace dashboard_test
