/*
 * Keeps the dashboard's staff accounts, staff sessions and sign-in failures in tables of its own,
 * and answers its figures from the users, lessons and topics tables and from summaries of them.
 * The constructor creates the schema and the triggers that update those summaries inside the
 * transaction that writes a source row, so the read methods never refresh anything. The source
 * tables must exist before it runs, because indexes and triggers are put on them. Each public
 * method leases one connection from the pool through With, runs parameterised statements on it and
 * copies the rows into plain structs before the lease ends. A failed statement surfaces as
 * StoreError and is not run again here.
 */
#include "PostgresDashboardStore.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <variant>

#include <libpq-fe.h>

#include "BackendStore.h"
#include "DashboardQuery.h"
#include "PostgresLink.h"

namespace backend {
namespace {

// Two servers starting on one database make the dashboard's schema one after the other.
constexpr const char* kSchemaLock = "7310418274";

// Runs at every start, so each statement is either IF NOT EXISTS or OR REPLACE; a changed function
// body therefore takes effect for triggers that already exist. A new lesson gets a
// dashboard_sessions row with top_topic 0, and each inserted topic raises it when its id is
// higher; deleting a topic works the maximum out again from what is left. Town and campaign are
// copied from the user into the summaries so that filters need no join, which is why
// dashboard_on_users rewrites the copies when a user moves. Device rows and counts are upserted by
// adding to the stored number.
const char* const kTables = R"sql(
CREATE TABLE IF NOT EXISTS dashboard_staff (name TEXT PRIMARY KEY, password_hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS dashboard_staff_sessions (
    token_hash TEXT PRIMARY KEY, staff_name TEXT NOT NULL, expires_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS dashboard_staff_sessions_staff ON dashboard_staff_sessions (staff_name);
CREATE TABLE IF NOT EXISTS dashboard_sign_in_failures (key TEXT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS dashboard_sign_in_failures_key ON dashboard_sign_in_failures (key, at);
CREATE TABLE IF NOT EXISTS dashboard_sessions (
    lesson_id INTEGER NOT NULL, lesson_played_id BIGINT NOT NULL, user_id BIGINT NOT NULL,
    begin_day TEXT NOT NULL, top_topic INTEGER NOT NULL, town_id TEXT NOT NULL,
    campaign_id TEXT NOT NULL, register_day TEXT NOT NULL,
    PRIMARY KEY (lesson_id, lesson_played_id));
CREATE TABLE IF NOT EXISTS dashboard_lesson_tops (
    lesson_id INTEGER NOT NULL, town_id TEXT NOT NULL, campaign_id TEXT NOT NULL,
    top_topic INTEGER NOT NULL, sessions BIGINT NOT NULL,
    PRIMARY KEY (lesson_id, town_id, campaign_id, top_topic));
CREATE TABLE IF NOT EXISTS dashboard_topics (
    lesson_id INTEGER NOT NULL, lesson_topic_id INTEGER NOT NULL, play_time INTEGER NOT NULL,
    lesson_topic_played_id BIGINT NOT NULL, lesson_played_id BIGINT NOT NULL,
    begin_day TEXT NOT NULL, help_presses BIGINT NOT NULL, repeat_presses BIGINT NOT NULL,
    town_id TEXT NOT NULL, campaign_id TEXT NOT NULL,
    PRIMARY KEY (lesson_id, lesson_topic_id, play_time, lesson_topic_played_id));
CREATE TABLE IF NOT EXISTS dashboard_devices (
    device_name TEXT NOT NULL, town_id TEXT NOT NULL, campaign_id TEXT NOT NULL,
    last_sync TEXT NOT NULL, learners BIGINT NOT NULL,
    PRIMARY KEY (device_name, town_id, campaign_id));
CREATE INDEX IF NOT EXISTS dashboard_users_registered ON users (register_at, town_id, campaign_id, device_name);

-- A help or repeat counter of a topic's extra_info ({"keys":[...],"values":[...]}): 0 when the text
-- is no such record, the key is missing or its value is no number; capped so that sums of hostile
-- values cannot overflow.
CREATE OR REPLACE FUNCTION dashboard_counter(info TEXT, wanted TEXT) RETURNS BIGINT LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    j JSONB;
    v TEXT;
BEGIN
    IF info IS NULL OR info = '' THEN RETURN 0; END IF;
    BEGIN
        j := info::jsonb;
    EXCEPTION WHEN others THEN
        RETURN 0;
    END;
    IF jsonb_typeof(j) <> 'object' OR jsonb_typeof(j -> 'keys') IS DISTINCT FROM 'array' THEN RETURN 0; END IF;
    FOR i IN 0 .. jsonb_array_length(j -> 'keys') - 1 LOOP
        IF jsonb_typeof(j -> 'keys' -> i) = 'string' AND j -> 'keys' ->> i = wanted THEN
            IF jsonb_typeof(j -> 'values') IS DISTINCT FROM 'array' THEN RETURN 0; END IF;
            v := substring(j -> 'values' ->> i FROM '^\s*(-?[0-9]+)');
            IF v IS NULL THEN RETURN 0; END IF;
            RETURN least(1000000, greatest(0, v::NUMERIC))::BIGINT;
        END IF;
    END LOOP;
    RETURN 0;
END $$;

CREATE OR REPLACE FUNCTION dashboard_device_sync(device TEXT, town TEXT, campaign TEXT, sync TEXT, learners_added BIGINT)
RETURNS VOID LANGUAGE sql AS $$
    INSERT INTO dashboard_devices AS d (device_name, town_id, campaign_id, last_sync, learners)
    VALUES (device, town, campaign, sync, learners_added)
    ON CONFLICT (device_name, town_id, campaign_id) DO UPDATE SET
        learners = d.learners + excluded.learners, last_sync = greatest(d.last_sync, excluded.last_sync);
$$;

CREATE OR REPLACE FUNCTION dashboard_tops_add(lesson INTEGER, town TEXT, campaign TEXT, top INTEGER, change BIGINT)
RETURNS VOID LANGUAGE sql AS $$
    INSERT INTO dashboard_lesson_tops AS t (lesson_id, town_id, campaign_id, top_topic, sessions)
    VALUES (lesson, town, campaign, top, change)
    ON CONFLICT (lesson_id, town_id, campaign_id, top_topic) DO UPDATE SET sessions = t.sessions + excluded.sessions;
$$;

CREATE OR REPLACE FUNCTION dashboard_topic_row(t topics) RETURNS VOID LANGUAGE sql AS $$
    DELETE FROM dashboard_topics WHERE lesson_topic_played_id = t.lesson_topic_played_id;
    INSERT INTO dashboard_topics (lesson_id, lesson_topic_id, play_time, lesson_topic_played_id, lesson_played_id,
        begin_day, help_presses, repeat_presses, town_id, campaign_id)
    SELECT s.lesson_id, t.lesson_topic_id, t.play_time, t.lesson_topic_played_id, t.lesson_played_id,
        substr(t.begin_date, 1, 10), dashboard_counter(t.extra_info, 'help_button'),
        dashboard_counter(t.extra_info, 'repeat_button'), s.town_id, s.campaign_id
    FROM dashboard_sessions s WHERE s.lesson_played_id = t.lesson_played_id;
$$;

CREATE OR REPLACE FUNCTION dashboard_on_lessons() RETURNS TRIGGER LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        DELETE FROM dashboard_sessions WHERE lesson_played_id = OLD.lesson_played_id;
        RETURN NULL;
    END IF;
    IF TG_OP = 'INSERT' THEN
        DELETE FROM dashboard_sessions WHERE lesson_played_id = NEW.lesson_played_id;
        INSERT INTO dashboard_sessions (lesson_id, lesson_played_id, user_id, begin_day, top_topic, town_id,
            campaign_id, register_day)
        SELECT NEW.lesson_id, NEW.lesson_played_id, NEW.user_id, substr(NEW.begin_date, 1, 10), 0, u.town_id,
            u.campaign_id, substr(u.register_at, 1, 10) FROM users u WHERE u.user_id = NEW.user_id;
    ELSIF NEW.begin_date IS DISTINCT FROM OLD.begin_date THEN
        UPDATE dashboard_sessions SET begin_day = substr(NEW.begin_date, 1, 10)
        WHERE lesson_id = NEW.lesson_id AND lesson_played_id = NEW.lesson_played_id;
    END IF;
    PERFORM dashboard_device_sync(u.device_name, u.town_id, u.campaign_id, NEW.processed_at, 0)
    FROM users u WHERE u.user_id = NEW.user_id;
    RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION dashboard_on_topics() RETURNS TRIGGER LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        DELETE FROM dashboard_topics WHERE lesson_topic_played_id = OLD.lesson_topic_played_id;
        UPDATE dashboard_sessions SET top_topic = coalesce((SELECT max(lesson_topic_id) FROM topics
            WHERE lesson_played_id = OLD.lesson_played_id), 0) WHERE lesson_played_id = OLD.lesson_played_id;
        RETURN NULL;
    END IF;
    PERFORM dashboard_topic_row(NEW);
    IF TG_OP = 'INSERT' THEN
        UPDATE dashboard_sessions SET top_topic = NEW.lesson_topic_id
        WHERE lesson_played_id = NEW.lesson_played_id AND top_topic < NEW.lesson_topic_id;
    END IF;
    RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION dashboard_on_users() RETURNS TRIGGER LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM dashboard_device_sync(NEW.device_name, NEW.town_id, NEW.campaign_id, NEW.modified_at, 1);
        RETURN NULL;
    END IF;
    IF (NEW.device_name, NEW.town_id, NEW.campaign_id) IS DISTINCT FROM (OLD.device_name, OLD.town_id, OLD.campaign_id) THEN
        UPDATE dashboard_devices SET learners = learners - 1
        WHERE device_name = OLD.device_name AND town_id = OLD.town_id AND campaign_id = OLD.campaign_id;
        PERFORM dashboard_device_sync(NEW.device_name, NEW.town_id, NEW.campaign_id, NEW.modified_at, 1);
    ELSIF NEW.modified_at IS DISTINCT FROM OLD.modified_at THEN
        PERFORM dashboard_device_sync(NEW.device_name, NEW.town_id, NEW.campaign_id, NEW.modified_at, 0);
    END IF;
    IF (NEW.town_id, NEW.campaign_id) IS DISTINCT FROM (OLD.town_id, OLD.campaign_id) THEN
        UPDATE dashboard_sessions SET town_id = NEW.town_id, campaign_id = NEW.campaign_id WHERE user_id = NEW.user_id;
        UPDATE dashboard_topics SET town_id = NEW.town_id, campaign_id = NEW.campaign_id
        WHERE lesson_played_id IN (SELECT lesson_played_id FROM lessons WHERE user_id = NEW.user_id);
    END IF;
    RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION dashboard_on_sessions() RETURNS TRIGGER LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        PERFORM dashboard_tops_add(OLD.lesson_id, OLD.town_id, OLD.campaign_id, OLD.top_topic, -1);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM dashboard_tops_add(NEW.lesson_id, NEW.town_id, NEW.campaign_id, NEW.top_topic, 1);
    END IF;
    RETURN NULL;
END $$;
)sql";

// Kept apart from kTables so that a rebuild fills the tables before these indexes exist on a first
// start, which is cheaper than updating them row by row. The begun and registered indexes hold
// every column that the dated counts in LessonFigures filter on, with the lesson first and the day
// second.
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

// One trigger as the constructor creates it. The parts are joined straight into SQL text, where
// names cannot be parameters, so they must stay constants of the program.
struct Trigger {
    // Also the key by which the constructor looks in pg_trigger to see whether the trigger exists.
    const char* name;
    const char* table;
    // The text between AFTER and ON, including a column list where one is wanted.
    const char* events;
    // The bare name; the constructor adds the empty parentheses.
    const char* function;
};

// The first three watch the source tables; the fourth watches dashboard_sessions, which the others
// write, so one change runs through both. When a topic 5 arrives for a session whose top was 3,
// dashboard_on_topics sets top_topic to 5, and that update makes dashboard_on_sessions take 1 from
// the lesson's count for top 3 and add 1 to its count for top 5. The column list on the fourth
// spares this work when only begin_day changes.
const Trigger kTriggers[] = {
    {"dashboard_lessons", "lessons", "INSERT OR UPDATE OR DELETE", "dashboard_on_lessons"},
    {"dashboard_topics", "topics", "INSERT OR UPDATE OR DELETE", "dashboard_on_topics"},
    {"dashboard_users", "users", "INSERT OR UPDATE", "dashboard_on_users"},
    {"dashboard_sessions_counted", "dashboard_sessions",
     "INSERT OR UPDATE OF top_topic, town_id, campaign_id OR DELETE", "dashboard_on_sessions"},
};

// Fills the summaries from the source tables alone, leaving staff, their sessions and sign-in
// failures untouched. The order matters: dashboard_lesson_tops is counted from the
// dashboard_sessions rows just written, and devices are first counted from users, then only have
// last_sync raised by their lessons, which bring 0 learners. The temporary table is dropped at
// commit, so this must run inside a transaction. The expressions must give what the trigger
// functions give, or a rebuilt row would differ from one kept up by triggers.
const char* const kRebuild = R"sql(
TRUNCATE dashboard_sessions, dashboard_lesson_tops, dashboard_topics, dashboard_devices;
CREATE TEMP TABLE dashboard_learners ON COMMIT DROP AS
    SELECT user_id, town_id, campaign_id, device_name, substr(register_at, 1, 10) AS register_day, modified_at
    FROM users;
ALTER TABLE dashboard_learners ADD PRIMARY KEY (user_id);
INSERT INTO dashboard_sessions (lesson_id, lesson_played_id, user_id, begin_day, top_topic, town_id, campaign_id,
    register_day)
SELECT l.lesson_id, l.lesson_played_id, l.user_id, substr(l.begin_date, 1, 10),
    coalesce((SELECT max(t.lesson_topic_id) FROM topics t WHERE t.lesson_played_id = l.lesson_played_id), 0),
    u.town_id, u.campaign_id, u.register_day
FROM lessons l JOIN dashboard_learners u ON u.user_id = l.user_id;
INSERT INTO dashboard_lesson_tops (lesson_id, town_id, campaign_id, top_topic, sessions)
SELECT lesson_id, town_id, campaign_id, top_topic, count(*) FROM dashboard_sessions
GROUP BY lesson_id, town_id, campaign_id, top_topic;
INSERT INTO dashboard_topics (lesson_id, lesson_topic_id, play_time, lesson_topic_played_id, lesson_played_id,
    begin_day, help_presses, repeat_presses, town_id, campaign_id)
SELECT l.lesson_id, t.lesson_topic_id, t.play_time, t.lesson_topic_played_id, t.lesson_played_id,
    substr(t.begin_date, 1, 10), dashboard_counter(t.extra_info, 'help_button'),
    dashboard_counter(t.extra_info, 'repeat_button'), u.town_id, u.campaign_id
FROM topics t JOIN lessons l ON l.lesson_played_id = t.lesson_played_id
JOIN dashboard_learners u ON u.user_id = l.user_id;
INSERT INTO dashboard_devices (device_name, town_id, campaign_id, last_sync, learners)
SELECT device_name, town_id, campaign_id, max(modified_at), count(*) FROM dashboard_learners
GROUP BY device_name, town_id, campaign_id;
INSERT INTO dashboard_devices AS d (device_name, town_id, campaign_id, last_sync, learners)
SELECT u.device_name, u.town_id, u.campaign_id, max(l.processed_at), 0 FROM lessons l
JOIN dashboard_learners u ON u.user_id = l.user_id GROUP BY u.device_name, u.town_id, u.campaign_id
ON CONFLICT (device_name, town_id, campaign_id) DO UPDATE SET last_sync = greatest(d.last_sync, excluded.last_sync);
)sql";

// Sole owner of a PGresult. The declared move constructor rules out copying, so the result is
// cleared exactly once; a moved-from object holds null, which PQclear ignores.
class Result {
public:
    explicit Result(PGresult* result) : result(result) {}
    ~Result() { PQclear(result); }
    Result(Result&& other) noexcept : result(std::exchange(other.result, nullptr)) {}
    Result& operator=(Result&&) = delete;
    // Counts returned rows, not affected ones: a DELETE without RETURNING gives 0 whatever it
    // removed.
    int Rows() const { return PQntuples(result); }
    bool IsNull(int row, int column) const { return PQgetisnull(result, row, column) != 0; }
    // A NULL comes back as an empty string, so a caller that must tell the two apart asks IsNull
    // first.
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(result, row, column),
                           static_cast<std::size_t>(PQgetlength(result, row, column)));
    }
    // Parses the decimal text that libpq returns, since Exec asks for text results. This also
    // reads the sum of a BIGINT column, which PostgreSQL returns as NUMERIC but writes without a
    // fraction. A NULL reads as 0.
    std::int64_t Int(int row, int column) const {
        return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
    }

private:
    PGresult* result;
};

// The dashboard's query text with its "?" placeholders numbered as PostgreSQL wants them.
std::string Numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        // Each question mark counts, even one inside a quoted literal, so the query text may use
        // it for placeholders only. "a = ? AND b = ?" becomes "a = $1 AND b = $2", and $1 takes
        // the first value handed to Exec.
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

} // namespace

// Owns one libpq connection for as long as the pool keeps it. Exec and Command both pass their
// result through Check, so a statement that fails throws instead of returning an error result.
struct PostgresDashboardStore::Connection {
    explicit Connection(const std::string& connection) : conn(ConnectPostgres(connection)) {}
    ~Connection() { PQfinish(conn); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a single statement with its values sent apart from the SQL. Integers are written out as
    // decimal text, and the server works out each parameter's type from where it stands in the
    // statement.
    Result Exec(const std::string& sql, const std::vector<DashboardQuery::Value>& params = {}) {
        std::vector<std::string> texts;
        for (const auto& v : params) {
            const std::string* text = std::get_if<std::string>(&v);
            texts.push_back(text ? *text : std::to_string(std::get<std::int64_t>(v)));
            // Text parameters travel as NUL-terminated strings, so a value with a NUL inside would
            // be cut there without an error: five bytes "ab", NUL, "cd" would be stored as "ab".
            if (std::memchr(texts.back().data(), '\0', texts.back().size()))
                throw StoreError("PostgreSQL: a text holds a NUL byte");
        }
        // The pointers are taken only once texts is complete, because growing that vector can move
        // its strings and leave earlier pointers dangling. Both vectors must outlive the call
        // below.
        std::vector<const char*> values;
        for (const std::string& t : texts)
            values.push_back(t.c_str());
        // The null lengths are fine because libpq ignores them for text parameters. The final 0
        // asks for results as text, which Result::Int and the comparisons with "t" depend on.
        return Check(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0));
    }
    Result Run(const DashboardQuery& q) { return Exec(Numbered(q.Sql()), q.Values()); }
    // PQexec takes several statements in one string, which the schema and rebuild scripts need and
    // PQexecParams refuses. It takes no parameters, so only text built from constants belongs
    // here.
    void Command(const char* sql) { Check(PQexec(conn, sql)); }

    // Takes ownership before looking at the status, so a failed result is cleared too when the
    // exception leaves. The error text is read while the result is still alive.
    Result Check(PGresult* raw) {
        Result result(raw);
        // libpq returns a null result when it could not send the statement or ran out of memory;
        // that counts as a failure, and the connection holds the message.
        ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StoreError(PostgresErrorText(conn, raw));
        return result;
    }

    // Open to Transaction and With, which ask libpq for the connection's state.
    PGconn* conn = nullptr;
};

namespace {

using Connection = PostgresDashboardStore::Connection;
using Value = DashboardQuery::Value;

// Opens a transaction and rolls it back on leaving the scope unless Commit was called. Declared
// inside the operation given to With, it is unwound before With's catch block looks at the
// connection, so after an ordinary SQL error the connection is idle again and can go back to the
// pool.
class Transaction {
public:
    explicit Transaction(Connection& c) : c(c) { c.Command("BEGIN"); }
    ~Transaction() {
        // Calls PQexec directly because Command can throw, and an exception leaving a destructor
        // during unwinding would end the program. On a broken connection there is nothing to send:
        // the server drops the open transaction itself.
        if (!done && PQstatus(c.conn) == CONNECTION_OK) PQclear(PQexec(c.conn, "ROLLBACK"));
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        // Set before the COMMIT is sent, so a COMMIT that throws is not followed by a ROLLBACK;
        // With then decides from the connection's state whether it can be used again.
        done = true;
        c.Command("COMMIT");
    }

private:
    Connection& c;
    bool done = false;
};

// A lease whose connection is closed rather than given back when it broke or was left inside a
// transaction.
template <typename Pool, typename Operation>
auto With(Pool& pool, Operation&& operation) {
    auto c = pool.Acquire();
    try {
        // The result is returned by value, so nothing handed to the caller refers to the
        // connection once the lease ends.
        return operation(*c);
    } catch (...) {
        // An error such as a duplicate key leaves a sound, idle connection that is worth keeping.
        // One still inside a transaction would make the next user's statements part of it, so it
        // is discarded.
        if (PQstatus(c->conn) != CONNECTION_OK || PQtransactionStatus(c->conn) != PQTRANS_IDLE) c.Discard();
        throw;
    }
}

// For aggregate queries without GROUP BY, which return one row even when nothing matches. There
// sum() is NULL rather than 0, while count(*) is 0, so both can be read through here.
std::int64_t Sum(const Result& r, int column) {
    return r.IsNull(0, column) ? 0 : r.Int(0, column);
}

// Takes a connection rather than the pool so that LessonFigures can call it on the one it already
// holds, without waiting for a second lease.
std::vector<int> LessonIdsOn(Connection& c) {
    // Steps from each lesson id to the next higher one through the primary key, which begins with
    // lesson_id, instead of reading every town, campaign and top of each lesson. With rows for
    // lessons 2, 2, 2, 5 and 9 the steps give 2, 5, 9 and then NULL, which ends the recursion and
    // is filtered out. On an empty table the first step is already NULL and the list is empty.
    Result r =
        c.Exec("WITH RECURSIVE l(id) AS (SELECT min(lesson_id) FROM dashboard_lesson_tops UNION ALL "
               "SELECT (SELECT min(lesson_id) FROM dashboard_lesson_tops WHERE lesson_id > l.id) FROM l "
               "WHERE l.id IS NOT NULL) SELECT id FROM l WHERE id IS NOT NULL");
    std::vector<int> ids;
    for (int i = 0; i < r.Rows(); ++i)
        ids.push_back(static_cast<int>(r.Int(i, 0)));
    return ids;
}

} // namespace

// The factory keeps its own copy of the connection string because the pool may open connections
// after this constructor has returned.
PostgresDashboardStore::PostgresDashboardStore(const std::string& connection, std::size_t maxConnections)
    : pool(std::make_unique<ConnectionPool<Connection>>(
          [connection] { return std::make_unique<Connection>(connection); }, maxConnections)) {
    // Everything up to the commit is one transaction. PostgreSQL rolls back schema changes too, so
    // a failure at any step leaves the previous tables, triggers and figures in place, and the
    // exception leaves the constructor.
    With(*pool, [](Connection& c) {
        Transaction transaction(c);
        // Taken before the schema is touched and released by the server when the transaction ends.
        // A second server waits here, then finds the triggers present and skips the rebuild.
        c.Command((std::string("SELECT pg_advisory_xact_lock(") + kSchemaLock + ")").c_str());
        c.Command(kTables);
        bool missing = false;
        // One absent trigger is enough to decide, so the remaining names are not queried after it.
        for (const Trigger& t : kTriggers)
            missing = missing || c.Exec("SELECT 1 FROM pg_trigger WHERE tgname = $1 AND NOT tgisinternal",
                                        {std::string(t.name)})
                                         .Rows() == 0;
        // Writes made while a trigger was missing are not in the summaries: they are built again.
        if (missing) {
            // All of them go, not just the missing one. With dashboard_sessions_counted in place,
            // the rebuild's inserts into dashboard_sessions would already fill
            // dashboard_lesson_tops, and the grouped insert after them would fail on its primary
            // key. CREATE TRIGGER below would also fail on a name still in use.
            for (const Trigger& t : kTriggers)
                c.Command(("DROP TRIGGER IF EXISTS " + std::string(t.name) + " ON " + t.table).c_str());
            c.Command(kRebuild);
            // Created after the rebuild so that its own inserts are not counted twice. They are
            // AFTER triggers, so the functions see the new row in its table and their NULL return
            // value is ignored.
            for (const Trigger& t : kTriggers)
                c.Command(("CREATE TRIGGER " + std::string(t.name) + " AFTER " + t.events + " ON " + t.table +
                           " FOR EACH ROW EXECUTE FUNCTION " + t.function + "()")
                              .c_str());
        }
        c.Command(kIndexes);
        transaction.Commit();
        return 0;
    });
}

// Defaulted here, where Connection is a complete type, as destroying the pool requires.
PostgresDashboardStore::~PostgresDashboardStore() = default;

// Adds the account or replaces its password hash in one statement; true when the name was new.
// Sessions already open under the name are left alone, RemoveSessionsOf ends them.
bool PostgresDashboardStore::SetStaff(const std::string& name, const std::string& passwordHash) {
    return With(*pool, [&](Connection& c) {
        // The system column xmax is 0 in a freshly inserted row and not in one that the conflict
        // branch has just locked and updated, so the returned boolean tells insert from update.
        Result r =
            c.Exec("INSERT INTO dashboard_staff (name, password_hash) VALUES ($1, $2) ON CONFLICT (name) "
                   "DO UPDATE SET password_hash = excluded.password_hash RETURNING (xmax = 0)",
                   {name, passwordHash});
        return r.Text(0, 0) == "t";
    });
}

// Ends the person's sessions and removes the account together, so neither is seen without the
// other. False when there was no such account.
bool PostgresDashboardStore::RemoveStaff(const std::string& name) {
    return With(*pool, [&](Connection& c) {
        Transaction transaction(c);
        c.Exec("DELETE FROM dashboard_staff_sessions WHERE staff_name = $1", {name});
        // RETURNING yields one row for each deleted account, which is what Rows can count.
        const bool removed =
            c.Exec("DELETE FROM dashboard_staff WHERE name = $1 RETURNING 1", {name}).Rows() > 0;
        transaction.Commit();
        return removed;
    });
}

std::optional<std::string> PostgresDashboardStore::StaffPasswordHash(const std::string& name) {
    return With(*pool, [&](Connection& c) -> std::optional<std::string> {
        Result r = c.Exec("SELECT password_hash FROM dashboard_staff WHERE name = $1", {name});
        if (r.Rows() == 0) return std::nullopt;
        return r.Text(0, 0);
    });
}

// The token hash is the primary key, so adding the same one twice throws StoreError instead of
// replacing the session.
void PostgresDashboardStore::AddSession(const std::string& tokenHash, const std::string& staffName,
                                        std::int64_t expiresAt) {
    With(*pool, [&](Connection& c) {
        c.Exec(
            "INSERT INTO dashboard_staff_sessions (token_hash, staff_name, expires_at) VALUES ($1, $2, $3)",
            {tokenHash, staffName, expiresAt});
        return 0;
    });
}

// The session counts only while its expiry is later than now, and the join also demands that the
// account still exists. With an expiry of 1000, now = 999 gives the name and now = 1000 gives
// nothing.
std::optional<std::string> PostgresDashboardStore::SessionStaff(const std::string& tokenHash,
                                                                std::int64_t now) {
    return With(*pool, [&](Connection& c) -> std::optional<std::string> {
        Result r = c.Exec("SELECT s.staff_name FROM dashboard_staff_sessions s JOIN dashboard_staff a ON "
                          "a.name = s.staff_name WHERE s.token_hash = $1 AND s.expires_at > $2",
                          {tokenHash, now});
        if (r.Rows() == 0) return std::nullopt;
        return r.Text(0, 0);
    });
}

// Removing a session that does not exist is no error.
void PostgresDashboardStore::RemoveSession(const std::string& tokenHash) {
    With(*pool, [&](Connection& c) {
        c.Exec("DELETE FROM dashboard_staff_sessions WHERE token_hash = $1", {tokenHash});
        return 0;
    });
}

void PostgresDashboardStore::RemoveSessionsOf(const std::string& staffName) {
    With(*pool, [&](Connection& c) {
        c.Exec("DELETE FROM dashboard_staff_sessions WHERE staff_name = $1", {staffName});
        return 0;
    });
}

// The bound includes now, the exact complement of SessionStaff: what this deletes could no longer
// be used at that time.
void PostgresDashboardStore::RemoveExpiredSessions(std::int64_t now) {
    With(*pool, [&](Connection& c) {
        c.Exec("DELETE FROM dashboard_staff_sessions WHERE expires_at <= $1", {now});
        return 0;
    });
}

// The table has no unique key, so two failures of one key at the same instant are two rows and
// count as two.
void PostgresDashboardStore::AddSignInFailure(const std::string& key, std::int64_t at) {
    With(*pool, [&](Connection& c) {
        c.Exec("INSERT INTO dashboard_sign_in_failures (key, at) VALUES ($1, $2)", {key, at});
        return 0;
    });
}

// A failure exactly at since is included, as it is in OldestSignInFailureSince; the two must
// agree, or one could report a count while the other finds no oldest failure.
int PostgresDashboardStore::SignInFailuresSince(const std::string& key, std::int64_t since) {
    return With(*pool, [&](Connection& c) {
        return static_cast<int>(
            c.Exec("SELECT count(*) FROM dashboard_sign_in_failures WHERE key = $1 AND at >= $2",
                   {key, since})
                .Int(0, 0));
    });
}

std::optional<std::int64_t> PostgresDashboardStore::OldestSignInFailureSince(const std::string& key,
                                                                             std::int64_t since) {
    return With(*pool, [&](Connection& c) -> std::optional<std::int64_t> {
        Result r = c.Exec("SELECT min(at) FROM dashboard_sign_in_failures WHERE key = $1 AND at >= $2",
                          {key, since});
        // min() returns one row even when nothing matches, with NULL in it, so the row count would
        // not show that there is no failure.
        if (r.IsNull(0, 0)) return std::nullopt;
        return r.Int(0, 0);
    });
}

void PostgresDashboardStore::ClearSignInFailures(const std::string& key) {
    With(*pool, [&](Connection& c) {
        c.Exec("DELETE FROM dashboard_sign_in_failures WHERE key = $1", {key});
        return 0;
    });
}

// Keeps failures exactly at before, so passing the same time as SignInFailuresSince uses removes
// nothing that it would count.
void PostgresDashboardStore::RemoveSignInFailuresBefore(std::int64_t before) {
    With(*pool, [&](Connection& c) {
        c.Exec("DELETE FROM dashboard_sign_in_failures WHERE at < $1", {before});
        return 0;
    });
}

// Counts straight from users, so a town without a matching learner has no row rather than a 0. The
// query is built before a connection is leased, which keeps the lease short.
std::vector<TownLearners> PostgresDashboardStore::LearnersByTown(const DashboardFilter& filter) {
    DashboardQuery q;
    // The condition that always holds gives the filter's conditions a WHERE clause to continue,
    // and keeps the statement valid when the filter adds none.
    q << "SELECT town_id, count(*) FROM users WHERE true";
    // The flag is true for register_at, the full text, and false in the calls on begin_day and
    // register_day, which hold only its first ten characters.
    q.Days("register_at", true, filter).Place(filter) << " GROUP BY town_id ORDER BY town_id";
    return With(*pool, [&](Connection& c) {
        Result r = c.Run(q);
        std::vector<TownLearners> rows;
        for (int i = 0; i < r.Rows(); ++i)
            rows.push_back({r.Text(i, 0), r.Int(i, 1)});
        return rows;
    });
}

// Groups on the first ten characters of register_at, the same cut the summaries use for their day
// columns. Days without a registration are absent, so a caller that wants a gapless series fills
// them in.
std::vector<DayLearners> PostgresDashboardStore::LearnersByDay(const DashboardFilter& filter) {
    DashboardQuery q;
    q << "SELECT substr(register_at, 1, 10) AS day, count(*) FROM users WHERE true";
    q.Days("register_at", true, filter).Place(filter) << " GROUP BY day ORDER BY day";
    return With(*pool, [&](Connection& c) {
        Result r = c.Run(q);
        std::vector<DayLearners> rows;
        for (int i = 0; i < r.Rows(); ++i)
            rows.push_back({r.Text(i, 0), r.Int(i, 1)});
        return rows;
    });
}

std::vector<int> PostgresDashboardStore::LessonIds() {
    return With(*pool, [](Connection& c) { return LessonIdsOn(c); });
}

// Gives one entry for every known lesson, even when the filter leaves it with zeros. A session
// counts as finished when its top topic reaches the lesson's last topic.
std::vector<LessonCounts> PostgresDashboardStore::LessonFigures(const DashboardFilter& filter) {
    // Chooses the source: dashboard_lesson_tops has no day columns and serves the undated figures
    // from few rows, while a day at either end of the range means counting single rows of
    // dashboard_sessions.
    const bool dated = !filter.fromDay.empty() || !filter.toDay.empty();
    return With(*pool, [&](Connection& c) {
        std::vector<LessonCounts> lessons;
        for (int id : LessonIdsOn(c)) {
            LessonCounts lesson;
            lesson.lessonId = id;
            // The last topic is the highest one reached in any session of the lesson, without the
            // filter, so the mark does not move with the chosen town or days. Rows whose sessions
            // were counted down to 0 stay in the table and must not set it. With tops 3, 5 and 5
            // the last topic is 5, and 2 of 3 sessions are finished.
            lesson.lastTopicId = static_cast<int>(
                c.Exec(
                     "SELECT coalesce(max(top_topic), 0) FROM dashboard_lesson_tops WHERE lesson_id = $1 AND "
                     "sessions > 0",
                     {std::int64_t{id}})
                    .Int(0, 0));
            const std::int64_t finishedFrom =
                lesson.lastTopicId > 0 ? lesson.lastTopicId : std::numeric_limits<std::int64_t>::max();
            if (!dated) {
                DashboardQuery q;
                q << "SELECT sum(sessions), sum(sessions) FILTER (WHERE top_topic >= ";
                q.Param(finishedFrom) << ") FROM dashboard_lesson_tops WHERE lesson_id = ";
                q.Param(std::int64_t{id}).Place(filter);
                Result r = c.Run(q);
                lesson.started = Sum(r, 0);
                // Without a range of days every session belongs to both groups, so the two figures
                // are the same number.
                lesson.finished = lesson.registeredFinished = Sum(r, 1);
            } else {
                // Started and finished both refer to sessions begun within the days, whenever the
                // learner registered.
                DashboardQuery begun;
                begun << "SELECT count(*), count(*) FILTER (WHERE top_topic >= ";
                begun.Param(finishedFrom) << ") FROM dashboard_sessions WHERE lesson_id = ";
                begun.Param(std::int64_t{id}).Days("begin_day", false, filter).Place(filter);
                Result b = c.Run(begun);
                lesson.started = Sum(b, 0);
                lesson.finished = Sum(b, 1);
                // A second query, because the days now apply to the learner's registration and not
                // to the session. A learner who registered within the range and finished a session
                // begun after it counts here, but not in finished.
                DashboardQuery registered;
                registered << "SELECT count(*) FROM dashboard_sessions WHERE lesson_id = ";
                registered.Param(std::int64_t{id}).Days("register_day", false, filter)
                    << " AND top_topic >= ";
                registered.Param(finishedFrom).Place(filter);
                lesson.registeredFinished = Sum(c.Run(registered), 0);
            }
            lessons.push_back(lesson);
        }
        return lessons;
    });
}

// One row for each topic and play_time pair. Plays with 0, 2 and 3 help presses give 3 plays, 2
// plays with help and 5 presses in all; repeat presses work the same way.
std::vector<TopicPlays> PostgresDashboardStore::TopicFigures(int lessonId, const DashboardFilter& filter) {
    DashboardQuery q;
    q << "SELECT lesson_topic_id, play_time, count(*), count(*) FILTER (WHERE help_presses > 0), "
         "sum(help_presses), "
         "count(*) FILTER (WHERE repeat_presses > 0), sum(repeat_presses) FROM dashboard_topics WHERE "
         "lesson_id = ";
    q.Param(std::int64_t{lessonId}).Days("begin_day", false, filter).Place(filter)
        << " GROUP BY lesson_topic_id, play_time ORDER BY lesson_topic_id, play_time";
    return With(*pool, [&](Connection& c) {
        Result r = c.Run(q);
        std::vector<TopicPlays> rows;
        // The sums are read without a NULL check because a group has at least one row and the
        // press columns are NOT NULL. The order of the columns must follow the order of the fields
        // in TopicPlays.
        for (int i = 0; i < r.Rows(); ++i)
            rows.push_back({static_cast<int>(r.Int(i, 0)), static_cast<int>(r.Int(i, 1)), r.Int(i, 2),
                            r.Int(i, 3), r.Int(i, 4), r.Int(i, 5), r.Int(i, 6)});
        return rows;
    });
}

// A device has one summary row per town and campaign, merged here by name: rows with 3 and 4
// learners become one device with 7 and the later last_sync. The place filter applies before the
// merge, so it narrows the count too. The triggers lower learners without deleting the row, so a
// device whose learners have moved away is still listed with its last sync.
std::vector<DeviceSync> PostgresDashboardStore::Devices(const DashboardFilter& filter) {
    DashboardQuery q;
    q << "SELECT device_name, max(last_sync), sum(learners) FROM dashboard_devices WHERE true";
    q.Place(filter) << " GROUP BY device_name ORDER BY device_name";
    return With(*pool, [&](Connection& c) {
        Result r = c.Run(q);
        std::vector<DeviceSync> rows;
        for (int i = 0; i < r.Rows(); ++i)
            rows.push_back({r.Text(i, 0), r.Text(i, 1), r.Int(i, 2)});
        return rows;
    });
}

// An id code wins over a phone number when the text matches both.
std::optional<std::int64_t> PostgresDashboardStore::FindLearner(const std::string& idCodeOrPhone) {
    return With(*pool, [&](Connection& c) -> std::optional<std::int64_t> {
        Result byCode = c.Exec("SELECT user_id FROM users WHERE id_code = $1", {idCodeOrPhone});
        if (byCode.Rows() > 0) return byCode.Int(0, 0);
        // Two rows are enough to tell a unique number from a shared one. A number that several
        // learners share gives nothing, rather than one of them picked by chance.
        Result byPhone = c.Exec("SELECT user_id FROM users WHERE phone_number = $1 LIMIT 2", {idCodeOrPhone});
        if (byPhone.Rows() != 1) return std::nullopt;
        return byPhone.Int(0, 0);
    });
}

// Reads from the source tables, apart from each lesson's last topic, which comes from the summary.
// Nothing for an unknown user; a learner without lessons gets an empty list.
std::optional<LearnerDetails> PostgresDashboardStore::Learner(std::int64_t userId) {
    return With(*pool, [&](Connection& c) -> std::optional<LearnerDetails> {
        // Named columns only: the password's hash and sealed copy and the photo stay in the store.
        Result u =
            c.Exec("SELECT first_name, last_name, gender, id_code, birthdate, phone_number, email, town_id, "
                   "town, campaign_id, device_name, register_at, modified_at, profile_pic <> '' "
                   "FROM users WHERE user_id = $1",
                   {userId});
        if (u.Rows() == 0) return std::nullopt;
        LearnerDetails d;
        d.userId = userId;
        // Position ties these to the SELECT above: the thirteen pointers stand in the order of its
        // first thirteen columns. A new text column goes into both lists at the same place.
        std::string* fields[] = {&d.firstName,   &d.lastName,   &d.gender,    &d.idCode, &d.birthdate,
                                 &d.phoneNumber, &d.email,      &d.townId,    &d.town,   &d.campaignId,
                                 &d.deviceName,  &d.registerAt, &d.modifiedAt};
        for (int i = 0; i < static_cast<int>(std::size(fields)); ++i)
            *fields[i] = u.Text(0, i);
        // The column after the text fields is the photo test, so its index, 13, follows from the
        // array's size. A NULL picture makes the comparison NULL, which is read as no photo.
        d.hasPhoto = u.Text(0, static_cast<int>(std::size(fields))) == "t";
        // The three subqueries give the number of topics played in the lesson, the highest topic
        // this learner reached in it, and the highest anyone reached, by the same rule as
        // lastTopicId in LessonFigures. The last two are 0 when there is none.
        Result l =
            c.Exec("SELECT l.lesson_id, l.begin_date, l.end_date, l.play_time, l.processed_at, "
                   "(SELECT count(*) FROM topics t WHERE t.lesson_played_id = l.lesson_played_id), "
                   "coalesce((SELECT max(t.lesson_topic_id) FROM topics t WHERE t.lesson_played_id = "
                   "l.lesson_played_id), 0), coalesce((SELECT max(p.top_topic) FROM dashboard_lesson_tops p "
                   "WHERE p.lesson_id = l.lesson_id AND p.sessions > 0), 0) FROM lessons l "
                   "WHERE l.user_id = $1 ORDER BY l.lesson_id, l.lesson_played_id",
                   {userId});
        // The columns are not taken in sequence: processed_at is column 4 but comes last in the
        // lesson's record.
        for (int i = 0; i < l.Rows(); ++i)
            d.lessons.push_back({static_cast<int>(l.Int(i, 0)), l.Text(i, 1), l.Text(i, 2),
                                 static_cast<int>(l.Int(i, 3)), static_cast<int>(l.Int(i, 5)),
                                 static_cast<int>(l.Int(i, 6)), static_cast<int>(l.Int(i, 7)), l.Text(i, 4)});
        return d;
    });
}

} // namespace backend
