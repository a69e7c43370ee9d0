/*
 * Engine-dependent SQL for connMain: the connection's driver name decides the engine (QPSQL is the
 * server, anything else SQLite), and server branches go to the server functions declared below.
 * Functions that take no connection, such as quoteIdentifier, defaultSql, columnSql and
 * createTableSql, follow currentEngine(), which an EngineOverride can set for its lifetime.
 * Statement text passes through positional, then translate; values pass through bindValue. A
 * definition line is split by splitItems, its key read by isKeyItem and keyColumns, and its
 * columns parsed by parseColumn and written back by columnSql and defaultSql.
 */
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"

#include "core/SqlExec.h"
#include "core/TdmMain.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace SqlDialect {

// The server's side of the functions below (SqlDialectServer.cpp).
bool serverInTransaction(const QSqlDatabase& db);
QList<TableColumn> serverTableColumns(const QSqlDatabase& db, const QString& table);
QString serverDefaultSql(const QString& jetDefault);
QString serverColumnSql(const ColumnItem& column, bool inlineKey);

Engine engineOf(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL") ? Engine::Server : Engine::Sqlite;
}

bool isServer(const QSqlDatabase& db) {
    return engineOf(db) == Engine::Server;
}

QString floatType() {
    return currentEngine() == Engine::Server ? QStringLiteral("DOUBLE PRECISION")
                                             : QStringLiteral("REAL");
}

namespace {
// -1 while no EngineOverride is in force, else the Engine it names.
int g_engineOverride = -1;
} // namespace

// The previous value is saved, so nested overrides restore the outer one when destroyed in reverse
// order.
EngineOverride::EngineOverride(Engine engine) : m_previous(g_engineOverride) {
    g_engineOverride = int(engine);
}

EngineOverride::~EngineOverride() {
    g_engineOverride = m_previous;
}

Engine currentEngine() {
    if (g_engineOverride >= 0)
        return Engine(g_engineOverride);
    const QSqlDatabase db = connMain();
    // With no override and no valid connMain, the engine counts as SQLite.
    return db.isValid() ? engineOf(db) : Engine::Sqlite;
}

QString beginWriteSql() {
    return QStringLiteral("BEGIN IMMEDIATE");
}

void beginWrite(const QSqlDatabase& db) {
    if (!isServer(db)) {
        SqlExec(db, beginWriteSql());
        return;
    }
    // The server has no BEGIN IMMEDIATE. The transaction-scoped advisory lock on WriteLockKey
    // takes its place, serialising writers, and the commit or rollback that ends the transaction
    // releases it.
    SqlExec(db, QStringLiteral("BEGIN"));
    try {
        SqlExec(db, QStringLiteral("select pg_advisory_xact_lock(?)"), {WriteLockKey});
    } catch (const AppError&) {
        // A failed lock, for example one that hits lock_timeout, must not leave the transaction
        // open. The rollback runs through a bare QSqlQuery, so its own failure cannot replace the
        // exception being rethrown.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

sqlite3* engineHandle(const QSqlDatabase& db) {
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // Only a driver whose handle is of type sqlite3* yields one, so a QPSQL connection or a closed
    // one gives null.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

void setBusyWait(const QSqlDatabase& db, int ms) {
    // This does nothing on the server, where ServerConnection::open sets lock_timeout instead.
    if (sqlite3* handle = engineHandle(db))
        sqlite3_busy_timeout(handle, ms);
}

int fileVersion(const QSqlDatabase& db) {
    // The server keeps no file version: it reads as 0, and setFileVersion does nothing.
    if (isServer(db))
        return 0;
    QSqlQuery version = SqlExec(db, QStringLiteral("PRAGMA user_version"));
    return version.next() ? version.value(0).toInt() : 0;
}

void setFileVersion(const QSqlDatabase& db, int version) {
    if (isServer(db))
        return;
    SqlExec(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void renameTable(const QSqlDatabase& db, const QString& from, const QString& to) {
    if (isServer(db)) {
        SqlExec(db, QStringLiteral("alter table ") + quoteIdentifier(from) +
                        QStringLiteral(" rename to ") + quoteIdentifier(to));
        return;
    }
    // With legacy_alter_table on, SQLite's rename leaves the text of views and triggers as it is
    // instead of rewriting and checking it.
    SqlExec(db, QStringLiteral("PRAGMA legacy_alter_table=ON"));
    // The engine's own setting comes back whether or not the rename went.
    const auto restore =
        qScopeGuard([&] { QSqlQuery(db).exec(QStringLiteral("PRAGMA legacy_alter_table=OFF")); });
    SqlExec(db, QStringLiteral("alter table ") + quoteIdentifier(from) +
                    QStringLiteral(" rename to ") + quoteIdentifier(to));
}

bool inTransaction(const QSqlDatabase& db) {
    if (isServer(db))
        return serverInTransaction(db);
    sqlite3* handle = engineHandle(db);
    // sqlite3_get_autocommit returns 0 while a transaction is open; a missing handle reads as no
    // transaction.
    return handle && sqlite3_get_autocommit(handle) == 0;
}

QString dateTimeText(const QDateTime& dt) {
    return dt.toString(QLatin1String(StoredDateTimeFormat));
}

QString dateText(const QDate& d) {
    // A day alone is stored as that day at midnight, so it compares in text order with full
    // date-times.
    return d.toString(QLatin1String(StoredDateFormat)) + QStringLiteral(" 00:00:00");
}

QList<TableColumn> tableColumns(const QSqlDatabase& db, const QString& table) {
    if (isServer(db))
        return serverTableColumns(db, table);
    QList<TableColumn> columns;
    QSqlQuery info(db);
    if (!info.prepare(QStringLiteral("select name, type, pk from pragma_table_info(?)")))
        return columns;
    info.addBindValue(table);
    if (!info.exec())
        return columns;
    while (info.next())
        columns.push_back(
            {info.value(0).toString(), info.value(1).toString(), info.value(2).toInt()});
    return columns;
}

QVariant bindValue(const QVariant& value) {
    // A null value is returned as it is, keeping its type, so it binds as NULL.
    if (value.isNull())
        return value;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QTime:
        // A time alone is stored as HH:mm:ss text.
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value;
    }
}

void bindAll(QSqlQuery& query, const QVariantList& values) {
    for (const QVariant& v : values)
        query.addBindValue(bindValue(v));
}

namespace {
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
} // namespace

QString positional(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // Quoted text is copied untouched through its closing character; if it never closes, the
        // rest of the statement is copied and the loop ends.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n && sql.at(j) != close)
                ++j;
            out += QStringView(sql).mid(i, qMin(j, n - 1) - i + 1);
            i = j;
            continue;
        }
        if (c == QLatin1Char(':')) {
            // Example: "b::text" becomes "b:text", and "where a=:A and c=:c1" becomes "where a=?
            // and c=?".
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                out += QLatin1Char(':');
                ++i;
                continue;
            }
            // A name is letters, digits and '_'; a colon followed by anything else, as in "a : b",
            // is copied as it is.
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            if (j > i + 1) {
                out += QLatin1Char('?');
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString statementText(const QString& sql) {
    return translate(positional(sql));
}

QString translate(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        QChar close;
        // Each quoted span is copied whole. Inside ', " and ` a doubled closing character counts
        // as part of the text; inside [ ] it does not.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            close = c;
        else if (c == QLatin1Char('['))
            close = QLatin1Char(']');
        if (!close.isNull()) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated span runs to the end of the statement.
            j = std::min(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // A -- comment runs up to the newline, which the next pass copies.
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            // The whole word is read first, so "leftover(" or "isleft(" never matches.
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            qsizetype k = j;
            while (k < n && sql.at(k).isSpace())
                ++k;
            // Whitespace may stand between the name and '('. A preceding '.' marks a qualified
            // name such as t.left, which is left alone.
            const bool call = k < n && sql.at(k) == QLatin1Char('(');
            const bool member = i > 0 && sql.at(i - 1) == QLatin1Char('.');
            if (call && !member &&
                (word.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0 ||
                 word.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)) {
                // Example: "Left (Name, 2)" becomes "\"Left\" (Name, 2)", while "left join" is
                // untouched because no '(' follows.
                out += QLatin1Char('"') + word.toString() + QLatin1Char('"');
            } else {
                out += word;
            }
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool isPlainIdentifier(const QString& name) {
    // Example: a name in CJK letters passes because isLetterOrNumber counts any script; "a-b",
    // "1a" and a 65-character name fail.
    if (name.isEmpty() || name.size() > 64 || name.at(0).isDigit())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

QString quoteIdentifier(const QString& name) {
    // PostgreSQL folds unquoted names to lower case, so on the server the name is lowered before
    // quoting to match unquoted uses. Example: Cust"X becomes "Cust""X" on SQLite.
    QString inner = currentEngine() == Engine::Server ? name.toLower() : name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

namespace {
// The first column of every row a catalogue query gives, in its order.
QStringList firstColumn(const QSqlDatabase& db, const QString& sql) {
    QStringList values;
    QSqlQuery q = SqlExec(db, sql);
    while (q.next())
        values.append(q.value(0).toString());
    return values;
}
} // namespace

QStringList storedTableNames(const QSqlDatabase& db) {
    // The server lists tables, views and partitioned tables of the current schema in oid order.
    // SQLite lists tables and views in rowid order, leaving out its internal sqlite_ tables. The
    // underscore is escaped because in LIKE it matches any character.
    const QString sql =
        isServer(db)
            ? QStringLiteral(
                  "select c.relname from pg_class c where c.relnamespace = "
                  "cast(current_schema() as regnamespace) and c.relkind in ('r','v','p') "
                  "order by c.oid")
            : QStringLiteral("select name from sqlite_master where type in ('table','view') and "
                             "name not like 'sqlite\\_%' escape '\\' order by rowid");
    return firstColumn(db, sql);
}

QStringList indexNames(const QSqlDatabase& db) {
    const QString sql = isServer(db) ? QStringLiteral("select indexname from pg_indexes where "
                                                      "schemaname = current_schema()")
                                     : QStringLiteral("select name from sqlite_master where "
                                                      "type='index'");
    return firstColumn(db, sql);
}

QStringList splitItems(const QString& definition) {
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < definition.size(); ++i) {
        const QChar c = definition.at(i);
        // Depth counts round brackets only, so the commas in VarChar(10) or Primary Key(a, b) do
        // not split. Example: "a VarChar(10), b Money, Primary Key(a, b)" gives three items.
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            items.append(definition.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    const QString last = definition.mid(start).trimmed();
    if (!last.isEmpty())
        items.append(last);
    // Empty items, as from ",,", are dropped.
    items.removeAll(QString());
    return items;
}

bool isKeyItem(const QString& item) {
    // The words must be exactly "primary key", with one space, in any case.
    return item.trimmed().startsWith(QLatin1String("primary key"), Qt::CaseInsensitive);
}

QStringList keyColumns(const QString& keyItem) {
    const qsizetype open = keyItem.indexOf(QLatin1Char('('));
    const qsizetype close = keyItem.lastIndexOf(QLatin1Char(')'));
    QStringList cols;
    // The columns lie between the first '(' and the last ')'. Without both, the list is empty;
    // blank entries are skipped.
    if (open < 0 || close < open)
        return cols;
    for (const QString& c : keyItem.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
        if (!c.trimmed().isEmpty())
            cols.append(c.trimmed());
    return cols;
}

namespace {

const QStringList kTypes = {
    QStringLiteral("counter"),  QStringLiteral("varchar"), QStringLiteral("integer"),
    QStringLiteral("smallint"), QStringLiteral("byte"),    QStringLiteral("datetime"),
    QStringLiteral("memo"),     QStringLiteral("money"),
};

[[noreturn]] void badItem(const QString& item) {
    throw AppError(QStringLiteral("表结构定义有误：") + item);
}

bool isNumber(const QString& s) {
    // Optional sign, digits, optional decimal part: "-1.5" passes; ".5" and "1e3" do not.
    static const QRegularExpression re(QStringLiteral("^[-+]?\\d+(\\.\\d+)?$"));
    return re.match(s).hasMatch();
}

} // namespace

ColumnItem parseColumn(const QString& item) {
    // The groups are: name, a type of letters only, an optional (n), an optional null or not null,
    // and an optional default running to the end. Example: "Amount Money not null default 0" gives
    // name Amount, type money, size 0, notNull true, default "0".
    static const QRegularExpression re(
        QStringLiteral("^(\\S+)\\s+([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?"
                       "(\\s+not\\s+null|\\s+null)?(?:\\s+default\\s+(.+?))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(item.trimmed());
    if (!m.hasMatch())
        badItem(item);
    ColumnItem c;
    c.name = m.captured(1);
    c.type = m.captured(2).toLower();
    c.size = m.captured(3).toInt();
    c.notNull = m.captured(4).trimmed().startsWith(QLatin1String("not"), Qt::CaseInsensitive);
    c.defaultValue = m.captured(5).trimmed();
    // VarChar needs a size above zero, and the name must be fit to splice into a statement.
    if (!isPlainIdentifier(c.name) || !kTypes.contains(c.type) ||
        (c.type == QLatin1String("varchar") && c.size <= 0))
        badItem(item);
    if (!c.defaultValue.isEmpty())
        defaultSql(c.defaultValue); // rejects what it cannot translate
    return c;
}

QString defaultSql(const QString& jetDefault) {
    const QString d = jetDefault.trimmed();
    if (currentEngine() == Engine::Server)
        return serverDefaultSql(d);
    // Both quote styles of an empty string give ''; numbers pass as written.
    if (d == QLatin1String("\"\"") || d == QLatin1String("''"))
        return QStringLiteral("''");
    if (isNumber(d))
        return d;
    if (d.compare(QLatin1String("Date()"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("(strftime('%Y-%m-%d 00:00:00','now','localtime'))");
    if (d.compare(QLatin1String("Now()"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("(strftime('%Y-%m-%d %H:%M:%S','now','localtime'))");
    throw AppError(QStringLiteral("表结构定义有误：default ") + jetDefault);
}

bool defaultNeedsRebuild(const ColumnItem& column) {
    // SQLite's ADD COLUMN refuses a parenthesised expression as a default. On SQLite, only the
    // Date() and Now() translations start with '('.
    return !column.defaultValue.isEmpty() && defaultSql(column.defaultValue).startsWith('(');
}

QString columnSql(const ColumnItem& c, bool inlineKey) {
    if (currentEngine() == Engine::Server)
        return serverColumnSql(c, inlineKey);
    QString sql = quoteIdentifier(c.name) + QLatin1Char(' ');
    bool text = false;
    if (c.type == QLatin1String("counter")) {
        // Only an inline-key Counter becomes SQLite's AUTOINCREMENT key; otherwise it is a plain
        // INTEGER.
        sql += inlineKey ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                         : QStringLiteral("INTEGER");
    } else if (c.type == QLatin1String("varchar")) {
        sql += QStringLiteral("VARCHAR(%1)").arg(c.size);
        text = true;
    } else if (c.type == QLatin1String("memo")) {
        sql += QStringLiteral("TEXT");
        text = true;
    } else if (c.type == QLatin1String("integer")) {
        sql += QStringLiteral("INTEGER");
    } else if (c.type == QLatin1String("smallint") || c.type == QLatin1String("byte")) {
        sql += QStringLiteral("SMALLINT");
    } else if (c.type == QLatin1String("datetime")) {
        sql += QStringLiteral("DATETIME");
    } else if (c.type == QLatin1String("money")) {
        sql += QStringLiteral("NUMERIC");
    }
    // The clauses come in this order: type, NOT NULL, DEFAULT, COLLATE. Example: Name VarChar(20)
    // not null default "" gives "Name" VARCHAR(20) NOT NULL DEFAULT '' COLLATE NOCASE.
    if (c.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + defaultSql(c.defaultValue);
    if (text)
        sql += QStringLiteral(" COLLATE NOCASE");
    return sql;
}

QString createTableSql(const QString& table, const QString& definition, bool temporary) {
    if (!isPlainIdentifier(table))
        throw AppError(QStringLiteral("表名有误：") + table);
    QList<ColumnItem> columns;
    QStringList key;
    for (const QString& item : splitItems(definition)) {
        // If several key items appear, the last one sets the key.
        if (isKeyItem(item)) {
            key = keyColumns(item);
            for (const QString& k : key)
                if (!isPlainIdentifier(k))
                    badItem(item);
        } else {
            columns.append(parseColumn(item));
        }
    }
    // A Counter that is the whole key becomes SQLite's own auto-numbered key.
    // So does an integer there on SQLite, by SQLite's rule (the rowid), which
    // the staging table relies on: on a server it is numbered as well.
    const bool server = currentEngine() == Engine::Server;
    QString inlineKeyColumn;
    // Example: "ID Counter, Name VarChar(20), Primary Key(ID)" makes ID INTEGER PRIMARY KEY
    // AUTOINCREMENT and adds no PRIMARY KEY clause. A key of two columns is never inlined.
    if (key.size() == 1)
        for (const ColumnItem& c : columns)
            if ((c.type == QLatin1String("counter") ||
                 (server && c.type == QLatin1String("integer"))) &&
                c.name.compare(key[0], Qt::CaseInsensitive) == 0)
                inlineKeyColumn = c.name;
    QStringList parts;
    for (const ColumnItem& c : columns)
        parts.append(columnSql(c, c.name == inlineKeyColumn && !inlineKeyColumn.isEmpty()));
    // A key that is not inlined becomes a table-level PRIMARY KEY clause after all the columns.
    if (!key.isEmpty() && inlineKeyColumn.isEmpty()) {
        QStringList quoted;
        for (const QString& k : key)
            quoted.append(quoteIdentifier(k));
        parts.append(QStringLiteral("PRIMARY KEY(") + quoted.join(QLatin1Char(',')) +
                     QLatin1Char(')'));
    }
    return (temporary ? QStringLiteral("create temp table ") : QStringLiteral("create table ")) +
           quoteIdentifier(table) + QStringLiteral(" (") + parts.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

QString addColumnSql(const QString& table, const ColumnItem& column, bool withoutDefault) {
    if (!isPlainIdentifier(table))
        throw AppError(QStringLiteral("表名有误：") + table);
    ColumnItem c = column;
    // columnSql then sees no default, and DEFAULT NULL is appended after its whole text, which on
    // a text column is after COLLATE NOCASE.
    if (withoutDefault)
        c.defaultValue.clear();
    QString sql = QStringLiteral("alter table ") + quoteIdentifier(table) +
                  QStringLiteral(" add column ") + columnSql(c);
    if (withoutDefault)
        sql += QStringLiteral(" DEFAULT NULL");
    return sql;
}

} // namespace SqlDialect
