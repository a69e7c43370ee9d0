#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Copying the program's tables between an SQLite file and a server, both
// ways: moving a shop onto a shared server, a server's data back into a file
// (db-copy --to), and the SQLite snapshot a backup of a server archives.
namespace DatabaseCopy {

// Rows of each table, by table name.
using Counts = QList<QPair<QString, qint64>>;

// The row counts of both sides of a copy, table by table.
struct Report {
    Counts source;
    Counts target;
    bool countsAgree() const;
};

// Makes the tables of the current definitions (SchemaDefs, with the user's
// own columns) in `to`, which is on the other engine than connMain.
void createTables(const QSqlDatabase& to);

// Replaces the rows of every table `to` shares with `from` by `from`'s, in
// one transaction on `to` (the caller's when one is open) and one read
// transaction on `from` (a consistent
// picture while other desks write). Columns are matched by name without
// regard to case; one `from` lacks keeps its default. Auto-numbered keys go
// on after the copied ones. `only` limits the copy to one table. Returns the
// row counts of both sides, each taken inside its transaction.
Report copyTables(const QSqlDatabase& from, const QSqlDatabase& to, const QString& only = {});

// Row counts of the stored tables of `db`, by name.
Counts rowCounts(const QSqlDatabase& db);

// Copies the program's SQLite database `sqliteFile` (any version the schema
// upgrade accepts; it is only read) into the server connMain is open on,
// which must hold no tables yet: tables, the user's own columns and rows in
// one transaction. Throws AppError saying why it did not.
Report intoServer(const QString& sqliteFile);
// Replaces the data of the server connMain is open on by that of the
// SQLite file `sqliteFile` (a restored backup), the user's own columns
// following the file's, in one transaction.
Report replaceServerData(const QString& sqliteFile);
// Writes the data of connMain's database into the new SQLite file
// `sqliteFile`, which must not exist yet; in one read transaction, so other
// desks may go on writing meanwhile. The file is removed again on failure.
Report toNewFile(const QString& sqliteFile);

} // namespace DatabaseCopy
