#pragma once

#include <string>

// libpq's own handle types, so that this header needs none of libpq.
typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace backend {

// Opens a connection the way both PostgreSQL stores want it: named tovra-backend, UTF-8, a 10 s
// connect limit (the URI may set these otherwise), notices silenced (an IF NOT EXISTS that found its
// table is not worth a log line). Throws StoreError without repeating the connection text, which
// may hold a password.
PGconn* ConnectPostgres(const std::string& connection);

// libpq's message for a failed call, prefixed and without its trailing newline.
std::string PostgresErrorText(PGconn* conn, PGresult* result);

} // namespace backend
