/*
 * Answers a dashboard's questions from summary tables kept beside the app's users, lessons and
 * topics in the same SQLite file. Triggers carry writes of those tables into the summaries, and
 * further triggers on dashboard_sessions keep the counts in dashboard_lesson_tops. On opening,
 * CreateSchema makes what is absent and, if a trigger is missing, rebuilds the summaries from the
 * app's tables. The figures are then read by queries that DashboardQuery assembles from a filter
 * and Run binds and executes. Staff accounts, their sessions and failed sign-ins have tables of
 * their own here. The app's tables must exist before this store is opened.
 */
#include "SqliteDashboardStore.h"

#include <array>
#include <limits>
#include <variant>

#include "DashboardQuery.h"
#include "SqliteStatement.h"

namespace backend {
namespace {

using sqlite::Exec;
using sqlite::Statement;
using sqlite::Transaction;

// Runs at every start, hence IF NOT EXISTS throughout. The WITHOUT ROWID tables are stored in the
// order of their primary key, so the order of the key's columns decides which reads are cheap: the
// ones that fix lesson_id first. A top_topic of 0 stands for a session without any screen.
const char* const kTables = R"sql(
CREATE TABLE IF NOT EXISTS dashboard_staff (
    name TEXT PRIMARY KEY, password_hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS dashboard_staff_sessions (
    token_hash TEXT PRIMARY KEY, staff_name TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS dashboard_staff_sessions_staff ON dashboard_staff_sessions (staff_name);
CREATE TABLE IF NOT EXISTS dashboard_sign_in_failures (key TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS dashboard_sign_in_failures_key ON dashboard_sign_in_failures (key, at);

-- One row per lesson session, with the learner's town, campaign and day of registration and the
-- highest screen reached, in lesson order.
CREATE TABLE IF NOT EXISTS dashboard_sessions (
    lesson_id INTEGER NOT NULL, lesson_played_id INTEGER NOT NULL, user_id INTEGER NOT NULL,
    begin_day TEXT NOT NULL, top_topic INTEGER NOT NULL, town_id TEXT NOT NULL,
    campaign_id TEXT NOT NULL, register_day TEXT NOT NULL,
    PRIMARY KEY (lesson_id, lesson_played_id)) WITHOUT ROWID;

-- The sessions counted by lesson, place and highest screen: the lesson figures of any place
-- without dates, from a few rows.
CREATE TABLE IF NOT EXISTS dashboard_lesson_tops (
    lesson_id INTEGER NOT NULL, town_id TEXT NOT NULL, campaign_id TEXT NOT NULL,
    top_topic INTEGER NOT NULL, sessions INTEGER NOT NULL,
    PRIMARY KEY (lesson_id, town_id, campaign_id, top_topic)) WITHOUT ROWID;

-- One row per played screen, in screen and play-time order, with the help and repeat counters
-- read out of extra_info.
CREATE TABLE IF NOT EXISTS dashboard_topics (
    lesson_id INTEGER NOT NULL, lesson_topic_id INTEGER NOT NULL, play_time INTEGER NOT NULL,
    lesson_topic_played_id INTEGER NOT NULL, lesson_played_id INTEGER NOT NULL,
    begin_day TEXT NOT NULL, help_presses INTEGER NOT NULL, repeat_presses INTEGER NOT NULL,
    town_id TEXT NOT NULL, campaign_id TEXT NOT NULL,
    PRIMARY KEY (lesson_id, lesson_topic_id, play_time, lesson_topic_played_id)) WITHOUT ROWID;

-- Per device and the town and campaign of its learners: their number and the last sync.
CREATE TABLE IF NOT EXISTS dashboard_devices (
    device_name TEXT NOT NULL, town_id TEXT NOT NULL, campaign_id TEXT NOT NULL,
    last_sync TEXT NOT NULL, learners INTEGER NOT NULL,
    PRIMARY KEY (device_name, town_id, campaign_id)) WITHOUT ROWID;

-- The learner figures read this index alone: the users' rows hold the photos.
CREATE INDEX IF NOT EXISTS dashboard_users_registered
    ON users (register_at, town_id, campaign_id, device_name);
)sql";

// Made after the summary tables are filled, which is quicker than keeping them up while filling.
const char* const kIndexes = R"sql(
CREATE INDEX IF NOT EXISTS dashboard_sessions_played ON dashboard_sessions (lesson_played_id);
CREATE INDEX IF NOT EXISTS dashboard_sessions_user ON dashboard_sessions (user_id);
CREATE INDEX IF NOT EXISTS dashboard_sessions_begun
    ON dashboard_sessions (lesson_id, begin_day, top_topic, town_id, campaign_id);
CREATE INDEX IF NOT EXISTS dashboard_sessions_registered
    ON dashboard_sessions (lesson_id, register_day, top_topic, town_id, campaign_id);
CREATE INDEX IF NOT EXISTS dashboard_topics_played ON dashboard_topics (lesson_topic_played_id);
CREATE INDEX IF NOT EXISTS dashboard_topics_session ON dashboard_topics (lesson_played_id);
)sql";

// The names must match those in kIndexes, since a rebuild drops indexes by this list; one left out
// would be kept up row by row during the fill. dashboard_users_registered is absent because it
// lies on the app's users table, which a rebuild does not refill.
const char* const kIndexNames[] = {"dashboard_sessions_played", "dashboard_sessions_user",
                                   "dashboard_sessions_begun",  "dashboard_sessions_registered",
                                   "dashboard_topics_played",   "dashboard_topics_session"};

// A help or repeat counter of a topic's extra_info ({"keys":[...],"values":[...]}): 0 when the
// text is no such record, the key is missing or its value is no number; capped so that sums of
// hostile values cannot overflow.
std::string Counter(const std::string& info, const char* key) {
    // Finds the key's position in keys and reads values at the same position: keys
    // ["a","help_button"] with values [3,7] give position 1 and so 7. A value of -4 becomes 0 and
    // 5000000 becomes 1000000; of a repeated key one entry is used. json_valid comes first because
    // json_type raises an error on malformed text. Both arguments go into the SQL unescaped: info
    // has to be a column expression and key a constant of the code.
    return "(CASE WHEN json_valid(" + info + ") AND json_type(" + info +
           ", '$.keys') = 'array' THEN coalesce((SELECT min(1000000, max(0, CAST(json_extract(" + info +
           ", '$.values[' || k.key || ']') AS INTEGER))) FROM json_each(" + info +
           ", '$.keys') k WHERE k.value = '" + key + "' LIMIT 1), 0) ELSE 0 END)";
}

// The same columns in the same order as TopicRow selects them; the two are matched by position, so
// they have to change together.
const char* const kTopicColumns =
    "lesson_id, lesson_topic_id, play_time, lesson_topic_played_id, lesson_played_id, "
    "begin_day, help_presses, repeat_presses, town_id, campaign_id";

// The dashboard_topics row of topic `t` (NEW, or a table alias), its session's lesson in `lesson`
// and its learner's place in `place`.
std::string TopicRow(const std::string& t, const std::string& lesson, const std::string& place) {
    // The triggers pass the session summary for both lesson and place, as it holds the two; a
    // rebuild passes the lessons table and the learners' copy. The first four expressions are the
    // primary key of dashboard_topics, which the rebuild relies on when it sorts by 1, 2, 3, 4.
    return lesson + ".lesson_id, " + t + ".lesson_topic_id, " + t + ".play_time, " + t +
           ".lesson_topic_played_id, " + t + ".lesson_played_id, substr(" + t + ".begin_date, 1, 10), " +
           Counter(t + ".extra_info", "help_button") + ", " + Counter(t + ".extra_info", "repeat_button") +
           ", " + place + ".town_id, " + place + ".campaign_id";
}

// Adds `learners` to a device's row and a sync no later than the one it has.
std::string DeviceUpsert(const std::string& user, const std::string& learners, const std::string& sync) {
    // The arguments are SQL expressions. With learners "1" a new learner is counted, with "0" only
    // the sync moves. An existing row adds the number to its own and keeps the greater last_sync,
    // compared as text.
    return "INSERT INTO dashboard_devices (device_name, town_id, campaign_id, last_sync, learners) VALUES (" +
           user + ".device_name, " + user + ".town_id, " + user + ".campaign_id, " + sync + ", " + learners +
           ") ON CONFLICT (device_name, town_id, campaign_id) DO UPDATE SET learners = learners + "
           "excluded.learners, last_sync = max(last_sync, excluded.last_sync);";
}

// A lesson counts as a sync of the device its user has now. It brings 0 learners, since the user's
// own insert has counted them already. If the user is not found, the SELECT is empty and nothing
// changes.
std::string LessonSync(const char* lesson) {
    return std::string(
               "INSERT INTO dashboard_devices (device_name, town_id, campaign_id, last_sync, learners) "
               "SELECT u.device_name, u.town_id, u.campaign_id, ") +
           lesson + ".processed_at, 0 FROM users u WHERE u.user_id = " + lesson +
           ".user_id ON CONFLICT (device_name, town_id, campaign_id) DO UPDATE SET "
           "last_sync = max(last_sync, excluded.last_sync);";
}

// row is NEW or OLD and change is 1 or -1. When the row exists, the change is added to its count.
// A count that falls to 0 keeps its row, which is why readers of the highest screen ask for
// sessions > 0.
std::string Tops(const char* row, const char* change) {
    return std::string(
               "INSERT INTO dashboard_lesson_tops (lesson_id, town_id, campaign_id, top_topic, sessions) "
               "VALUES (") +
           row + ".lesson_id, " + row + ".town_id, " + row + ".campaign_id, " + row + ".top_topic, " +
           change +
           ") ON CONFLICT (lesson_id, town_id, campaign_id, top_topic) DO UPDATE SET sessions = sessions + "
           "excluded.sessions;";
}

// sql is the part of the statement after the name. CreateSchema looks for the name alone, so a
// file that already has a trigger of that name keeps the text it was made with, even when the text
// here changes.
struct Trigger {
    const char* name;
    std::string sql;
};

// Every write of the app's tables, and of the sessions summary, carried into the summaries in the
// same transaction. Rows already there for a new id (left by a write the triggers missed) are
// replaced rather than failing the app's write.
std::vector<Trigger> Triggers() {
    // Serves both inserts and updates of topics. play_time is part of the summary's key, so a
    // changed topic is taken out and put in again. Lesson and place come from the session's
    // summary row; without such a row no topic row is added.
    const std::string topicInsert =
        "DELETE FROM dashboard_topics WHERE lesson_topic_played_id = "
        "NEW.lesson_topic_played_id; INSERT INTO dashboard_topics (" +
        std::string(kTopicColumns) + ") SELECT " + TopicRow("NEW", "s", "s") +
        " FROM dashboard_sessions s WHERE s.lesson_played_id = NEW.lesson_played_id;";
    // A session starts at top_topic 0, and an added topic can only raise it: topics 3, 7 and 5
    // leave it at 7. Each raise fires dashboard_session_changed, which moves the session between
    // counts: from 0 to 3, then from 3 to 7. Removing a topic looks the highest one up again. A
    // moved user is subtracted from the old device row and added to the new one, and the place is
    // rewritten in the user's sessions and topics, which in turn moves their counts.
    return {
        {"dashboard_lesson_added",
         "AFTER INSERT ON lessons BEGIN "
         "DELETE FROM dashboard_sessions WHERE lesson_played_id = NEW.lesson_played_id; "
         "INSERT INTO dashboard_sessions (lesson_id, lesson_played_id, user_id, begin_day, top_topic, "
         "town_id, "
         "campaign_id, register_day) SELECT NEW.lesson_id, NEW.lesson_played_id, NEW.user_id, "
         "substr(NEW.begin_date, 1, 10), 0, u.town_id, u.campaign_id, substr(u.register_at, 1, 10) "
         "FROM users u WHERE u.user_id = NEW.user_id; " +
             LessonSync("NEW") + " END"},
        {"dashboard_lesson_changed",
         "AFTER UPDATE OF begin_date, processed_at ON lessons BEGIN "
         "UPDATE dashboard_sessions SET begin_day = substr(NEW.begin_date, 1, 10) "
         "WHERE lesson_id = NEW.lesson_id AND lesson_played_id = NEW.lesson_played_id; " +
             LessonSync("NEW") + " END"},
        {"dashboard_lesson_removed",
         "AFTER DELETE ON lessons BEGIN "
         "DELETE FROM dashboard_sessions WHERE lesson_played_id = OLD.lesson_played_id; END"},
        {"dashboard_topic_added", "AFTER INSERT ON topics BEGIN " + topicInsert +
                                      " UPDATE dashboard_sessions SET top_topic = NEW.lesson_topic_id "
                                      "WHERE lesson_played_id = NEW.lesson_played_id AND top_topic < "
                                      "NEW.lesson_topic_id; END"},
        {"dashboard_topic_changed", "AFTER UPDATE ON topics BEGIN " + topicInsert + " END"},
        {"dashboard_topic_removed",
         "AFTER DELETE ON topics BEGIN DELETE FROM dashboard_topics WHERE lesson_topic_played_id = "
         "OLD.lesson_topic_played_id; "
         "UPDATE dashboard_sessions SET top_topic = coalesce((SELECT max(lesson_topic_id) FROM topics "
         "WHERE lesson_played_id = OLD.lesson_played_id), 0) WHERE lesson_played_id = OLD.lesson_played_id; "
         "END"},
        {"dashboard_user_added",
         "AFTER INSERT ON users BEGIN " + DeviceUpsert("NEW", "1", "NEW.modified_at") + " END"},
        {"dashboard_user_synced", "AFTER UPDATE OF modified_at ON users BEGIN " +
                                      DeviceUpsert("NEW", "0", "NEW.modified_at") + " END"},
        {"dashboard_user_moved",
         "AFTER UPDATE OF device_name, town_id, campaign_id ON users WHEN OLD.device_name IS NOT "
         "NEW.device_name OR OLD.town_id IS NOT NEW.town_id OR OLD.campaign_id IS NOT NEW.campaign_id BEGIN "
         "UPDATE dashboard_devices SET learners = learners - 1 WHERE device_name = OLD.device_name AND "
         "town_id = OLD.town_id AND campaign_id = OLD.campaign_id; " +
             DeviceUpsert("NEW", "1", "NEW.modified_at") +
             " UPDATE dashboard_sessions SET town_id = NEW.town_id, campaign_id = NEW.campaign_id "
             "WHERE user_id = NEW.user_id; "
             "UPDATE dashboard_topics SET town_id = NEW.town_id, campaign_id = NEW.campaign_id "
             "WHERE lesson_played_id IN (SELECT lesson_played_id FROM lessons WHERE user_id = NEW.user_id); "
             "END"},
        {"dashboard_session_added", "AFTER INSERT ON dashboard_sessions BEGIN " + Tops("NEW", "1") + " END"},
        {"dashboard_session_removed",
         "AFTER DELETE ON dashboard_sessions BEGIN " + Tops("OLD", "-1") + " END"},
        {"dashboard_session_changed",
         "AFTER UPDATE OF top_topic, town_id, campaign_id ON dashboard_sessions BEGIN " + Tops("OLD", "-1") +
             " " + Tops("NEW", "1") + " END"},
    };
}

// Runs a query of fixed text and bound values.
class Run : public Statement {
public:
    Run(sqlite3* db, const DashboardQuery& q) : Statement(db, q.Sql()) {
        // Values are bound from 1 on in the order the query hands them out, so that order must be
        // the order of the parameters in its text. A value is either text or a 64-bit number.
        int i = 1;
        for (const auto& v : q.Values()) {
            if (const auto* text = std::get_if<std::string>(&v))
                Bind(i++, *text);
            else
                Bind(i++, std::get<std::int64_t>(v));
        }
    }
};

// Each aggregate over the rows a query selects: sum(...) of nothing is NULL.
std::int64_t Sum(const Statement& s, int column) {
    // Without this rule a filter that matches no session would have no number to show; it reads as
    // 0.
    return s.IsNull(column) ? 0 : s.Int(column);
}

} // namespace

// A handle for one thread at a time, as it is opened with NOMUTEX.
struct SqliteDashboardStore::Connection {
    explicit Connection(const std::string& path) {
        // Without the CREATE flag a wrong path is an error here and does not leave a new, empty
        // database behind.
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // The handle is null only if SQLite could not allocate it, and then the text comes
            // from the code alone. It must be closed even after a failed open.
            std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close(db);
            throw StoreError("cannot open database " + path + ": " + message);
        }
        // A call that finds the database locked by another writer is retried for up to 5 seconds
        // before it fails.
        sqlite3_busy_timeout(db, 5000);
    }
    ~Connection() { sqlite3_close(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db = nullptr;
};

// The schema is made on a pooled connection before the constructor returns, so the other methods
// can count on the tables. If the app's users table is absent, the index on it cannot be made and
// construction throws.
SqliteDashboardStore::SqliteDashboardStore(const std::string& path, std::size_t maxConnections)
    : pool(std::make_unique<ConnectionPool<Connection>>([path] { return std::make_unique<Connection>(path); },
                                                        maxConnections)) {
    auto c = pool->Acquire();
    CreateSchema(c->db);
}

// Stands here because the pool's destructor needs the complete Connection type.
SqliteDashboardStore::~SqliteDashboardStore() = default;

void SqliteDashboardStore::CreateSchema(sqlite3* db) {
    // Everything up to the commit is one step for other connections: they see the summaries as
    // they were or fully rebuilt, and a failure midway leaves the file unchanged.
    Transaction transaction(db);
    Exec(db, kTables);
    bool missing = false;
    // One missing trigger is enough for a full rebuild, since nothing tells which writes went by
    // without it.
    for (const Trigger& trigger : Triggers()) {
        Statement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?1");
        exists.Bind(1, trigger.name);
        missing = missing || !exists.Step();
    }
    // Writes made while a trigger was missing are not in the summaries: they are built again, with
    // no trigger and no index of theirs in the way, and the triggers made afresh.
    if (missing) {
        // The triggers have to go before the fill. With dashboard_session_added in place, each
        // inserted session would be counted once by the trigger and again by the grouped insert
        // into dashboard_lesson_tops.
        for (const Trigger& trigger : Triggers())
            Exec(db, ("DROP TRIGGER IF EXISTS " + std::string(trigger.name)).c_str());
        for (const char* index : kIndexNames)
            Exec(db, ("DROP INDEX IF EXISTS " + std::string(index)).c_str());
        RebuildSummaries(db);
        // Made only now, within the same transaction, so no write of the app can fall between the
        // fill and the triggers.
        for (const Trigger& trigger : Triggers())
            Exec(db, ("CREATE TRIGGER " + std::string(trigger.name) + " " + trigger.sql).c_str());
    }
    // Makes all six indexes after a rebuild; on an ordinary start they exist and this does
    // nothing.
    Exec(db, kIndexes);
    // The commit comes before the checkpoint, which cannot run inside a write transaction. The
    // checkpoint's result is ignored: the data is already committed, and the log can be folded in
    // later.
    transaction.Commit();
    // A rebuild leaves the write-ahead log as large as the summaries; fold it into the file now
    // rather than at some later write.
    if (missing) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

// Expects the caller's transaction and no triggers on the tables. The order of the steps matters:
// the learners' copy feeds the other fills, and dashboard_lesson_tops is counted from the finished
// dashboard_sessions.
void SqliteDashboardStore::RebuildSummaries(sqlite3* db) {
    Exec(db,
         "DELETE FROM dashboard_sessions; DELETE FROM dashboard_lesson_tops; DELETE FROM dashboard_topics; "
         "DELETE FROM dashboard_devices;");
    // Copies the few user columns the fills need. The joins below then read small rows instead of
    // the users' own, which carry the photos.
    Exec(db,
         "CREATE TEMP TABLE dashboard_learners (user_id INTEGER PRIMARY KEY, town_id TEXT, campaign_id TEXT, "
         "device_name TEXT, register_day TEXT, modified_at TEXT)");
    Exec(db, "INSERT INTO temp.dashboard_learners SELECT user_id, town_id, campaign_id, device_name, "
             "substr(register_at, 1, 10), modified_at FROM users");
    // In the summaries' own order, so each is written front to back.
    Exec(db, "INSERT INTO dashboard_sessions (lesson_id, lesson_played_id, user_id, begin_day, top_topic, "
             "town_id, campaign_id, register_day) SELECT l.lesson_id, l.lesson_played_id, l.user_id, "
             "substr(l.begin_date, 1, 10), coalesce((SELECT max(t.lesson_topic_id) FROM topics t WHERE "
             "t.lesson_played_id = l.lesson_played_id), 0), u.town_id, u.campaign_id, u.register_day "
             "FROM lessons l JOIN temp.dashboard_learners u ON u.user_id = l.user_id "
             "ORDER BY l.lesson_id, l.lesson_played_id");
    // Groups the sessions written just above, giving the same counts the session triggers would
    // have reached one by one.
    Exec(db, "INSERT INTO dashboard_lesson_tops (lesson_id, town_id, campaign_id, top_topic, sessions) "
             "SELECT lesson_id, town_id, campaign_id, top_topic, count(*) FROM dashboard_sessions "
             "GROUP BY lesson_id, town_id, campaign_id, top_topic");
    // The sort columns are the first four of TopicRow, the table's primary key, so rows are
    // appended in storage order.
    Exec(db, ("INSERT INTO dashboard_topics (" + std::string(kTopicColumns) + ") SELECT " +
              TopicRow("t", "l", "u") +
              " FROM topics t JOIN lessons l ON l.lesson_played_id = t.lesson_played_id JOIN "
              "temp.dashboard_learners u ON u.user_id = l.user_id ORDER BY 1, 2, 3, 4")
                 .c_str());
    // Each learner counts once here, with the latest modified_at of the group as the device's
    // first last_sync.
    Exec(db,
         "INSERT INTO dashboard_devices (device_name, town_id, campaign_id, last_sync, learners) "
         "SELECT device_name, town_id, campaign_id, max(modified_at), count(*) FROM temp.dashboard_learners "
         "GROUP BY device_name, town_id, campaign_id");
    // Adds the lessons' times with 0 learners, so the counts from the step before stand and
    // last_sync only moves forward. WHERE true is there for SQLite's parser, which could otherwise
    // take the ON of an upsert fed by a SELECT for a join condition.
    Exec(db, "INSERT INTO dashboard_devices (device_name, town_id, campaign_id, last_sync, learners) "
             "SELECT u.device_name, u.town_id, u.campaign_id, max(l.processed_at), 0 FROM lessons l "
             "JOIN temp.dashboard_learners u ON u.user_id = l.user_id WHERE true "
             "GROUP BY u.device_name, u.town_id, u.campaign_id "
             "ON CONFLICT (device_name, town_id, campaign_id) DO UPDATE SET "
             "last_sync = max(last_sync, excluded.last_sync)");
    // A temporary table lives as long as its connection, and this one returns to the pool. Left in
    // place, it would make a later CREATE on the same connection fail.
    Exec(db, "DROP TABLE temp.dashboard_learners");
}

// Creates the account or replaces its password hash, and returns true only if the name was new.
// Sessions the account already has are not touched; RemoveSessionsOf ends those.
bool SqliteDashboardStore::SetStaff(const std::string& name, const std::string& passwordHash) {
    auto c = pool->Acquire();
    Transaction transaction(c->db);
    Statement exists(c->db, "SELECT 1 FROM dashboard_staff WHERE name = ?1");
    exists.Bind(1, name);
    // Looked up in the same transaction as the write, because the upsert itself does not tell an
    // insert from an update.
    const bool created = !exists.Step();
    Statement set(c->db, "INSERT INTO dashboard_staff (name, password_hash) VALUES (?1, ?2) "
                         "ON CONFLICT (name) DO UPDATE SET password_hash = excluded.password_hash");
    set.Bind(1, name).Bind(2, passwordHash).Step();
    transaction.Commit();
    return created;
}

// Removes the account together with its sessions, and returns false if there was no such account.
bool SqliteDashboardStore::RemoveStaff(const std::string& name) {
    auto c = pool->Acquire();
    Transaction transaction(c->db);
    Statement sessions(c->db, "DELETE FROM dashboard_staff_sessions WHERE staff_name = ?1");
    sessions.Bind(1, name).Step();
    Statement staff(c->db, "DELETE FROM dashboard_staff WHERE name = ?1");
    staff.Bind(1, name).Step();
    // sqlite3_changes counts the rows of the latest statement only. It must follow the delete from
    // dashboard_staff directly, or it would report the removed sessions.
    const bool removed = sqlite3_changes(c->db) > 0;
    transaction.Commit();
    return removed;
}

// An unknown name gives nullopt, which the caller can tell from a stored hash.
std::optional<std::string> SqliteDashboardStore::StaffPasswordHash(const std::string& name) {
    auto c = pool->Acquire();
    Statement s(c->db, "SELECT password_hash FROM dashboard_staff WHERE name = ?1");
    s.Bind(1, name);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

// token_hash is the primary key, so adding the same hash twice fails instead of passing the
// session to another account.
void SqliteDashboardStore::AddSession(const std::string& tokenHash, const std::string& staffName,
                                      std::int64_t expiresAt) {
    auto c = pool->Acquire();
    Statement s(
        c->db,
        "INSERT INTO dashboard_staff_sessions (token_hash, staff_name, expires_at) VALUES (?1, ?2, ?3)");
    s.Bind(1, tokenHash).Bind(2, staffName).Bind(3, expiresAt).Step();
}

std::optional<std::string> SqliteDashboardStore::SessionStaff(const std::string& tokenHash,
                                                              std::int64_t now) {
    auto c = pool->Acquire();
    // A removed account takes its sessions along, also one made by another process meanwhile.
    Statement s(c->db, "SELECT s.staff_name FROM dashboard_staff_sessions s JOIN dashboard_staff a ON "
                       "a.name = s.staff_name WHERE s.token_hash = ?1 AND s.expires_at > ?2");
    // A session is over at the very second of expires_at: with expires_at 100 it holds at 99 and
    // no longer at 100. Unknown, expired and orphaned sessions all give nullopt.
    s.Bind(1, tokenHash).Bind(2, now);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

void SqliteDashboardStore::RemoveSession(const std::string& tokenHash) {
    auto c = pool->Acquire();
    Statement s(c->db, "DELETE FROM dashboard_staff_sessions WHERE token_hash = ?1");
    s.Bind(1, tokenHash).Step();
}

// Ends the account's sessions and leaves the account itself in place.
void SqliteDashboardStore::RemoveSessionsOf(const std::string& staffName) {
    auto c = pool->Acquire();
    Statement s(c->db, "DELETE FROM dashboard_staff_sessions WHERE staff_name = ?1");
    s.Bind(1, staffName).Step();
}

// Deletes exactly those that SessionStaff would refuse for their time. It only frees space, since
// an expired row is not accepted anyway.
void SqliteDashboardStore::RemoveExpiredSessions(std::int64_t now) {
    auto c = pool->Acquire();
    Statement s(c->db, "DELETE FROM dashboard_staff_sessions WHERE expires_at <= ?1");
    s.Bind(1, now).Step();
}

void SqliteDashboardStore::AddSignInFailure(const std::string& key, std::int64_t at) {
    auto c = pool->Acquire();
    Statement s(c->db, "INSERT INTO dashboard_sign_in_failures (key, at) VALUES (?1, ?2)");
    s.Bind(1, key).Bind(2, at).Step();
}

// since is inclusive: with since at 100, a failure at 100 counts. RemoveSignInFailuresBefore
// spares its bound in the same way, so clearing with the same value loses nothing that is still
// counted.
int SqliteDashboardStore::SignInFailuresSince(const std::string& key, std::int64_t since) {
    auto c = pool->Acquire();
    Statement s(c->db, "SELECT count(*) FROM dashboard_sign_in_failures WHERE key = ?1 AND at >= ?2");
    s.Bind(1, key).Bind(2, since);
    // count(*) without GROUP BY always yields one row, so the result of Step needs no check.
    s.Step();
    return static_cast<int>(s.Int(0));
}

std::optional<std::int64_t> SqliteDashboardStore::OldestSignInFailureSince(const std::string& key,
                                                                           std::int64_t since) {
    auto c = pool->Acquire();
    Statement s(c->db, "SELECT min(at) FROM dashboard_sign_in_failures WHERE key = ?1 AND at >= ?2");
    s.Bind(1, key).Bind(2, since);
    // min over no rows still yields a row, holding NULL. The NULL test is what tells no failures
    // from one at time 0.
    if (!s.Step() || s.IsNull(0)) return std::nullopt;
    return s.Int(0);
}

void SqliteDashboardStore::ClearSignInFailures(const std::string& key) {
    auto c = pool->Acquire();
    Statement s(c->db, "DELETE FROM dashboard_sign_in_failures WHERE key = ?1");
    s.Bind(1, key).Step();
}

// Cleans up for all keys at once; the failure exactly at before stays.
void SqliteDashboardStore::RemoveSignInFailuresBefore(std::int64_t before) {
    auto c = pool->Acquire();
    Statement s(c->db, "DELETE FROM dashboard_sign_in_failures WHERE at < ?1");
    s.Bind(1, before).Step();
}

std::vector<TownLearners> SqliteDashboardStore::LearnersByTown(const DashboardFilter& filter) {
    DashboardQuery q;
    // INDEXED BY makes the query fail if the index cannot be used, where SQLite might otherwise
    // quietly read the users' large rows. WHERE true gives the filter's conditions a clause to
    // join, even when there are none.
    q << "SELECT town_id, count(*) FROM users INDEXED BY dashboard_users_registered WHERE true";
    // Days gets true with register_at, which holds more than the day, and false with the
    // ten-character day columns in the other queries.
    q.Days("register_at", true, filter).Place(filter) << " GROUP BY town_id ORDER BY town_id";
    auto c = pool->Acquire();
    Run s(c->db, q);
    std::vector<TownLearners> rows;
    while (s.Step())
        rows.push_back({s.Text(0), s.Int(1)});
    return rows;
}

// Groups by the first ten characters of register_at. A day without registrations has no row, so a
// caller that wants an unbroken series has to fill the gaps.
std::vector<DayLearners> SqliteDashboardStore::LearnersByDay(const DashboardFilter& filter) {
    DashboardQuery q;
    q << "SELECT substr(register_at, 1, 10) AS day, count(*) FROM users INDEXED BY "
         "dashboard_users_registered "
         "WHERE true";
    q.Days("register_at", true, filter).Place(filter) << " GROUP BY day ORDER BY day";
    auto c = pool->Acquire();
    Run s(c->db, q);
    std::vector<DayLearners> rows;
    while (s.Step())
        rows.push_back({s.Text(0), s.Int(1)});
    return rows;
}

// Each step asks the key for the smallest id above the last: for lessons 2, 5 and 9 the recursion
// yields 2, 5, 9 and then NULL, which ends it and is filtered out. An empty table starts with NULL
// and gives an empty list. A lesson whose counts have all dropped to 0 is still listed.
std::vector<int> SqliteDashboardStore::LessonIds(sqlite3* db) {
    // Steps from one lesson id to the next through the primary key rather than reading every row.
    Statement s(db, "WITH RECURSIVE l(id) AS (SELECT min(lesson_id) FROM dashboard_lesson_tops UNION ALL "
                    "SELECT (SELECT min(lesson_id) FROM dashboard_lesson_tops WHERE lesson_id > l.id) FROM l "
                    "WHERE l.id IS NOT NULL) SELECT id FROM l WHERE id IS NOT NULL");
    std::vector<int> ids;
    while (s.Step())
        ids.push_back(static_cast<int>(s.Int(0)));
    return ids;
}

// For callers without a connection. LessonFigures uses the other overload with the connection it
// holds, so that it does not take a second one from the pool.
std::vector<int> SqliteDashboardStore::LessonIds() {
    auto c = pool->Acquire();
    return LessonIds(c->db);
}

// Gives one entry per known lesson, also when the filter leaves it without sessions. started and
// finished go by the day a session began, registeredFinished by the day its learner registered.
std::vector<LessonCounts> SqliteDashboardStore::LessonFigures(const DashboardFilter& filter) {
    auto c = pool->Acquire();
    std::vector<LessonCounts> lessons;
    // One bound is enough; an open range still needs the tables that know days.
    const bool dated = !filter.fromDay.empty() || !filter.toDay.empty();
    for (int id : LessonIds(c->db)) {
        LessonCounts lesson;
        lesson.lessonId = id;
        // The last screen is the highest one any counted session reached. The filter is left out
        // on purpose of this query, so finishing a lesson means the same screen for every town and
        // period.
        Statement last(c->db,
                       "SELECT coalesce(max(top_topic), 0) FROM dashboard_lesson_tops WHERE lesson_id = ?1 "
                       "AND sessions > 0");
        last.Bind(1, std::int64_t{id});
        last.Step();
        lesson.lastTopicId = static_cast<int>(last.Int(0));
        // A lesson without any screen recorded has no session that finished it.
        const std::int64_t finishedFrom =
            lesson.lastTopicId > 0 ? lesson.lastTopicId : std::numeric_limits<std::int64_t>::max();
        if (!dated) {
            // Any place, all days: a few counted rows.
            DashboardQuery q;
            // Adds up counts instead of reading sessions. With a last screen of 7 and rows of 4
            // sessions at screen 3 and 2 at screen 7, the sums are 6 started and 2 finished. The
            // CASE has no ELSE, so other rows add NULL, which sum skips.
            q << "SELECT sum(sessions), sum(CASE WHEN top_topic >= ";
            q.Param(finishedFrom) << " THEN sessions END) FROM dashboard_lesson_tops WHERE lesson_id = ";
            q.Param(std::int64_t{id}).Place(filter);
            Run s(c->db, q);
            s.Step();
            lesson.started = Sum(s, 0);
            // Without dates every learner counts as registered within them, so both numbers are
            // the same.
            lesson.finished = lesson.registeredFinished = Sum(s, 1);
        } else {
            // The sessions begun within the dates, and the finished sessions of the learners
            // registered within them, each from its index.
            DashboardQuery begun;
            // A comparison is 1 or 0 in SQLite, so its sum is the number of sessions that reached
            // the last screen.
            begun << "SELECT count(*), sum(top_topic >= ";
            begun.Param(finishedFrom)
                << ") FROM dashboard_sessions INDEXED BY dashboard_sessions_begun WHERE "
                   "lesson_id = ";
            begun.Param(std::int64_t{id}).Days("begin_day", false, filter).Place(filter);
            Run s(c->db, begun);
            s.Step();
            lesson.started = Sum(s, 0);
            lesson.finished = Sum(s, 1);
            DashboardQuery registered;
            // Here the dates apply to the learner's registration and not to the session, so a
            // lesson begun after the period still counts if its learner registered within it.
            // INDEXED BY holds the query to the index that has register_day right after lesson_id.
            registered
                << "SELECT count(*) FROM dashboard_sessions INDEXED BY dashboard_sessions_registered WHERE "
                   "lesson_id = ";
            registered.Param(std::int64_t{id}).Days("register_day", false, filter) << " AND top_topic >= ";
            registered.Param(finishedFrom).Place(filter);
            Run r(c->db, registered);
            r.Step();
            lesson.registeredFinished = Sum(r, 0);
        }
        lessons.push_back(lesson);
    }
    return lessons;
}

// Returns one row per screen and play time, so a caller can see how the times spread and not just
// their average. For a single lesson the primary key already has the rows in the order of the
// grouping.
std::vector<TopicPlays> SqliteDashboardStore::TopicFigures(int lessonId, const DashboardFilter& filter) {
    DashboardQuery q;
    q << "SELECT lesson_topic_id, play_time, count(*), sum(help_presses > 0), sum(help_presses), "
         "sum(repeat_presses > 0), sum(repeat_presses) FROM dashboard_topics WHERE lesson_id = ";
    q.Param(std::int64_t{lessonId}).Days("begin_day", false, filter).Place(filter)
        << " GROUP BY lesson_topic_id, play_time ORDER BY lesson_topic_id, play_time";
    auto c = pool->Acquire();
    Run s(c->db, q);
    std::vector<TopicPlays> rows;
    while (s.Step()) {
        TopicPlays row;
        row.lessonTopicId = static_cast<int>(s.Int(0));
        row.playTime = static_cast<int>(s.Int(1));
        row.plays = s.Int(2);
        // withHelp counts plays and helpPresses counts presses: three plays with 0, 2 and 3
        // presses give 2 and 5. The repeat figures work alike. A group has at least one row and
        // the columns are NOT NULL, so these sums need no check for NULL.
        row.withHelp = s.Int(3);
        row.helpPresses = s.Int(4);
        row.withRepeat = s.Int(5);
        row.repeatPresses = s.Int(6);
        rows.push_back(row);
    }
    return rows;
}

// A device used by learners of several towns or campaigns has several rows, which are joined here
// into one with the latest sync and all learners. A device whose learners have moved away stays
// listed with 0, as the triggers subtract but do not delete.
std::vector<DeviceSync> SqliteDashboardStore::Devices(const DashboardFilter& filter) {
    DashboardQuery q;
    q << "SELECT device_name, max(last_sync), sum(learners) FROM dashboard_devices WHERE true";
    q.Place(filter) << " GROUP BY device_name ORDER BY device_name";
    auto c = pool->Acquire();
    Run s(c->db, q);
    std::vector<DeviceSync> rows;
    while (s.Step())
        rows.push_back({s.Text(0), s.Text(1), s.Int(2)});
    return rows;
}

// An id code match wins over a phone number match. A phone number shared by several learners finds
// nobody, since there is no telling which one is meant.
std::optional<std::int64_t> SqliteDashboardStore::FindLearner(const std::string& idCodeOrPhone) {
    auto c = pool->Acquire();
    Statement byCode(c->db, "SELECT user_id FROM users WHERE id_code = ?1");
    byCode.Bind(1, idCodeOrPhone);
    if (byCode.Step()) return byCode.Int(0);
    // Two rows are enough to tell a unique number from a shared one.
    Statement byPhone(c->db, "SELECT user_id FROM users WHERE phone_number = ?1 LIMIT 2");
    byPhone.Bind(1, idCodeOrPhone);
    if (!byPhone.Step()) return std::nullopt;
    // Read before the next Step, which moves the statement off this row.
    std::int64_t userId = byPhone.Int(0);
    if (byPhone.Step()) return std::nullopt;
    return userId;
}

// Puts together the learner's own fields and the lesson sessions, in lesson order; nullopt if
// there is no such user.
std::optional<LearnerDetails> SqliteDashboardStore::Learner(std::int64_t userId) {
    auto c = pool->Acquire();
    // Named columns only: the password's hash and sealed copy and the photo stay in the store.
    Statement s(c->db,
                "SELECT first_name, last_name, gender, id_code, birthdate, phone_number, email, town_id, "
                "town, campaign_id, device_name, register_at, modified_at, profile_pic <> '' "
                "FROM users WHERE user_id = ?1");
    s.Bind(1, userId);
    if (!s.Step()) return std::nullopt;
    LearnerDetails d;
    d.userId = userId;
    // Pairs the fields with the selected columns by position, so this list and the SELECT have to
    // change together.
    std::array fields{&d.firstName,   &d.lastName,   &d.gender,    &d.idCode, &d.birthdate,
                      &d.phoneNumber, &d.email,      &d.townId,    &d.town,   &d.campaignId,
                      &d.deviceName,  &d.registerAt, &d.modifiedAt};
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i] = s.Text(static_cast<int>(i));
    // The 13 text columns are numbers 0 to 12, so the column after them, 13, is the test for a
    // photo.
    d.hasPhoto = s.Int(static_cast<int>(fields.size())) != 0;

    // For each session, screens is the number of its topics and reachedTopicId the highest of
    // them. finalTopicId is the highest screen any counted session of that lesson reached, the
    // same measure LessonFigures uses for its last screen. The coalesce calls turn a session or
    // lesson without screens into 0.
    Statement lessons(
        c->db, "SELECT l.lesson_id, l.begin_date, l.end_date, l.play_time, l.processed_at, "
               "(SELECT count(*) FROM topics t WHERE t.lesson_played_id = l.lesson_played_id), "
               "coalesce((SELECT max(t.lesson_topic_id) FROM topics t WHERE t.lesson_played_id = "
               "l.lesson_played_id), 0), coalesce((SELECT max(p.top_topic) FROM dashboard_lesson_tops p "
               "WHERE p.lesson_id = l.lesson_id AND p.sessions > 0), 0) FROM lessons l "
               "WHERE l.user_id = ?1 ORDER BY l.lesson_id, l.lesson_played_id");
    lessons.Bind(1, userId);
    while (lessons.Step()) {
        LearnerLesson l;
        l.lessonId = static_cast<int>(lessons.Int(0));
        l.beginDate = lessons.Text(1);
        l.endDate = lessons.Text(2);
        l.playTime = static_cast<int>(lessons.Int(3));
        l.processedAt = lessons.Text(4);
        l.screens = static_cast<int>(lessons.Int(5));
        l.reachedTopicId = static_cast<int>(lessons.Int(6));
        l.finalTopicId = static_cast<int>(lessons.Int(7));
        d.lessons.push_back(l);
    }
    return d;
}

} // namespace backend
