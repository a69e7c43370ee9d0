#pragma once

#include <QSqlDatabase>

// Registers the Jet-style scalar functions (mid, left, right, len, cstr,
// iif, instr, ucase, lcase, now, date, ...) on an open SQLite connection so
// that expressions users wrote for calculated columns keep their meaning.
// False when the connection is not an open SQLite connection.
bool RegisterJetFunctions(const QSqlDatabase& db);

// The same functions on a PostgreSQL server, where they belong to the
// database rather than the connection: made, with the citext type the text
// columns use, once per database and again when this program's set of them
// changes. Statements fail as AppError; the database's owner must run it.
void CreateServerJetFunctions(const QSqlDatabase& db);
