#pragma once

#include "core/DatabaseConfig.h"

#include <QSqlDatabase>
#include <QString>

// Opening connMain on a PostgreSQL server and saying, in Chinese, what the
// server refused.
namespace ServerConnection {

// What was refused, from libpq's message of a failed connection.
enum class Refusal { None, Host, Database, User, Password, Other };
Refusal refusalOf(const QString& libpqText);

// The user's message for a failed connection to `config`: which of host,
// database, user or password was refused, with libpq's own words after it.
// The password never appears in it, even where libpq repeats it.
QString refusalText(const DatabaseConfig& config, const QString& libpqText,
                    const QString& password = {});

// Opens `db` (a QPSQL connection) on `config` with `password` (empty: libpq
// finds one in ~/.pgpass or PGPASSFILE) and sets the session's time zone to
// the workstation's. False with the message in `error`, and what was
// refused in `refusal`, when it fails.
bool open(QSqlDatabase& db, const DatabaseConfig& config, const QString& password, QString* error,
          Refusal* refusal = nullptr);

} // namespace ServerConnection
