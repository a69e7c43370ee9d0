#pragma once

#include <QString>

struct sqlite3;

// The database file operations that go by SQLite's own interface, on
// handles of their own beside connMain: online copies and the integrity
// check. Every reason they give is told the user's way (SqlErrorText).
namespace SqliteFile {

// Why the last call on `db` (may be null) ended with result code `rc`.
QString problemOf(int rc, sqlite3* db);
// Opens `file` with SQLite's open flags `flags`; the reason when it fails,
// empty when `*db` is open (close it with sqlite3_close).
QString open(const QString& file, int flags, sqlite3** db);
// Copies the database of `source` into the new file `to` through SQLite's
// online backup; the result code, with the reason in `why` when it failed.
int copy(sqlite3* source, const QString& to, QString* why);
// Copies the live database (`live` when it is open, else `liveFile` on a
// handle of its own) to `target`, trying again while a writer holds it, up
// to `waitMs`. AppError with the reason when it cannot.
void snapshot(sqlite3* live, const QString& liveFile, const QString& target, int waitMs);
// SQLite's integrity check of `file`: empty when it is sound, else what is wrong.
QString integrityProblem(const QString& file);

} // namespace SqliteFile
