#include "core/TdmMain.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/DatabaseConfig.h"
#include "core/JetFunctions.h"
#include "core/Prompter.h"
#include "core/SchemaUpgrade.h"
#include "core/ServerConnection.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/SqlExec.h"
#include "core/SqlSavepoint.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <signal.h>
#endif

namespace {

const QString kConnectionName = QStringLiteral("connMain");

bool processAlive(qint64 pid) {
#ifdef Q_OS_UNIX
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true; // cannot tell: assume the holder is alive
#endif
}

// True when another live process holds the lock file of the database.
bool heldByAnotherProcess(const QString& lockName) {
    if (!QFileInfo::exists(lockName))
        return false;
    QLockFile lock(lockName);
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app))
        return true; // unreadable: perhaps being written right now
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true; // held from another machine, whose processes we cannot see
    if (pid == QCoreApplication::applicationPid())
        return false;
    return processAlive(pid);
}

// How long the weekly compaction waits for other programs to finish what
// they are doing with the database before it leaves the database for the
// next start.
constexpr int CompactWaitMs = 1000;

} // namespace

namespace {

// A program killed in the middle of a write can leave a journal whose header
// never reached the disk: SQLite does not count it as hot and leaves it
// beside the database until the next write, which a start that finds the
// schema current never makes. Writing the file's own version number back
// makes SQLite take the journal over and remove it.
void dropStaleJournal(const QSqlDatabase& db, const QString& fileName) {
    if (!QFileInfo::exists(fileName + QStringLiteral("-journal")))
        return;
    try {
        SqlDialect::setFileVersion(db, SqlDialect::fileVersion(db));
    } catch (const AppError&) {
        // A read-only folder or a busy database: harmless, tried next time.
    }
}

} // namespace

namespace {

// Whether the last connection to a server failed for want of the right
// password, which start-up then asks for.
bool g_passwordRefused = false;

bool openServerConnection(const DatabaseConfig& config, QString* error) {
    g_passwordRefused = false;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kConnectionName);
        if (!db.isValid()) {
            if (error)
                *error = QStringLiteral("本机没有安装 PostgreSQL 数据库驱动（libqt6sql6-psql）。");
        } else {
            ServerConnection::Refusal refusal = ServerConnection::Refusal::None;
            ok = ServerConnection::open(db, config, DbPassword, error, &refusal);
            g_passwordRefused = refusal == ServerConnection::Refusal::Password;
        }
        if (!ok)
            db.close();
    }
    if (!ok)
        QSqlDatabase::removeDatabase(kConnectionName);
    return ok;
}

} // namespace

// With config/Database.ini naming a server, connMain is opened there (with
// DbPassword when it is not empty) and `fileName` is not used.
bool TdmMain::openConnection(const QString& fileName, QString* error) {
    closeConnection();
    DatabaseConfig config;
    try {
        config = DatabaseConfig::read();
    } catch (const AppError& e) {
        if (error)
            *error = e.text();
        return false;
    }
    if (config.isServer())
        return openServerConnection(config, error);
    bool ok = false;
    QString message;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        db.setDatabaseName(fileName);
        // Another program's save holds the database for milliseconds: wait
        // for it rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqlDialect::BusyWaitMs));
        ok = db.open();
        if (!ok) {
            message = SqlErrorText(db.lastError());
        } else if (!RegisterJetFunctions(db)) {
            ok = false;
            message = QStringLiteral("无法在数据库连接上登记SQL函数：") + fileName;
        } else {
            // SQLite opens lazily: read the schema now so that a file that is
            // no database fails here, where the user is told.
            try {
                SqlExec(db, QStringLiteral("select count(*) from sqlite_master"));
                dropStaleJournal(db, fileName);
            } catch (const AppError& e) {
                ok = false;
                message = e.text();
            }
        }
        if (!ok)
            db.close();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(kConnectionName);
        if (error)
            *error = message;
    }
    return ok;
}

void TdmMain::closeConnection() {
    if (!QSqlDatabase::contains(kConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnectionName);
}

bool TdmMain::isOpen() {
    return QSqlDatabase::contains(kConnectionName) &&
           QSqlDatabase::database(kConnectionName, false).isOpen();
}

QSqlDatabase TdmMain::connMain() {
    return QSqlDatabase::database(kConnectionName, false);
}

QSqlDatabase connMain() {
    return TdmMain::connMain();
}

QString TdmMain::lockFileName(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return fileName + QStringLiteral(".ldb");
    return fileName.left(fileName.size() - suffix.size() - 1) + QStringLiteral(".ldb");
}

bool TdmMain::CompactDatabase(const QString& fileName, const QString& password) {
    // SQLite files here carry no password; the argument stays for callers.
    Q_UNUSED(password);
    // A server keeps its own tables tidy (autovacuum).
    if (DatabaseConfig::serverConfigured())
        return false;
    if (!QFileInfo::exists(fileName) || heldByAnotherProcess(lockFileName(fileName)))
        return false;
    // Compacted in place: VACUUM takes the database's exclusive lock before
    // it changes anything, so a program reading or writing it meanwhile (the
    // command line, a backup) is waited for briefly and otherwise left alone,
    // and one that merely has it open sees the compacted file as it would any
    // committed change, where a file put in its place would be lost to it.
    const QString name = QStringLiteral("compact_%1").arg(QDateTime::currentMSecsSinceEpoch());
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(CompactWaitMs));
        if (db.open()) {
            try {
                SqlExec(db, QStringLiteral("VACUUM"));
                ok = true;
            } catch (const AppError&) {
                // Busy or unreadable: the next start tries again.
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

namespace {

std::function<void()>& newDatabaseHook() {
    static std::function<void()> hook;
    return hook;
}

void upgradeSchema() {
    if (SqlDialect::isServer(connMain())) {
        SqlSavepoint transaction;
        CreateServerJetFunctions(connMain());
        transaction.commit();
    }
    const bool isNew = !TableExists(QStringLiteral("fmtType"));
    SchemaUpgrade::BuildDefinitions();
    SchemaUpgrade::ApplyDefinitions();
    SchemaUpgrade::FixUps();
    if (isNew && newDatabaseHook())
        newDatabaseHook()();
}

} // namespace

void TdmMain::setNewDatabaseHook(std::function<void()> hook) {
    newDatabaseHook() = std::move(hook);
}

void TdmMain::PrepareDatabase() {
    QString error;
    if (!openConnection(DbFileName, &error))
        throw AppError(QStringLiteral("连接数据库失败，错误信息：\r") + error);
    upgradeSchema();
}

bool TdmMain::DataModuleCreate(const std::function<void()>& beforeMessage) {
    const QString sysPar = AppDir + QStringLiteral("SysPar.ini");
    const QString last =
        ReadIniString(sysPar, QStringLiteral("PARAM"), QStringLiteral("LastCompactDate"));
    const QDateTime lastDate = StrToDateTimeDef(last);
    constexpr qint64 weekSeconds = 7 * 24 * 3600;
    const bool recent = !last.trimmed().isEmpty() && lastDate.isValid() &&
                        lastDate.secsTo(QDateTime::currentDateTime()) < weekSeconds;
    if (!recent && CompactDatabase(DbFileName, DbPassword)) {
        try {
            WriteIniStrings(
                sysPar, QStringLiteral("PARAM"), {QStringLiteral("LastCompactDate")},
                {QDate::currentDate().toString(QLatin1String(SqlDialect::StoredDateFormat))});
        } catch (const AppError&) {
            // Not noting the date only means the next start compacts again.
        }
    }

    QString error;
    bool opened = openConnection(DbFileName, &error);
    // The password of a server's user is asked for here and kept in memory
    // only, when libpq's password file has none for it.
    while (!opened && g_passwordRefused) {
        QString password;
        if (!Prompter::current().getText(
                QStringLiteral("连接数据库"),
                QStringLiteral("请输入数据库用户“%1”的密码：").arg(DatabaseConfig::read().user),
                password))
            break;
        DbPassword = password;
        opened = openConnection(DbFileName, &error);
    }
    if (!opened) {
        if (beforeMessage)
            beforeMessage();
        Prompter::current().error(QStringLiteral("连接数据库失败，错误信息：\r") + error,
                                  QStringLiteral("错误"));
        return false;
    }
    upgradeSchema();
    return true;
}
