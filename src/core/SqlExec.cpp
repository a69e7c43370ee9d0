#include "core/SqlExec.h"

#include "core/AppError.h"
#include "core/SqlDialect.h"
#include "core/TdmMain.h"

#include <QSqlError>

QString SqlErrorText(const QSqlError& error) {
    const QString engine = error.databaseText().trimmed();
    return engine.isEmpty() ? error.text().trimmed() : engine;
}

QSqlQuery SqlExec(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(SqlDialect::statementText(sql)))
        throw AppError(SqlErrorText(q.lastError()));
    SqlDialect::bindAll(q, values);
    if (!q.exec())
        throw AppError(SqlErrorText(q.lastError()));
    return q;
}

QSqlQuery SqlExec(const QString& sql, const QVariantList& values) {
    const QSqlDatabase db = connMain();
    if (!db.isOpen())
        throw AppError(QStringLiteral("数据库未连接"));
    return SqlExec(db, sql, values);
}

QSqlQuery SqlExec(const QString& sql, const QVariantList& values, const SqlCondition& condition) {
    if (condition.isBlank())
        return SqlExec(sql, values);
    return SqlExec(sql + QLatin1Char('\n') + condition.text(), values + condition.values());
}
