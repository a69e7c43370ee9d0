#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "core/AppError.h"

class QSqlDatabase;
struct sqlite3;

// Everything that depends on the database engine behind connMain: how values
// are bound, how dates are stored, how Jet column definitions become SQLite
// ones. A shared server would plug in here.
namespace SqlDialect {

// How long a statement waits for a lock another connection holds (another
// program's save, a backup's copy) before the database is reported busy.
constexpr int BusyWaitMs = 10000;

// Starts a transaction that takes the write lock at once, waiting for it up
// to BusyWaitMs. A transaction that read first and asked for the lock with
// its first write would be refused at once, without waiting, whenever
// another program was writing just then.
QString beginWriteSql();
// True while `db` has a transaction open (its statements are not each their
// own commit).
bool inTransaction(const QSqlDatabase& db);
// The engine's own handle of an open connection; null when there is none.
sqlite3* engineHandle(const QSqlDatabase& db);
// How long statements on `db` wait for another connection's lock.
void setBusyWait(const QSqlDatabase& db, int ms);
// The version number the database file keeps in its header.
int fileVersion(const QSqlDatabase& db);
void setFileVersion(const QSqlDatabase& db, int version);

// Stored date-times are text "yyyy-MM-dd HH:mm:ss", so text order is time order.
inline const char* const StoredDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
// The day part of a stored date-time, which is also how a day alone is
// written where only the day counts.
inline const char* const StoredDateFormat = "yyyy-MM-dd";
QString dateTimeText(const QDateTime& dt);
QString dateText(const QDate& d); // the day at midnight, in the stored form

// Converts a caller's value to what the database stores (dates to their
// stored text); other values pass through.
QVariant bindValue(const QVariant& value);
// Binds `values` in order to the positional placeholders of a prepared query.
void bindAll(QSqlQuery& query, const QVariantList& values);

// A column of a stored table as its definition declares it.
struct TableColumn {
    QString name;
    QString declaredType; // as written in the definition: VARCHAR(50), INTEGER, TEXT, ...
    int keyPosition = 0;  // 1-based place in the primary key, 0 when not part of it
};
// The columns of `table` in their order; empty when there is no such table.
QList<TableColumn> tableColumns(const QSqlDatabase& db, const QString& table);

// Renames table `from` to `to` while views that name `to` already exist (a
// table rebuilt under its own name), which would otherwise stop the rename.
void renameTable(const QSqlDatabase& db, const QString& from, const QString& to);

// Makes a statement written with Jet function names runnable here: SQLite
// reads LEFT and RIGHT as join words, so the calls left(...) and right(...)
// are written as quoted function names. Text in literals, quoted names and
// comments is left alone.
QString translate(const QString& sql);
// The statement with its placeholders as the engine takes them: ":name"
// placeholders become "?" (bound in order) and "::" one literal colon;
// quoted text and [identifiers] are left alone.
QString positional(const QString& sql);
// Both of the above: the text every statement is prepared from.
QString statementText(const QString& sql);

// True when `name` may be spliced into a statement as a table or column name:
// letters (any script), digits and '_', not starting with a digit.
bool isPlainIdentifier(const QString& name);
// The name in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString& name);

// One column item of a Jet definition line: name, type, "null" or
// "not null", and " default " + value.
struct ColumnItem {
    QString name;
    QString type; // the type word in lower case: counter, varchar, integer, ...
    int size = 0; // n of VarChar(n)
    bool notNull = false;
    QString defaultValue; // as written in the line: "", 0, Date(); empty when none
};

// Splits a definition at its top-level commas (not those inside brackets).
QStringList splitItems(const QString& definition);
bool isKeyItem(const QString& item);
// Parses a column item; throws AppError when it is malformed or names an
// unknown type.
ColumnItem parseColumn(const QString& item);
// The key columns of a "Primary Key(a, b)" item.
QStringList keyColumns(const QString& keyItem);

// SQLite column definition of `column`; every text column compares without
// regard to case. `inlineKey` makes a Counter the table's auto-numbered key.
QString columnSql(const ColumnItem& column, bool inlineKey = false);
// The SQLite form of a Jet default value ("" -> '', Date() -> today at midnight).
QString defaultSql(const QString& jetDefault);
// True when SQLite refuses the default in ALTER TABLE ADD COLUMN.
bool defaultNeedsRebuild(const ColumnItem& column);

// "create table" for a Jet definition line. A temporary table belongs to the
// connection that makes it: unseen by every other, gone when it closes, and
// found before a stored table of the same name.
QString createTableSql(const QString& table, const QString& definition, bool temporary = false);
// "alter table ... add column" for a Jet column item. With `withoutDefault`
// the default is left out (DEFAULT NULL), for a default SQLite cannot add.
QString addColumnSql(const QString& table, const ColumnItem& column, bool withoutDefault = false);

} // namespace SqlDialect
