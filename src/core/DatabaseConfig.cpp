/*
 * Reads the DATABASE section of an ini file into a DatabaseConfig, stripping trailing comments
 * from each value. Empty keys keep the struct's defaults, and a driver or port that cannot be used
 * throws AppError; serverConfigured() turns that error into false.
 */
#include "core/DatabaseConfig.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/Settings.h"

#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("DATABASE");

// A value with what follows a " ;" dropped: shops copy the example lines
// with their comments.
QString valueOf(const QString& file, const char* key, const QString& fallback = {}) {
    // Matches whitespace followed by ';' up to the end: "localhost ; main server" gives
    // "localhost", while "a;b", with no space before the ';', is kept whole.
    static const QRegularExpression comment(QStringLiteral("\\s;.*$"));
    QString v = ReadIniString(file, kSection, QString::fromLatin1(key), fallback);
    return v.remove(comment).trimmed();
}

} // namespace

bool DatabaseConfig::isServer() const {
    return driver == QLatin1String("QPSQL");
}

QString DatabaseConfig::fileName() {
    return ConfigDir + QStringLiteral("Database.ini");
}

DatabaseConfig DatabaseConfig::read(const QString& iniFile) {
    const QString file = iniFile.isEmpty() ? fileName() : iniFile;
    DatabaseConfig c;
    // Upper-cased, so "qpsql" is accepted as QPSQL.
    const QString driver = valueOf(file, "Driver").toUpper();
    if (!driver.isEmpty() && driver != QLatin1String("QSQLITE") && driver != QLatin1String("QPSQL"))
        throw AppError(QStringLiteral("数据库设置有误（%1）：Driver=%2，只能是 QSQLITE 或 QPSQL。")
                           .arg(file, driver));
    if (!driver.isEmpty())
        c.driver = driver;
    c.host = valueOf(file, "Host");
    const QString port = valueOf(file, "Port");
    // An empty port keeps 5432; "abc", "0" and "70000" all throw.
    if (!port.isEmpty()) {
        bool ok = false;
        c.port = port.toInt(&ok);
        if (!ok || c.port <= 0 || c.port > 65535)
            throw AppError(
                QStringLiteral("数据库设置有误（%1）：Port=%2 不是有效的端口号。").arg(file, port));
    }
    c.name = valueOf(file, "Name");
    c.user = valueOf(file, "User");
    c.sslMode = valueOf(file, "SslMode");
    return c;
}

bool DatabaseConfig::serverConfigured() {
    try {
        return read().isServer();
    } catch (const AppError&) {
        return false;
    }
}
