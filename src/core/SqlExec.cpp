/*
 * Runs every statement and turns a refusal into the message the user sees. The SqlExec overloads
 * all end in the one that takes a connection. The condition overload adds its text and values, and
 * the connMain overload checks that the connection is open. The connection overload prepares the
 * statement, binds its values and runs it, throwing AppError with SqlErrorText on any failure.
 * SqlErrorText tells the two engines apart by the native code: five characters are a server
 * SQLSTATE, and anything else is read as a SQLite result code.
 */
#include "core/SqlExec.h"

#include "core/AppError.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/TdmMain.h"

#include <QSqlError>
#include <sqlite3.h>

QString SqlErrorText(int engineCode, const QString& engineText) {
    // Extended codes carry their primary code in the low byte.
    switch (engineCode & 0xff) {
    // For example, an extended code of 517 masks to 5, SQLITE_BUSY, so it gets the same message as
    // a plain busy result.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return QStringLiteral("数据库正被另一个程序使用（另一个窗口、导入、打印或备份），"
                              "请稍候再试；若一直如此，请先关闭其他使用该数据库的程序。");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("数据库文件是只读的，无法写入。请检查程序文件夹和数据库文件的"
                              "写入权限，或换用有权限的帐户运行本软件。");
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足，无法写入数据库。请清理磁盘空间后再试。");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错（磁盘故障，或文件被其他程序移走、替换）。"
                              "请关闭其他使用该数据库的程序，检查磁盘后再试。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏，或不是本软件的数据库文件。"
                              "请用“数据恢复”从备份文件恢复数据。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件或在其文件夹中写入。请检查文件是否存在，"
                              "以及程序文件夹的写入权限。");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足，请关闭其他程序后再试。");
    // Any other code, SQLITE_ERROR among them, is treated as a refused statement, and the engine's
    // own words are returned trimmed.
    default:
        return engineText.trimmed();
    }
}

namespace {

// A server's refusal by its SQLSTATE class: what lies around the statement
// is said in Chinese, a refused statement keeps the server's words.
QString serverErrorText(const QString& state, const QString& engineText) {
    // The exact codes are tested before the classes, so 57014 is reported as a busy database
    // instead of falling into class 57 as a lost connection.
    const QString cls = state.left(2);
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
        state == QLatin1String("57014"))
        return QStringLiteral("数据库正被另一台电脑或另一个程序使用（保存、导入或备份），"
                              "请稍候再试。");
    if (cls == QLatin1String("08") || cls == QLatin1String("57"))
        return QStringLiteral("与数据库服务器的连接已断开，请检查网络和服务器后重新启动本软件。");
    if (cls == QLatin1String("53"))
        return QStringLiteral("数据库服务器的磁盘空间或内存不足，请联系管理服务器的人员。");
    if (state == QLatin1String("42501"))
        return QStringLiteral("数据库用户没有这项操作的权限，请联系管理服务器的人员。");
    return engineText.trimmed();
}

} // namespace

QString SqlErrorText(const QSqlError& error) {
    // The engine's text is preferred; when it is empty, the driver's text is used in both branches
    // below.
    const QString engine = error.databaseText().trimmed();
    // SQLSTATE codes have five characters; SQLite's result codes at most four digits.
    if (error.nativeErrorCode().size() == 5)
        return serverErrorText(error.nativeErrorCode(),
                               engine.isEmpty() ? error.text().trimmed() : engine);
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    // A code that is not a number, an empty one for example, becomes SQLITE_ERROR, which reaches
    // the default branch and returns the text as it is.
    return SqlErrorText(numeric ? code : SQLITE_ERROR,
                        engine.isEmpty() ? error.text().trimmed() : engine);
}

QSqlQuery SqlExec(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    // Callers read the result once from the start, so the query is made forward-only before it
    // runs.
    q.setForwardOnly(true);
    // A server prepares only queries (not table changes, not BEGIN or
    // COMMIT): a statement without values goes as it is.
    if (values.isEmpty() && SqlDialect::isServer(db)) {
        if (!q.exec(SqlDialect::statementText(sql)))
            throw AppError(SqlErrorText(q.lastError()));
        return q;
    }
    // On SQLite every statement is prepared, and on a server those with values are, so values
    // always go through bindAll and are never spliced into the text.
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
    // The values are joined in the same order as the text: `values` for the statement's own
    // placeholders, then the condition's values for the line added after it.
    return SqlExec(sql + QLatin1Char('\n') + condition.text(), values + condition.values());
}
