/*
 * Copies the program's tables between two connections. copyTables() holds a read transaction on
 * the source and a write transaction on the target, or joins one already open there. Table by
 * table, it empties the target and inserts the source's rows. intoServer(), replaceServerData()
 * and toNewFile() wrap it with SqliteConnection, the schema upgrade and an outer SqlSavepoint.
 * Order matters: customField rows are copied first so the schema steps build the user's own
 * columns before the other tables are filled. Row counts of both sides come back in a Report.
 */
#include "core/DatabaseCopy.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/JetFunctions.h"
#include "core/SchemaUpgrade.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/SqlExec.h"
#include "core/SqlSavepoint.h"
#include "core/TdmMain.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlRecord>

namespace DatabaseCopy {

namespace {

using SqlDialect::quoteIdentifier;

// Matches by prefix on the lower-cased declared type: "integer", "int4" and "numeric(10,2)" count
// as numeric, but "bigint", "decimal" and "float" do not.
bool isNumericType(const QString& declaredType) {
    const QString t = declaredType.toLower();
    return t.startsWith(QLatin1String("int")) || t.startsWith(QLatin1String("smallint")) ||
           t.startsWith(QLatin1String("numeric")) || t.startsWith(QLatin1String("double")) ||
           t.startsWith(QLatin1String("real"));
}

// "where 1=0" returns no rows, yet the record still carries the column names, which are
// lower-cased for comparison with the target's.
QStringList columnsOf(const QSqlDatabase& db, const QString& table) {
    QSqlQuery q = SqlExec(db, QStringLiteral("select * from ") + quoteIdentifier(table) +
                                  QStringLiteral(" where 1=0"));
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i).toLower();
    return names;
}

void copyTable(const QSqlDatabase& from, const QSqlDatabase& to, const QString& fromTable,
               const QString& toTable) {
    // The target's columns drive the copy. A target column the source lacks is left out of the
    // insert and takes its default; a source column the target lacks is dropped.
    const QStringList source = columnsOf(from, fromTable);
    QStringList names, quoted, marks;
    QList<bool> numeric;
    for (const SqlDialect::TableColumn& c : SqlDialect::tableColumns(to, toTable)) {
        if (!source.contains(c.name.toLower()))
            continue;
        names << c.name.toLower();
        // Lower case finds the column on both engines: a server's are, and
        // SQLite matches names without regard to case, quoted or not.
        quoted << QLatin1Char('"') + c.name.toLower() + QLatin1Char('"');
        marks << QStringLiteral("?");
        numeric << isNumericType(c.declaredType);
    }
    // The target is emptied even when no columns are shared, leaving that table with no rows.
    SqlExec(to, QStringLiteral("delete from ") + quoteIdentifier(toTable));
    if (names.isEmpty())
        return;
    const QString insert = QStringLiteral("insert into ") + quoteIdentifier(toTable) +
                           QStringLiteral(" (") + quoted.join(u',') + QStringLiteral(") values (") +
                           marks.join(u',') + u')';
    // The select uses the same column list as the insert, so value(i) lines up with names[i] and
    // numeric[i].
    QSqlQuery rows = SqlExec(from, QStringLiteral("select ") + quoted.join(u',') +
                                       QStringLiteral(" from ") + quoteIdentifier(fromTable));
    while (rows.next()) {
        QVariantList values;
        for (int i = 0; i < names.size(); ++i) {
            QVariant v = rows.value(i);
            // SQLite keeps whatever it is given; a server's number column
            // takes no text, and an empty one is no number at all.
            if (numeric[i] && v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
                v = QVariant();
            values << v;
        }
        // One insert runs per source row, each with its own bound values.
        SqlExec(to, insert, values);
    }
}

// Makes a server's auto-numbered keys go on after the greatest one copied.
void continueNumbering(const QSqlDatabase& to, const QString& table) {
    // Finds the table's identity columns in the current schema. lower(?) matches the lower-case
    // names the server keeps.
    QSqlQuery identity =
        SqlExec(to,
                QStringLiteral("select a.attname from pg_attribute a join pg_class c on c.oid = "
                               "a.attrelid where c.relname = lower(?) and c.relnamespace = "
                               "cast(current_schema() as regnamespace) and a.attidentity <> ''"),
                {table});
    QStringList columns;
    while (identity.next())
        columns << identity.value(0).toString();
    // setval with false makes the next number exactly max+1, and 1 for an empty table: if the
    // greatest copied id is 41, the next row gets 42.
    for (const QString& column : columns)
        SqlExec(to,
                QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(") +
                    quoteIdentifier(column) + QStringLiteral("), 0) + 1, false) from ") +
                    quoteIdentifier(table),
                {table.toLower(), column});
}

void beginRead(const QSqlDatabase& db) {
    // On a server, repeatable read gives every select and count in the copy the same snapshot; on
    // SQLite a plain begin keeps the reads inside one transaction.
    SqlExec(db, SqlDialect::isServer(db)
                    ? QStringLiteral("begin isolation level repeatable read read only")
                    : QStringLiteral("begin"));
}

qint64 countOf(const QSqlDatabase& db, const QString& table) {
    QSqlQuery q = SqlExec(db, QStringLiteral("select count(*) from ") + quoteIdentifier(table));
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Returns the target's own spelling of the table, or empty when it has none, so tables present on
// only one side are not copied.
QString match(const QStringList& names, const QString& name) {
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

} // namespace

void createTables(const QSqlDatabase& to) {
    const SqlDialect::EngineOverride engine(SqlDialect::engineOf(to));
    for (const QString& line : std::as_const(SchemaDefs)) {
        // Each SchemaDefs line is "name=definition", split at its first '='.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq);
        // The waybill being edited is each connection's own, never stored.
        if (name.compare(QLatin1String("expressList_Edit"), Qt::CaseInsensitive) == 0)
            continue;
        SqlExec(to, SqlDialect::createTableSql(name, line.mid(eq + 1).trimmed()));
    }
}

Report copyTables(const QSqlDatabase& from, const QSqlDatabase& to, const QString& only) {
    const SqlDialect::EngineOverride engine(SqlDialect::engineOf(to));
    const QStringList targets = SqlDialect::storedTableNames(to);
    QList<QPair<QString, QString>> tables;
    // Pairs each source table with its target name, keeping only the one named by `only` when that
    // is set.
    for (const QString& t : SqlDialect::storedTableNames(from)) {
        const QString target = match(targets, t);
        if (!target.isEmpty() && (only.isEmpty() || only.compare(t, Qt::CaseInsensitive) == 0))
            tables.append({t, target});
    }
    beginRead(from);
    // The source transaction only read, so it is always rolled back when the function ends,
    // whether it returns or throws.
    const auto endRead = qScopeGuard([&] { QSqlQuery(from).exec(QStringLiteral("ROLLBACK")); });
    // Inside the caller's transaction the caller commits.
    const bool ownTransaction = !SqlDialect::inTransaction(to);
    if (ownTransaction)
        SqlDialect::beginWrite(to);
    // If anything throws before the commit, a transaction this function opened is rolled back; the
    // guard is dismissed once the commit has run.
    auto undo = qScopeGuard([&] {
        if (ownTransaction)
            QSqlQuery(to).exec(QStringLiteral("ROLLBACK"));
    });
    Report report;
    for (const auto& [source, target] : std::as_const(tables)) {
        copyTable(from, to, source, target);
        // Both counted inside their transactions: the picture that was copied.
        // Named as the program writes them: a server folds them to lower case.
        const QString label = SqlDialect::isServer(from) ? target : source;
        report.source.append({label, countOf(from, source)});
        report.target.append({label, countOf(to, target)});
    }
    // Numbering is reset only on a server, and only after every table has its rows.
    if (SqlDialect::isServer(to))
        for (const auto& pair : std::as_const(tables))
            continueNumbering(to, pair.second);
    if (ownTransaction)
        SqlExec(to, QStringLiteral("COMMIT"));
    undo.dismiss();
    return report;
}

Counts rowCounts(const QSqlDatabase& db) {
    const SqlDialect::EngineOverride engine(SqlDialect::engineOf(db));
    Counts counts;
    for (const QString& t : SqlDialect::storedTableNames(db)) {
        QSqlQuery q = SqlExec(db, QStringLiteral("select count(*) from ") + quoteIdentifier(t));
        counts.append({t, q.next() ? q.value(0).toLongLong() : 0});
    }
    return counts;
}

} // namespace DatabaseCopy

namespace DatabaseCopy {

namespace {

// A connection of its own to an SQLite file, closed and removed when the
// guard ends.
class SqliteConnection {
public:
    // A counter makes each connection name unique (dbcopy_1, dbcopy_2, ...), so a source and a
    // target file can be open together.
    SqliteConnection(const QString& file, bool readOnly)
        : m_name(QStringLiteral("dbcopy_%1").arg(++s_made)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw AppError(QStringLiteral("无法打开数据库文件：") + file);
    }
    ~SqliteConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Passing false fetches the connection without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    static inline int s_made = 0;
    QString m_name;
};

// Creates the server functions under a savepoint of their own, then builds and applies the table
// definitions and runs the fix-ups, in that order.
void upgradeServer() {
    {
        SqlSavepoint functions;
        CreateServerJetFunctions(connMain());
        functions.commit();
    }
    SchemaUpgrade::BuildDefinitions();
    SchemaUpgrade::ApplyDefinitions();
    SchemaUpgrade::FixUps();
}

} // namespace

bool Report::countsAgree() const {
    // True only when both lists hold the same tables, in the same order, with the same counts.
    return source == target;
}

Report intoServer(const QString& sqliteFile) {
    // Checks run in order before anything is written: the file exists, connMain is a server, the
    // server has no tables, and the file has an expressList table.
    if (!QFileInfo::exists(sqliteFile))
        throw AppError(QStringLiteral("找不到数据库文件：") + sqliteFile);
    const QSqlDatabase server = connMain();
    if (!SqlDialect::isServer(server))
        throw AppError(
            QStringLiteral("config/Database.ini 没有指定数据库服务器（Driver=QPSQL）。"));
    if (!SqlDialect::storedTableNames(server).isEmpty())
        throw AppError(QStringLiteral("服务器上的数据库“%1”不是空的，只能复制到新建的空数据库中。")
                           .arg(server.databaseName()));
    const SqliteConnection source(sqliteFile, true);
    if (!SqlDialect::storedTableNames(source.db())
             .contains(QStringLiteral("expressList"), Qt::CaseInsensitive))
        throw AppError(QStringLiteral("“%1”不是本软件的数据库文件。").arg(sqliteFile));
    SqlSavepoint all;
    // The user's own columns come from the copied customField rows, so those
    // go first; the server changes its tables inside the transaction too.
    CreateServerJetFunctions(server);
    SchemaUpgrade::BuildDefinitions();
    // customField is created on its own from its definition and filled first. The definitions
    // built after it can then include the user's columns, and the full copy below replaces those
    // rows again.
    SqlExec(server,
            SqlDialect::createTableSql(QStringLiteral("customField"),
                                       SchemaUpgrade::Definition(QStringLiteral("customField"))));
    copyTables(source.db(), server, QStringLiteral("customField"));
    upgradeServer();
    const Report report = copyTables(source.db(), server);
    all.commit();
    return report;
}

Report replaceServerData(const QString& sqliteFile) {
    const QSqlDatabase server = connMain();
    // Unlike intoServer, nothing checks the server first: every shared table has its rows
    // replaced.
    const SqliteConnection source(sqliteFile, true);
    SqlSavepoint all;
    copyTables(source.db(), server, QStringLiteral("customField"));
    // The user's columns and tables as the restored customField defines
    // them; the staging table this connection has stays.
    SchemaUpgrade::BuildDefinitions();
    SchemaUpgrade::ApplyTableChanges();
    const Report report = copyTables(source.db(), server);
    all.commit();
    return report;
}

Report toNewFile(const QString& sqliteFile) {
    // An existing file is refused, so the removal guard below can only delete a file this call
    // created.
    if (QFileInfo::exists(sqliteFile))
        throw AppError(QStringLiteral("文件已存在，请换一个文件名：") + sqliteFile);
    // Declared before the connection, so on a throw the connection is closed and removed first,
    // and then the half-written file is deleted.
    auto removeFile = qScopeGuard([&] { QFile::remove(sqliteFile); });
    Report report;
    {
        const SqliteConnection target(sqliteFile, false);
        createTables(target.db());
        report = copyTables(connMain(), target.db());
    }
    removeFile.dismiss();
    return report;
}

} // namespace DatabaseCopy
