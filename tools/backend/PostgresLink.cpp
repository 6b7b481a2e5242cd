/*
 * Opens libpq connections, handing the caller one to close with PQfinish, and turns libpq failures
 * into one-line text.
 */
#include "PostgresLink.h"

#include <libpq-fe.h>

#include "BackendStore.h"

namespace backend {

PGconn* ConnectPostgres(const std::string& connection) {
    // Ours first, so that the URI can set them otherwise.
    const char* keys[] = {"application_name", "connect_timeout", "client_encoding", "dbname", nullptr};
    const char* values[] = {"tovra-backend", "10", "UTF8", connection.c_str(), nullptr};
    // The final 1 makes libpq expand dbname as a URI or key=value string, not a plain database
    // name.
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string message = conn ? PostgresErrorText(conn, nullptr) : "PostgreSQL: out of memory";
        // Frees the connection, so its message is copied first; null is fine here.
        PQfinish(conn);
        throw StoreError("cannot connect to the database: " + message);
    }
    // Without this, libpq prints server notices to stderr.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}

std::string PostgresErrorText(PGconn* conn, PGresult* result) {
    std::string text = result ? PQresultErrorMessage(result) : "";
    if (text.empty()) text = PQerrorMessage(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return "PostgreSQL: " + text;
}

} // namespace backend
