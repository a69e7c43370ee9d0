#pragma once

#include "core/SqlDialect.h"

// The two engines the dialect speaks to: the SQLite file beside the program
// and a PostgreSQL server several desks share. What differs between them
// beyond SqlDialect.h's own functions is declared here.
namespace SqlDialect {

enum class Engine { Sqlite, Server };
Engine engineOf(const QSqlDatabase& db);
// The engine of connMain (SQLite while it is closed): the statements made
// without a connection at hand (table definitions, quoted names) follow it.
// A server folds the names it is given without quotes to lower case, so
// there quoteIdentifier quotes them in lower case too, and the program's
// unquoted names keep finding its tables.
Engine currentEngine();
bool isServer(const QSqlDatabase& db);

// Makes the statements built without a connection at hand follow `engine`
// for the guard's lifetime, while connMain is on the other one: a copy
// between the two engines writes the tables of the one it is not on.
class EngineOverride {
public:
    explicit EngineOverride(Engine engine);
    ~EngineOverride();
    EngineOverride(const EngineOverride&) = delete;
    EngineOverride& operator=(const EngineOverride&) = delete;

private:
    int m_previous;
};

// The engine's word for a double-precision number.
QString floatType();

// Starts a transaction on `db` that takes the write lock at once (as
// beginWriteSql). On a server, where writers do not wait for each other at
// BEGIN, it then takes one lock all desks share until the transaction ends,
// so that a number read and stored in it (the next waybill number) is never
// handed out twice.
void beginWrite(const QSqlDatabase& db);
// The key of that lock.
constexpr qint64 WriteLockKey = 0x746d6b02;

// The server's statements that keep an added column's default out of the
// rows already there while new rows get it: add the column bare, then set
// its default.
QStringList addColumnWithLaterDefaultSql(const QString& table, const ColumnItem& column);

// Names of the stored tables and views of `db` (not the engine's own, not
// a connection's temporary ones), in the order they were made.
QStringList storedTableNames(const QSqlDatabase& db);
// Names of the indexes of `db`.
QStringList indexNames(const QSqlDatabase& db);

} // namespace SqlDialect
