#pragma once

#include <QSqlDatabase>

// Registers the Jet-style scalar functions (mid, left, right, len, cstr,
// iif, instr, ucase, lcase, now, date, ...) on an open SQLite connection so
// that expressions users wrote for calculated columns keep their meaning.
// False when the connection is not an open SQLite connection.
bool RegisterJetFunctions(const QSqlDatabase& db);
