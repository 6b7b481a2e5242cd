// The programme dashboard on a country's data: a store of 300,000 learners and 3 million lesson
// sessions (8 screens each where finished, 23 million screens in all), then every page answered over
// HTTP on loopback by the backend, signed in as a staff member, as a browser asks for it.
//
// Filling takes minutes, so this is a whole-program timing printed as a table rather than a
// repeated micro-benchmark. The store is written with SQL straight into the backend's tables (the
// app's endpoints would spend hours on the learners' password hashes), without the dashboard's
// triggers; opening the dashboard's store then builds its summary tables, which is what a backend
// that gains the dashboard does on its first start, and that time is printed too. Last, the cost of
// the triggers on the app's own writes: lesson sessions saved through the store with and without.
//
//   bench_dashboard [--db FILE] [--learners N] [--repeat N]
// --db keeps the filled store in FILE and reuses it on the next run with the same --learners;
// without it the store goes in the temporary folder and is removed at the end.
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

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using Clock = std::chrono::steady_clock;
using namespace backend;

namespace {

constexpr int kScreens = 8;
constexpr int kLessonKinds = 19;
const std::string kToken = "0123456789abcdef0123456789abcdef";

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Accepts the three codes that mean success for the different calls: OK from open, prepare and
// exec, DONE or ROW from step. Anything else prints SQLite's message and ends the program.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void Exec(sqlite3* db, const std::string& sql) {
    Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// Leaves the calendar to mktime, which carries values beyond their range: day 31 becomes 32
// January and so 2024-02-01, day 366 becomes 2025-01-01, and 36,060 seconds become 10:01:00. The
// fixed-width result sorts as text in order of time.
std::string Date(int day, int seconds) {
    // Days from 2024-01-01.
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 0;
    tm.tm_mday = 1 + day;
    tm.tm_hour = 0;
    tm.tm_sec = seconds;
    std::mktime(&tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// A prepared statement run many times, with bindings chained in front of Run. Preparing once and
// rebinding spares SQLite from parsing the SQL for each of millions of rows.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) : db(db) {
        Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
    }
    ~Insert() { sqlite3_finalize(stmt); }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does
    // not depend on the string living on, which matters for the temporaries passed in here.
    Insert& Text(int i, const std::string& v) {
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& Int(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    void Run() {
        Check(sqlite3_step(stmt), db, "insert");
        // Makes the statement ready for the next row but keeps its bindings: a parameter not bound
        // again would repeat the last row's value, so each row binds all of them.
        sqlite3_reset(stmt);
    }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

// What a filled store holds. Fill also saves it in the bench_shape table, so a later run can print
// the totals without counting millions of rows.
struct Shape {
    int learners = 300000;
    std::int64_t sessions = 0;
    std::int64_t topics = 0;
};

// Learners over two years in the towns of Honduras (the first departments of the rollout fuller),
// each on one of the tablets of their town's area; learner i plays lessons 1 to 1 + i % 19 (ten on
// average), all of them to the end but the last.
Shape Fill(const std::string& path, int learners) {
    { SqliteBackendStore schema(path); }
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    // No waiting for the disk while filling. A power cut could damage the file, which is
    // acceptable for data that can be generated again.
    Exec(db, "PRAGMA synchronous = OFF");
    // A negative size is in KiB, so this is a cache of 256 MiB.
    Exec(db, "PRAGMA cache_size = -262144");
    const std::vector<Town> towns = ParseTownsCsv(BuiltInTownsCsv());
    // The fixed seed repeats the same draws in every fill, which keeps the timings of separately
    // filled stores comparable.
    std::mt19937 random(2026);
    const std::string photo(3000, 'A');
    // Hashed once and shared by all learners; a hash for each would dominate the filling time.
    const std::string hash = PasswordHasher(1000).Hash("clave");
    Shape shape;
    shape.learners = learners;

    Insert user(db,
                "INSERT INTO users (user_id, first_name, last_name, gender, privacy, id_code, birthdate, "
                "phone_number, email, town_id, town, profile_pic, campaign_id, device_name, avatar_info, "
                "register_at, modified_at, password_hash, password_sealed) VALUES (?1, 'Nombre', 'Apellido', "
                "'f', '1', ?2, '1990-3-5 00:00:00', ?3, 'correo@ejemplo.hn', ?4, ?5, ?6, ?7, ?8, '', ?9, "
                "?10, ?11, 'sealed')");
    Insert lesson(db, "INSERT INTO lessons (lesson_played_id, user_id, lesson_id, game_data, begin_date, "
                      "end_date, play_time, version, processed_at) VALUES (?1, ?2, ?3, '{avance:1}', ?4, ?5, "
                      "?6, '1.0', ?7)");
    Insert topic(db,
                 "INSERT INTO topics (lesson_played_id, lesson_topic_id, extra_info, begin_date, end_date, "
                 "play_time, processed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    std::int64_t lessonId = 0;
    Exec(db, "BEGIN");
    for (int i = 1; i <= learners; ++i) {
        // Two draws in three pick among the first 60 towns, the rest among all of them. The list
        // must have at least 60 entries, as the index is not checked. It counts from 0, while the
        // stored town_id is one higher.
        const std::size_t town = random() % 3 ? random() % 60 : random() % towns.size();
        const int registered = static_cast<int>(random() % 730);
        // Between 09:00:00 and 18:59:59 on the day of registration.
        const std::string registerAt = Date(registered, 9 * 3600 + static_cast<int>(random() % 36000));
        const int lessons = 1 + (i % kLessonKinds);
        // modified_at falls three days after registration for each lesson, capped at day 760:
        // registered on day 100 with 4 lessons gives day 112.
        const int lastDay = std::min(registered + lessons * 3, 760);
        user.Int(1, i)
            .Text(2, std::to_string(801199000000000LL + i))
            .Text(3, std::to_string(90000000 + i))
            .Text(4, std::to_string(town + 1))
            .Text(5, towns[town].name)
            .Text(6, photo)
            .Text(7, std::to_string(1 + random() % 3))
            .Text(8, "tableta-" + std::to_string(town * 20 + random() % 20) + "@programa.hn")
            .Text(9, registerAt)
            .Text(10, Date(lastDay, 20 * 3600))
            .Text(11, hash)
            .Run();
        for (int l = 1; l <= lessons; ++l) {
            // The first lesson comes the day after registration and the others at intervals of
            // three days: registered on day 100, a learner plays on days 101, 104, 107 and so on.
            const int day = registered + l * 3 - 2;
            // Lessons before the last have all 8 screens; the last gets 1 to 8, so by chance one
            // in eight of those is complete too.
            const int screens = l < lessons ? kScreens : 1 + static_cast<int>(random() % kScreens);
            // Processed at 18:00 the day after it was played, so the two dates of a lesson always
            // differ.
            const std::string begin = Date(day, 10 * 3600), processed = Date(day + 1, 18 * 3600);
            lesson.Int(1, ++lessonId)
                .Int(2, i)
                .Int(3, l)
                .Text(4, begin)
                .Text(5, Date(day, 10 * 3600 + screens * 60))
                .Int(6, screens * 60)
                .Text(7, processed)
                .Run();
            for (int s = 1; s <= screens; ++s) {
                // Screen 5 is made the difficult one: half of its plays use help one to three
                // times and it takes 90 seconds longer, 110 to 149 instead of 20 to 59. This gives
                // the per-screen pages an uneven pattern to show.
                const bool hard = s == 5;
                // The condition groups as (hard and a draw), so only screen 5 uses up random
                // numbers here.
                const int help = hard && random() % 2 ? 1 + static_cast<int>(random() % 3) : 0;
                const int repeat = random() % 10 == 0 ? 1 : 0;
                const std::string info =
                    R"({"keys":["help_button","repeat_button","audio_button"],"values":[")" +
                    std::to_string(help) + "\",\"" + std::to_string(repeat) + "\",\"0\"]}";
                topic.Int(1, lessonId)
                    .Int(2, s)
                    .Text(3, info)
                    .Text(4, Date(day, 10 * 3600 + (s - 1) * 60))
                    .Text(5, Date(day, 10 * 3600 + s * 60))
                    .Int(6, 20 + static_cast<int>(random() % 40) + (hard ? 90 : 0))
                    .Text(7, processed)
                    .Run();
                ++shape.topics;
            }
        }
        // Commits in batches: a transaction per row would be far slower, while a single one would
        // grow to millions of rows. 20,000 learners are about 200,000 sessions and 1.5 million
        // screens.
        if (i % 20000 == 0) {
            Exec(db, "COMMIT");
            Exec(db, "BEGIN");
            std::fprintf(stderr, "  %d learners, %lld sessions\n", i, static_cast<long long>(lessonId));
        }
    }
    Exec(db, "COMMIT");
    // Written last on purpose. A fill that was interrupted has no such table, so Filled rejects
    // the file and main starts again.
    Exec(db, "CREATE TABLE bench_shape (learners INTEGER, sessions INTEGER, topics INTEGER)");
    Exec(db, "INSERT INTO bench_shape VALUES (" + std::to_string(learners) + ", " + std::to_string(lessonId) +
                 ", " + std::to_string(shape.topics) + ")");
    sqlite3_close(db);
    shape.sessions = lessonId;
    return shape;
}

// The shape of a store filled earlier with the same number of learners, or nothing.
std::optional<Shape> Filled(const std::string& path, int learners) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    sqlite3* db = nullptr;
    // Read-only, so looking at a file neither creates nor changes anything.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<Shape> shape;
    sqlite3_stmt* s = nullptr;
    // A file without the table fails to prepare, leaving s null, which sqlite3_finalize accepts. A
    // different number of learners also gives nothing, and main then fills the store anew.
    if (sqlite3_prepare_v2(db, "SELECT learners, sessions, topics FROM bench_shape", -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == learners)
        shape = Shape{learners, sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)};
    sqlite3_finalize(s);
    sqlite3_close(db);
    return shape;
}

struct Page {
    const char* name;
    std::string path;
};

// Saves `count` lessons of 8 screens for new learners through the store, as the app's endpoint
// does; the milliseconds per lesson.
double LessonWrites(const std::string& path, bool dashboard, int count) {
    std::filesystem::remove(path);
    // The -wal and -shm files belong to the database of that name; left behind, they could be
    // taken for part of the new one.
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    SqliteBackendStore store(path);
    // Kept alive to the end of the function, so the dashboard's store stays open while the lessons
    // are saved.
    std::unique_ptr<SqliteDashboardStore> summaries;
    if (dashboard) summaries = std::make_unique<SqliteDashboardStore>(path);
    std::vector<std::int64_t> users;
    for (int i = 0; i < count; ++i) {
        StoredUser u;
        u.record.idCode = std::to_string(1000 + i);
        u.record.townId = "1";
        u.record.campaignId = "1";
        u.record.registerAt = u.record.modifiedAt = "2026-01-01 10:00:00";
        store.InsertUser(u);
        // InsertUser has to fill in userId: it is empty before the call, and stoll throws on an
        // empty string.
        users.push_back(std::stoll(u.record.userId));
    }
    // The clock starts after the users are in, so only the building and saving of lessons is
    // measured.
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        LessonRecord l;
        // One lesson for each learner, so no save meets an earlier session of the same learner.
        l.userId = users[static_cast<std::size_t>(i)];
        l.lessonId = 1;
        l.beginDate = "2026-01-02 10:00:00";
        l.processedAt = "2026-01-02 12:00:00";
        for (int s = 1; s <= kScreens; ++s) {
            TopicRecord t;
            t.lessonTopicId = s;
            t.extraInfo = R"({"keys":["help_button","repeat_button","audio_button"],"values":["1","0","0"]})";
            t.beginDate = t.endDate = l.beginDate;
            t.playTime = 30;
            t.processedAt = l.processedAt;
            l.topicPlayed.push_back(t);
        }
        store.SaveLesson(l);
    }
    return Ms(Clock::now() - start) / count;
}

} // namespace

int main(int argc, char** argv) {
    std::string path;
    int learners = 300000;
    int repeat = 5;
    // Options come in pairs; unknown names and a last one without a value are ignored. Values are
    // raised to at least 1000 learners and 1 repetition, which also covers text that atoi reads as
    // 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--db")
            path = argv[i + 1];
        else if (arg == "--learners")
            learners = std::max(1000, std::atoi(argv[i + 1]));
        else if (arg == "--repeat")
            repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    // A path given by the user is kept for the next run; a temporary one carries the process id
    // and is deleted at the end.
    const bool keep = !path.empty();
    if (!keep)
        path = (std::filesystem::temp_directory_path() /
                ("tovra_dashboard_bench_" + std::to_string(getpid()) + ".db"))
                   .string();
    engine::Log::SetEcho(false);

    std::optional<Shape> shape = Filled(path, learners);
    double fillSeconds = 0, rebuildSeconds = 0;
    // Also reached when the file exists but does not fit: it is deleted and filled from nothing,
    // even if it was named with --db.
    if (!shape) {
        std::filesystem::remove(path);
        std::fprintf(stderr, "Filling %s with %d learners...\n", path.c_str(), learners);
        const Clock::time_point start = Clock::now();
        shape = Fill(path, learners);
        fillSeconds = Ms(Clock::now() - start) / 1000;
    }
    SqliteBackendStore store(path);
    Clock::time_point opened = Clock::now();
    // Opened after the backend's own store on the same file and timed alone, so the figure leaves
    // out what opening that store costs.
    SqliteDashboardStore dashboardStore(path);
    rebuildSeconds = Ms(Clock::now() - opened) / 1000;

    std::printf("Store: %d learners, %lld lesson sessions, %lld screens played; %.1f GB on disk\n",
                shape->learners, static_cast<long long>(shape->sessions),
                static_cast<long long>(shape->topics),
                static_cast<double>(std::filesystem::file_size(path)) / 1e9);
    if (fillSeconds > 0) std::printf("Filled in %.0f s\n", fillSeconds);
    std::printf("Dashboard store opened in %.1f s%s\n", rebuildSeconds,
                fillSeconds > 0 ? " (summary tables built from the app's tables)" : "");

    ServiceOptions serviceOptions;
    serviceOptions.passwordKey = PasswordVault::NewKey();
    // The same low count as in the seeded hash, and again for the staff account below, so hashing
    // takes little time in the set-up.
    serviceOptions.hashIterations = 1000;
    serviceOptions.towns = ParseTownsCsv(BuiltInTownsCsv());
    BackendService service(store, std::move(serviceOptions));
    DashboardOptions options;
    options.towns = ParseTownsCsv(BuiltInTownsCsv());
    options.auth.hashIterations = 1000;
    DashboardRoutes dashboard(dashboardStore, std::move(options));
    BackendServer server(service, kToken);
    // The routes refer to dashboard by reference. It is declared before server and so destroyed
    // after it, which keeps it valid for as long as requests can arrive.
    server.AddRoutes([&dashboard](HttpServer& http) { dashboard.AddTo(http); });
    const int port = server.Bind("127.0.0.1", 0);
    server.Start();
    // The callback supplies the password where a prompt would ask for it. The sign-in form below
    // sends the same text URL-encoded, so the two must be changed together.
    AddStaff(
        dashboardStore, "bench",
        [](const std::string&, std::string& p) {
            p = "una contraseña de prueba";
            return true;
        },
        1000, std::cerr, std::cerr);

    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(300));
    // The entrance page provides two things the sign-in has to send back together: a cookie and
    // the csrf value of its form.
    auto entrance = client.Get("/dashboard/entrar");
    const std::string setCookie = entrance->get_header_value("Set-Cookie");
    // Only the name=value part goes back to the server; the attributes after the first semicolon
    // are for the browser.
    const std::string entry = setCookie.substr(0, setCookie.find(';'));
    // 19 is the length of the searched text, so this takes the 64 characters that follow the
    // opening quote.
    const std::string csrf = entrance->body.substr(entrance->body.find("name=\"csrf\" value=\"") + 19, 64);
    auto signedIn = client.Post("/dashboard/entrar", {{"Cookie", entry}},
                                "csrf=" + csrf + "&usuario=bench&contrasena=una+contrase%C3%B1a+de+prueba",
                                "application/x-www-form-urlencoded");
    // The answer may set several cookies, so each Set-Cookie header is looked at and the one with
    // the session's name is kept, again without its attributes. All page requests below send it.
    std::string session;
    for (const auto& [name, value] : signedIn->headers)
        if (name == "Set-Cookie" && value.rfind("tovra_sesion=", 0) == 0)
            session = value.substr(0, value.find(';'));
    if (session.empty()) {
        std::fprintf(stderr, "could not sign in (%d)\n", signedIn->status);
        return 1;
    }

    // The filters match what Fill writes: campaigns run from 1 to 3, so campaign 2 is about a
    // third of the learners, and registrations span 2024 and 2025. The learner in the middle
    // always exists, as ids run from 1 to the number of learners; with 300,000 it is 150,000, who
    // has 15 lessons.
    const std::vector<Page> pages = {
        {"Resumen", "/dashboard/"},
        {"Resumen, one department", "/dashboard/?departamento=Comayagua"},
        {"Resumen, one year", "/dashboard/?desde=2025-01-01&hasta=2025-12-31"},
        {"Resumen, one campaign", "/dashboard/?campana=2"},
        {"Registros", "/dashboard/registros"},
        {"Lecciones", "/dashboard/lecciones"},
        {"Pantallas, lesson 1", "/dashboard/pantallas?leccion=1"},
        {"Pantallas, lesson 1, one department", "/dashboard/pantallas?leccion=1&departamento=Comayagua"},
        {"Tabletas", "/dashboard/tabletas"},
        {"Learner page", "/dashboard/estudiante?id=" + std::to_string(learners / 2)},
        {"CSV lecciones", "/dashboard/descargas?tabla=lecciones"},
        {"CSV pantallas", "/dashboard/descargas?tabla=pantallas&leccion=1"},
        {"CSV tabletas", "/dashboard/descargas?tabla=tabletas"},
    };
    std::printf("\n%-38s %9s %9s %9s %9s\n", "Page", "min ms", "median", "max ms", "KB");
    for (const Page& p : pages) {
        std::vector<double> times;
        std::size_t bytes = 0;
        // One answer first, so every timed one finds the store's pages in the cache as a busy
        // server would.
        for (int i = 0; i <= repeat; ++i) {
            const Clock::time_point start = Clock::now();
            auto answer = client.Get(p.path, {{"Cookie", session}});
            const double ms = Ms(Clock::now() - start);
            // Stops at the first page that fails, since the time of an error page would mean
            // nothing; -1 stands for no answer at all.
            if (!answer || answer->status != 200) {
                std::fprintf(stderr, "%s: %d\n", p.path.c_str(), answer ? answer->status : -1);
                return 1;
            }
            bytes = answer->body.size();
            if (i > 0) times.push_back(ms);
        }
        std::sort(times.begin(), times.end());
        // After sorting, the ends are the fastest and slowest. The middle index gives the third of
        // 5 timings, and for an even count the upper of the two middle ones.
        std::printf("%-38s %9.0f %9.0f %9.0f %9.1f\n", p.name, times.front(), times[times.size() / 2],
                    times.back(), static_cast<double>(bytes) / 1024);
    }
    server.Stop();

    // Placed next to the main store, so the writes are timed on the same disk. LessonWrites
    // deletes the file first, so both measurements start from an empty store.
    const std::string writes = path + ".writes";
    const double plain = LessonWrites(writes, false, 2000);
    const double withSummaries = LessonWrites(writes, true, 2000);
    std::printf(
        "\nSaving a lesson session of 8 screens: %.3f ms without the dashboard's triggers, %.3f ms with\n",
        plain, withSummaries);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(writes + suffix);
    // Removes the temporary store with the files that may lie beside it; remove does not mind one
    // that is absent.
    if (!keep)
        for (const char* suffix : {"", "-wal", "-shm", ".key"})
            std::filesystem::remove(path + suffix);
    return 0;
}
