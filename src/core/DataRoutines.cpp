#include "core/DataRoutines.h"

#include "core/AppError.h"
#include "core/SqlDialect.h"
#include "core/TdmMain.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace {

[[noreturn]] void throwQueryError(const QSqlQuery& q)
{
    QString text = q.lastError().databaseText();
    if (text.isEmpty())
        text = q.lastError().text();
    throw AppError(text);
}

QSqlDatabase openConnMain()
{
    QSqlDatabase db = connMain();
    if (!db.isOpen())
        throw AppError(QStringLiteral("数据库未连接"));
    return db;
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

// Qt's driver waits this long for a busy database unless told otherwise.
constexpr int kDefaultBusyMs = 5000;

} // namespace

void ExecSQL(const QString& sql)
{
    QSqlQuery q(openConnMain());
    if (!q.exec(SqlDialect::translate(sql)))
        throwQueryError(q);
}

void ExecSQLParams(const QString& sql, const QVariantList& values, int timeoutSeconds)
{
    QSqlDatabase db = openConnMain();
    sqlite3* handle = timeoutSeconds > 0 ? sqliteHandle(db) : nullptr;
    if (handle)
        sqlite3_busy_timeout(handle, timeoutSeconds * 1000);
    QSqlQuery q(db);
    bool ok = q.prepare(SqlDialect::translate(sql));
    if (ok) {
        SqlDialect::bindAll(q, values);
        ok = q.exec();
    }
    if (handle)
        sqlite3_busy_timeout(handle, kDefaultBusyMs);
    if (!ok)
        throwQueryError(q);
}

QSqlQuery OpenQuery(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(openConnMain());
    q.setForwardOnly(true);
    if (!q.prepare(SqlDialect::translate(sql)))
        throwQueryError(q);
    SqlDialect::bindAll(q, values);
    if (!q.exec())
        throwQueryError(q);
    return q;
}
