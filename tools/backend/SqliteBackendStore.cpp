/*
 * Keeps users, their lesson sessions with topics, and the timed events behind sign-in limits in
 * one SQLite file. The constructor builds the connection pool and migrates the schema, so a store
 * that exists has a current file. Each public method then holds one pooled connection while it
 * runs its prepared statements on it. Methods that write first take a WriterTurn on the lock file
 * and only then touch the database, with a Transaction where several statements must stand or fall
 * together. The column lists from StoreColumns.h shape both the SQL for users and the reading of
 * rows, so their order ties the two together.
 */
#include "SqliteBackendStore.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include "StoreColumns.h"

namespace backend {
namespace {

// Version 1: users, their lesson sessions and the topics of each.
const char* const kSchemaVersion1 = R"sql(
CREATE TABLE IF NOT EXISTS users (
    user_id INTEGER PRIMARY KEY AUTOINCREMENT,
    first_name TEXT NOT NULL, last_name TEXT NOT NULL, gender TEXT NOT NULL, privacy TEXT NOT NULL,
    id_code TEXT NOT NULL UNIQUE, birthdate TEXT NOT NULL, phone_number TEXT NOT NULL,
    email TEXT NOT NULL, town_id TEXT NOT NULL, town TEXT NOT NULL, profile_pic TEXT NOT NULL,
    campaign_id TEXT NOT NULL, device_name TEXT NOT NULL, avatar_info TEXT NOT NULL,
    register_at TEXT NOT NULL, modified_at TEXT NOT NULL, password_hash TEXT NOT NULL,
    password_sealed TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS users_phone_number ON users (phone_number);
CREATE TABLE IF NOT EXISTS lessons (
    lesson_played_id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users (user_id),
    lesson_id INTEGER NOT NULL, game_data TEXT NOT NULL, begin_date TEXT NOT NULL,
    end_date TEXT NOT NULL, play_time INTEGER NOT NULL, version TEXT NOT NULL,
    processed_at TEXT NOT NULL,
    UNIQUE (user_id, lesson_id));
CREATE TABLE IF NOT EXISTS topics (
    lesson_topic_played_id INTEGER PRIMARY KEY AUTOINCREMENT,
    lesson_played_id INTEGER NOT NULL REFERENCES lessons (lesson_played_id),
    lesson_topic_id INTEGER NOT NULL, extra_info TEXT NOT NULL, begin_date TEXT NOT NULL,
    end_date TEXT NOT NULL, play_time INTEGER NOT NULL, processed_at TEXT NOT NULL,
    UNIQUE (lesson_played_id, lesson_topic_id));
)sql";

// Version 2: the events behind the sign-in limits.
const char* const kSchemaVersion2 = R"sql(
CREATE TABLE limit_events (scope TEXT NOT NULL, key TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX limit_events_scope_key_at ON limit_events (scope, key, at);
CREATE INDEX limit_events_scope_at ON limit_events (scope, at);
)sql";

// Reports the latest error on this connection, so it has to be called before another SQLite call
// on db replaces the message.
[[noreturn]] void Fail(sqlite3* db) {
    throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db));
}

} // namespace

// One open database handle and the statements prepared on it, kept for reuse.
struct SqliteBackendStore::Connection {
    // No destructor runs for a constructor that throws, so each failure path here closes whatever
    // was opened up to that point.
    explicit Connection(const std::string& path) {
        // NOMUTEX leaves out SQLite's own locking of the handle, so a connection may be used by
        // one thread at a time.
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still leaves a handle that carries the message. It is null
            // only when SQLite could not allocate one; closing null does nothing.
            std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close(db);
            throw StoreError("cannot open database " + path + ": " + message);
        }
        // An flock belongs to the open file, not to the process. Because each connection opens the
        // file itself, two threads of one server exclude each other just as two servers do.
        // O_CLOEXEC keeps a started child process from inheriting the descriptor, and with it the
        // lock.
        writerLock = open((path + ".writer-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (writerLock < 0) {
            sqlite3_close(db);
            throw StoreError("cannot open " + path + ".writer-lock: " + std::strerror(errno));
        }
        try {
            // Writers outside this program (the sqlite3 shell) are waited for this long.
            sqlite3_busy_timeout(db, 5000);
            // SQLite keeps this setting per connection and not in the file. A connection that
            // skipped it might not enforce the REFERENCES clauses of the schema.
            Exec("PRAGMA foreign_keys = ON");
            Exec("PRAGMA journal_mode = WAL");
        } catch (...) {
            sqlite3_close(db);
            close(writerLock);
            throw;
        }
    }
    // Statements go first, because sqlite3_close refuses to close a handle that still has some.
    // One that is taken out is not in the map, so a Statement must end before its connection does.
    ~Connection() {
        for (auto& [sql, stmt] : prepared)
            sqlite3_finalize(stmt);
        sqlite3_close(db);
        close(writerLock);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a text of one or several statements, such as a whole schema script, and stops at the
    // first that fails. There are no bound values here, so the text must come from the program
    // itself.
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocated the message, so it is copied before being freed.
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("SQLite: " + message);
        }
    }

    // A prepared statement of this text, taken out of the cache while in use.
    sqlite3_stmt* Take(const std::string& sql) {
        // A statement in use is absent from the map, so a second user of the same text on this
        // connection gets one of its own instead of disturbing the first one's rows.
        auto it = prepared.find(sql);
        if (it != prepared.end()) {
            sqlite3_stmt* stmt = it->second;
            prepared.erase(it);
            return stmt;
        }
        sqlite3_stmt* stmt = nullptr;
        // PERSISTENT tells SQLite that the statement will be kept for long. On failure stmt stays
        // null, so there is nothing to finalize.
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            Fail(db);
        return stmt;
    }
    void GiveBack(const std::string& sql, sqlite3_stmt* stmt) {
        // The reset also ends the read of a query left before its last row, as UserExists does.
        // Clearing the bindings drops the copied values, so the next user starts from NULLs.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // When two statements of one text were out at once, the first to return is kept and the
        // other is finalized, so the map holds one per text.
        if (!prepared.emplace(sql, stmt).second) sqlite3_finalize(stmt);
    }

    sqlite3* db = nullptr;
    // Idle statements by their SQL text. It has no size limit, which works as long as values are
    // bound and not written into the texts.
    std::unordered_map<std::string, sqlite3_stmt*> prepared;
    // A lock file beside the database, opened by each connection on its own.
    int writerLock = -1;
};

namespace {

using Connection = SqliteBackendStore::Connection;

// One writer at a time, among this server's threads and every other server on the file. SQLite
// lets one writer in too, but one that finds the file taken polls for it with sleeps, and under a
// steady stream of writes another process's writers may never find it free; waiting in the kernel
// for a lock of the file's own takes turns instead.
class WriterTurn {
public:
    // Waits without a time limit, and starts again when a signal interrupts the wait. Turns must
    // not be nested on one connection: the inner one would get the lock at once, and its end would
    // release it for the outer one too.
    explicit WriterTurn(Connection& c) : fd(c.writerLock) {
        while (flock(fd, LOCK_EX) != 0)
            if (errno != EINTR)
                throw StoreError(std::string("cannot lock the database for writing: ") +
                                 std::strerror(errno));
    }
    // A turn is declared before the Transaction it covers, so it is destroyed after it: the commit
    // or rollback is over before the next writer gets in.
    ~WriterTurn() { flock(fd, LOCK_UN); }
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

private:
    // Borrowed from the connection, which closes it.
    int fd;
};

// Borrows a prepared statement for the length of a scope and gives it back reset, also when an
// exception ends that scope.
class Statement {
public:
    // sql is declared before stmt and so is set first. Take has to read this->sql, since the
    // parameter has been moved from by then.
    Statement(Connection& connection, std::string sql)
        : connection(connection), sql(std::move(sql)), stmt(connection.Take(this->sql)) {}
    ~Statement() { connection.GiveBack(sql, stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1. TRANSIENT makes SQLite copy the text, so a temporary may be passed.
    // A statement that has been stepped must be reset before it is bound again.
    Statement& Bind(int index, const std::string& text) {
        if (sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            Fail(connection.db);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        if (sqlite3_bind_int64(stmt, index, value) != SQLITE_OK) Fail(connection.db);
        return *this;
    }
    // True while a row is there.
    bool Step() {
        // A statement that returns no rows does all its work in one call and gives false. Any
        // other outcome, a broken constraint included, throws.
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(connection.db);
    }
    // SQLITE_DONE or SQLITE_CONSTRAINT, for inserts that may meet a unique key.
    int StepResult() {
        // The low byte is the primary code, so this works with extended codes too: a unique
        // violation of 2067 is 8 * 256 + 19, and 2067 & 0xff gives 19, SQLITE_CONSTRAINT.
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE && (rc & 0xff) != SQLITE_CONSTRAINT) Fail(connection.db);
        return rc & 0xff;
    }
    // For running the statement again with other values.
    void Reset() { sqlite3_reset(stmt); }
    // The text is asked for before its length, since fetching it may convert the value and so
    // change the byte count. It is copied because SQLite's buffer ends with the next step. NULL
    // reads as an empty string.
    std::string Text(int column) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                 : std::string();
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }

private:
    Connection& connection;
    // Kept because it is the key under which the destructor hands the statement back.
    std::string sql;
    sqlite3_stmt* stmt;
};

// Commits on Commit(), rolls back when left early (an exception). Immediate: the write lock is
// taken at the start, so two writers never both read and then fail to upgrade.
class Transaction {
public:
    explicit Transaction(Connection& connection) : connection(connection) {
        connection.Exec("BEGIN IMMEDIATE");
    }
    // Uses sqlite3_exec and ignores its result, because an exception thrown while another one
    // unwinds would end the program.
    ~Transaction() {
        if (!done) sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // done is set only after COMMIT succeeded, so a commit that throws is still followed by a
    // rollback.
    void Commit() {
        connection.Exec("COMMIT");
        done = true;
    }

private:
    Connection& connection;
    bool done = false;
};

// column is joined into the SQL and must be a name fixed in the code; only value is bound. user_id
// comes first and the shared list after it, the order in which UserFromRow gets the row.
std::vector<StoredUser> SelectUsers(Connection& c, const char* column, const std::string& value) {
    Statement s(c, "SELECT user_id, " + columns::UserList() + " FROM users WHERE " + column + " = ?1");
    s.Bind(1, value);
    std::vector<StoredUser> users;
    while (s.Step())
        users.push_back(columns::UserFromRow(s));
    return users;
}

// column is one of the code's own column names, never outside input.
std::vector<LessonRecord> SelectLessons(Connection& c, const char* column, std::int64_t value) {
    std::vector<LessonRecord> lessons;
    Statement s(c, std::string("SELECT ") + columns::kLesson + " FROM lessons l WHERE l." + column +
                       " = ?1 ORDER BY l.lesson_played_id");
    s.Bind(1, value);
    while (s.Step())
        lessons.push_back(columns::LessonFromRow(s));
    // Topics are read by a second query over the same lessons. A single joined query would repeat
    // each session's game_data for every topic. AddTopicFromRow needs the lessons vector to be
    // filled already.
    Statement t(c, std::string("SELECT ") + columns::kTopic +
                       " FROM topics t JOIN lessons l ON l.lesson_played_id = t.lesson_played_id WHERE l." +
                       column + " = ?1 ORDER BY t.lesson_topic_played_id");
    t.Bind(1, value);
    while (t.Step())
        columns::AddTopicFromRow(t, lessons);
    return lessons;
}

} // namespace

// The factory keeps its own copy of path, as the pool may call it long after this constructor has
// returned.
SqliteBackendStore::SqliteBackendStore(const std::string& path, std::size_t maxConnections)
    : path(path), pool(std::make_unique<ConnectionPool<Connection>>(
                      [path] { return std::make_unique<Connection>(path); }, maxConnections)) {
    Migrate();
}

// Defined here because destroying the pool needs the complete Connection type, which the header
// only declares.
SqliteBackendStore::~SqliteBackendStore() = default;

// Steps a file up in order: version 0 runs both scripts, version 1 only the second, version 2
// neither. Scripts and version number share a transaction, so a failure leaves the file at its
// former version.
void SqliteBackendStore::Migrate() {
    auto c = pool->Acquire();
    // Inside the write lock, so that two servers starting on one new file migrate it once.
    WriterTurn turn(*c);
    Transaction transaction(*c);
    int version = 0;
    {
        // The block ends this read before the schema changes below.
        Statement s(*c, "PRAGMA user_version");
        if (s.Step()) version = static_cast<int>(s.Int(0));
    }
    if (version > SchemaVersion)
        throw StoreError("database " + path + " has schema version " + std::to_string(version) +
                         ", newer than this program's " + std::to_string(SchemaVersion));
    if (version < 1) {
        // Files made before the schema was numbered hold version 1 without saying so; the statements
        // leave their tables as they are.
        c->Exec(kSchemaVersion1);
        // A database made before passwords were sealed lacks the column; say so instead of failing
        // on the first sign-in.
        if (sqlite3_exec(c->db, "SELECT password_sealed FROM users LIMIT 0", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            throw StoreError("database " + path + " has an older users table (no password_sealed column)");
    }
    // This script has no IF NOT EXISTS, so the version number alone keeps it from running twice.
    if (version < 2) c->Exec(kSchemaVersion2);
    c->Exec(("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
    transaction.Commit();
}

// id_code is UNIQUE, so there is one match or none.
std::optional<StoredUser> SqliteBackendStore::FindUserByIdCode(const std::string& idCode) {
    auto c = pool->Acquire();
    auto users = SelectUsers(*c, "id_code", idCode);
    if (users.empty()) return std::nullopt;
    return std::move(users.front());
}

// Phone numbers are indexed but not unique, so several users may come back, in no promised order.
std::vector<StoredUser> SqliteBackendStore::FindUsersByPhone(const std::string& phoneNumber) {
    auto c = pool->Acquire();
    return SelectUsers(*c, "phone_number", phoneNumber);
}

bool SqliteBackendStore::UserExists(std::int64_t userId) {
    auto c = pool->Acquire();
    Statement s(*c, "SELECT 1 FROM users WHERE user_id = ?1");
    s.Bind(1, userId);
    return s.Step();
}

// Returns false when the id code is taken. On success it writes the new row's id into user.
bool SqliteBackendStore::InsertUser(StoredUser& user) {
    auto c = pool->Acquire();
    WriterTurn turn(*c);
    Statement s(*c, "INSERT INTO users (" + columns::UserList() + ") VALUES (" +
                        columns::UserParameters("?") + ")");
    auto fields = columns::UserFields(user);
    // Fields count from 0 and parameters from 1.
    for (int i = 0; i < columns::kUserCount; ++i)
        s.Bind(i + 1, *fields[static_cast<std::size_t>(i)]);
    // The UNIQUE id_code is left to decide. Looking it up first would need a transaction to hold
    // against other writers.
    if (s.StepResult() == SQLITE_CONSTRAINT) return false;
    // SQLite keeps this value per connection, so inserts on other connections do not affect it.
    // user_id is the table's INTEGER PRIMARY KEY and therefore its rowid.
    user.record.userId = std::to_string(sqlite3_last_insert_rowid(c->db));
    return true;
}

void SqliteBackendStore::UpdateUser(const StoredUser& user) {
    auto c = pool->Acquire();
    WriterTurn turn(*c);
    // The row is found by id code, bound as the parameter after the last column. An unknown id
    // code changes nothing and raises no error.
    Statement s(*c, "UPDATE users SET " + columns::UserList("?") + " WHERE id_code = ?" +
                        std::to_string(columns::kUserCount + 1));
    auto fields = columns::UserFields(user);
    for (int i = 0; i < columns::kUserCount; ++i)
        s.Bind(i + 1, *fields[static_cast<std::size_t>(i)]);
    s.Bind(columns::kUserCount + 1, user.record.idCode);
    s.Step();
}

// Keeps one session per user and lesson: inserts it, or updates the one already there, then merges
// its topics and returns the session as stored.
LessonRecord SqliteBackendStore::SaveLesson(const LessonRecord& lesson) {
    auto c = pool->Acquire();
    std::int64_t lessonPlayedId = 0;
    {
        // Immediate: the write lock from the start, so the check below and the writes after it are
        // one step for every connection and every process on the file.
        WriterTurn turn(*c);
        Transaction transaction(*c);
        // With DO NOTHING, RETURNING yields a row only when one was inserted, so a single Step
        // tells a new session from a known one.
        Statement insert(
            *c, "INSERT INTO lessons (user_id, lesson_id, game_data, begin_date, end_date, play_time, "
                "version, processed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
                "ON CONFLICT (user_id, lesson_id) DO NOTHING RETURNING lesson_played_id");
        insert.Bind(1, lesson.userId)
            .Bind(2, std::int64_t{lesson.lessonId})
            .Bind(3, lesson.gameData)
            .Bind(4, lesson.beginDate)
            .Bind(5, lesson.endDate)
            .Bind(6, std::int64_t{lesson.playTime})
            .Bind(7, lesson.version)
            .Bind(8, lesson.processedAt);
        const bool added = insert.Step();
        if (added) lessonPlayedId = insert.Int(0);
        // Step stopped at the returned row, so the insert still counts as running until this
        // reset, and a COMMIT would be refused. The id has to be read before it.
        insert.Reset();
        if (!added) {
            Statement find(*c, "SELECT lesson_played_id FROM lessons WHERE user_id = ?1 AND lesson_id = ?2");
            find.Bind(1, lesson.userId).Bind(2, std::int64_t{lesson.lessonId});
            if (!find.Step()) throw StoreError("lesson session vanished");
            lessonPlayedId = find.Int(0);
            auto stored = SelectLessons(*c, "lesson_played_id", lessonPlayedId);
            // A session that HoldsAsSent accepts is returned unwritten, so its stored processed_at
            // stays as it was.
            if (!stored.empty() && HoldsAsSent(stored.front(), lesson)) {
                transaction.Commit();
                return std::move(stored.front());
            }
            // Updating in place keeps lesson_played_id, which the topics refer to.
            Statement update(
                *c, "UPDATE lessons SET game_data = ?2, begin_date = ?3, end_date = ?4, play_time = ?5, "
                    "version = ?6, processed_at = ?7 WHERE lesson_played_id = ?1");
            update.Bind(1, lessonPlayedId)
                .Bind(2, lesson.gameData)
                .Bind(3, lesson.beginDate)
                .Bind(4, lesson.endDate)
                .Bind(5, std::int64_t{lesson.playTime})
                .Bind(6, lesson.version)
                .Bind(7, lesson.processedAt);
            update.Step();
        }

        // One statement for every topic, bound afresh each time.
        Statement topic(*c, "INSERT INTO topics (lesson_played_id, lesson_topic_id, extra_info, begin_date, "
                            "end_date, play_time, processed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                            "ON CONFLICT (lesson_played_id, lesson_topic_id) DO UPDATE SET "
                            "extra_info = excluded.extra_info, begin_date = excluded.begin_date, "
                            "end_date = excluded.end_date, play_time = excluded.play_time, "
                            "processed_at = excluded.processed_at");
        // Topics merge and are not replaced as a set: with 1 and 2 stored and 2 and 3 sent, 2 is
        // overwritten, 3 added and 1 kept.
        for (const TopicRecord& t : lesson.topicPlayed) {
            topic.Bind(1, lessonPlayedId)
                .Bind(2, std::int64_t{t.lessonTopicId})
                .Bind(3, t.extraInfo)
                .Bind(4, t.beginDate)
                .Bind(5, t.endDate)
                .Bind(6, std::int64_t{t.playTime})
                .Bind(7, t.processedAt);
            topic.Step();
            // SQLite refuses to bind a statement that has been stepped and not reset. Old bindings
            // need no clearing, as all seven are set each round.
            topic.Reset();
        }
        transaction.Commit();
    }
    // Read after the block has ended the transaction and the turn, so other writers do not wait
    // for it.
    auto stored = SelectLessons(*c, "lesson_played_id", lessonPlayedId);
    if (stored.empty()) throw StoreError("lesson session vanished");
    return std::move(stored.front());
}

std::vector<LessonRecord> SqliteBackendStore::LessonsOfUser(std::int64_t userId) {
    auto c = pool->Acquire();
    return SelectLessons(*c, "user_id", userId);
}

// The bound is exclusive: with after at 100, an event at 100 is not counted and one at 101 is.
int SqliteBackendStore::CountEvents(const std::string& scope, const std::string& key, std::int64_t after) {
    auto c = pool->Acquire();
    Statement s(*c, "SELECT count(*) FROM limit_events WHERE scope = ?1 AND key = ?2 AND at > ?3");
    s.Bind(1, scope).Bind(2, key).Bind(3, after);
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// Counts and records under one write lock, so two requests cannot both take the last place. With a
// limit of 5, four earlier events let this one in and five refuse it.
bool SqliteBackendStore::RecordEventBelow(const std::string& scope, const std::string& key, std::int64_t at,
                                          std::int64_t after, int limit) {
    auto c = pool->Acquire();
    WriterTurn turn(*c);
    Transaction transaction(*c);
    {
        Statement count(*c, "SELECT count(*) FROM limit_events WHERE scope = ?1 AND key = ?2 AND at > ?3");
        count.Bind(1, scope).Bind(2, key).Bind(3, after);
        // Leaving here rolls back a transaction that has written nothing.
        if (count.Step() && count.Int(0) >= limit) return false;
    }
    Statement insert(*c, "INSERT INTO limit_events (scope, key, at) VALUES (?1, ?2, ?3)");
    insert.Bind(1, scope).Bind(2, key).Bind(3, at);
    insert.Step();
    transaction.Commit();
    return true;
}

// Records without a limit. A single statement is its own transaction, so the turn is enough.
void SqliteBackendStore::RecordEvent(const std::string& scope, const std::string& key, std::int64_t at) {
    auto c = pool->Acquire();
    WriterTurn turn(*c);
    Statement s(*c, "INSERT INTO limit_events (scope, key, at) VALUES (?1, ?2, ?3)");
    s.Bind(1, scope).Bind(2, key).Bind(3, at);
    s.Step();
}

void SqliteBackendStore::ClearEvents(const std::string& scope, const std::string& key) {
    auto c = pool->Acquire();
    WriterTurn turn(*c);
    Statement s(*c, "DELETE FROM limit_events WHERE scope = ?1 AND key = ?2");
    s.Bind(1, scope).Bind(2, key);
    s.Step();
}

// The bound is inclusive, the counterpart of the exclusive one in CountEvents: forgetting up to
// the value used there as after removes only events that no longer count.
void SqliteBackendStore::ForgetEventsUpTo(const std::string& scope, std::int64_t before) {
    auto c = pool->Acquire();
    WriterTurn turn(*c);
    Statement s(*c, "DELETE FROM limit_events WHERE scope = ?1 AND at <= ?2");
    s.Bind(1, scope).Bind(2, before);
    s.Step();
}

} // namespace backend
