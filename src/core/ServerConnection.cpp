/*
 * Opens a QPSQL connection from a DatabaseConfig and, when the server refuses, turns libpq's
 * message into the user's message. refusalOf sorts the libpq text by the phrases it contains.
 * refusalText builds a heading for that category and appends the libpq text with the password
 * masked, and open uses both on failure. After a successful open, open sets two session settings
 * with set_config: the lock wait from SqlDialect::BusyWaitMs and the workstation's time zone, with
 * a numeric offset as the fallback.
 */
#include "core/ServerConnection.h"

#include "core/AppError.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/SqlExec.h"

#include <QSqlError>
#include <QTimeZone>

namespace ServerConnection {

Refusal refusalOf(const QString& t) {
    const auto has = [&](const char* s) {
        return t.contains(QLatin1String(s), Qt::CaseInsensitive);
    };
    // Matching ignores case and runs in this order, so a text that also says "could not connect"
    // is still sorted as a password refusal, not a host one.
    if (has("password authentication failed") || has("no password supplied") ||
        has("password is required"))
        return Refusal::Password;
    // The database and role messages both say "does not exist"; the quoted word before it tells
    // them apart.
    if (has("database \"") && has("does not exist"))
        return Refusal::Database;
    if ((has("role \"") && has("does not exist")) || has("no pg_hba.conf entry") ||
        has("permission denied for database"))
        return Refusal::User;
    if (has("could not translate host name") || has("connection refused") ||
        has("no such file or directory") || has("timeout expired") || has("no route to host") ||
        has("could not connect") || has("network is unreachable"))
        return Refusal::Host;
    // Blank text means nothing was reported (None); any other unrecognised text is Other.
    return t.trimmed().isEmpty() ? Refusal::None : Refusal::Other;
}

QString refusalText(const DatabaseConfig& c, const QString& libpqText, const QString& password) {
    QString head;
    switch (refusalOf(libpqText)) {
    case Refusal::Host:
        head =
            QStringLiteral("无法连接数据库服务器“%1”（端口 %2）：服务器地址不对，或服务器未启动、"
                           "不接受连接。")
                .arg(c.host.isEmpty() ? QStringLiteral("localhost") : c.host)
                .arg(c.port);
        break;
    case Refusal::Database:
        head = QStringLiteral("数据库服务器上没有数据库“%1”，请检查数据库名称。").arg(c.name);
        break;
    case Refusal::User:
        head = QStringLiteral("数据库服务器拒绝了用户“%1”：没有这个用户，或不允许它从本机连接。")
                   .arg(c.user);
        break;
    case Refusal::Password:
        head = QStringLiteral("数据库服务器拒绝了用户“%1”的密码：密码不对或没有提供密码。")
                   .arg(c.user);
        break;
    case Refusal::None:
    case Refusal::Other:
        head = QStringLiteral("无法连接数据库服务器“%1”。").arg(c.host);
        break;
    }
    QString detail = libpqText.trimmed();
    // The password is masked in libpq's text before that text is appended: a message that echoes
    // the password shows "******" in its place.
    if (!password.isEmpty())
        detail.replace(password, QStringLiteral("******"));
    return detail.isEmpty() ? head : head + QStringLiteral("\r（") + detail + QStringLiteral("）");
}

namespace {

QString connectOptions(const DatabaseConfig& c) {
    // libpq waits at most ten seconds for the server; sslmode is added only when configured,
    // giving for example "connect_timeout=10;sslmode=require".
    QStringList options{QStringLiteral("connect_timeout=10")};
    if (!c.sslMode.isEmpty())
        options << QStringLiteral("sslmode=") + c.sslMode;
    return options.join(QLatin1Char(';'));
}

} // namespace

bool open(QSqlDatabase& db, const DatabaseConfig& c, const QString& password, QString* error,
          Refusal* refusal) {
    db.setHostName(c.host);
    db.setPort(c.port);
    db.setDatabaseName(c.name);
    db.setUserName(c.user);
    db.setPassword(password);
    db.setConnectOptions(connectOptions(c));
    if (!db.open()) {
        if (error)
            *error = refusalText(c, db.lastError().databaseText(), password);
        if (refusal)
            *refusal = refusalOf(db.lastError().databaseText());
        return false;
    }
    // Another desk's save holds the write lock for milliseconds: wait for it
    // as long as for another program's on a single PC, then say so.
    SqlExec(db, QStringLiteral("select set_config('lock_timeout', ?, false)"),
            {QString::number(SqlDialect::BusyWaitMs)});
    // Dates the server makes (the current day as a default) are the
    // workstation's, as they were in the SQLite file beside it.
    try {
        SqlExec(db, QStringLiteral("select set_config('TimeZone', ?, false)"),
                {QString::fromUtf8(QTimeZone::systemTimeZoneId())});
    } catch (const AppError&) {
        // A zone name the server does not know: its offset now, in the
        // POSIX form, which counts east of Greenwich as negative.
        const int offset = QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTime());
        // Example: an offset of +19800 seconds (five and a half hours east) becomes "UTC-5:30"; an
        // offset of zero becomes "UTC+0:00".
        SqlExec(db, QStringLiteral("select set_config('TimeZone', ?, false)"),
                {QStringLiteral("UTC%1%2:%3")
                     .arg(offset > 0 ? u'-' : u'+')
                     .arg(qAbs(offset) / 3600)
                     .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'))});
    }
    return true;
}

} // namespace ServerConnection
