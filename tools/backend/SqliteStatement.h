/*
 * Turns failed prepares, binds, steps and commands into exceptions and ties cleanup to scope. A
 * caller prepares a Statement, binds its parameters, then calls Step until it returns false,
 * reading columns while a row is there. Both classes only borrow the connection, which must
 * outlive them.
 */
#pragma once

// For .cpp files that talk to SQLite: a prepared statement and a transaction that throw StoreError.

#include <cstdint>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "BackendStore.h"

namespace backend::sqlite {

[[noreturn]] inline void Fail(sqlite3* db) {
    throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db));
}

inline void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before sqlite3_free, because the exception needs the text after SQLite's buffer
        // is gone.
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StoreError("SQLite: " + message);
    }
}

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail(db);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text) {
        // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the text, so
        // the view need not live until Step.
        if (sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            Fail(db);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        if (sqlite3_bind_int64(stmt, index, value) != SQLITE_OK) Fail(db);
        return *this;
    }
    // True while a row is there.
    bool Step() {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(db);
    }
    std::string Text(int column) const {
        // A NULL column yields a null pointer and so an empty string; IsNull tells the two apart.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                 : std::string();
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

// Commits on Commit(), rolls back when left early (an exception).
class Transaction {
public:
    // IMMEDIATE takes the write lock up front, so a competing writer is met here and not at a
    // later write.
    explicit Transaction(sqlite3* db) : db(db) { Exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Exec(db, "COMMIT");
        // Reached only once COMMIT succeeded; if it throws, the destructor still rolls back.
        done = true;
    }

private:
    sqlite3* db;
    bool done = false;
};

} // namespace backend::sqlite
