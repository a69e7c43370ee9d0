#include "core/TdmMain.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/JetFunctions.h"
#include "core/Prompter.h"
#include "core/SchemaUpgrade.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlExec.h"
#include "core/backup/FileReplacement.h"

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

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// VACUUM INTO on a connection of its own, closed again before returning.
bool vacuumInto(const QString& source, const QString& target, QString* error) {
    const QString name = QStringLiteral("compact_%1").arg(QDateTime::currentMSecsSinceEpoch());
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(source);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            try {
                SqlExec(db, QStringLiteral("VACUUM INTO ?"), {target});
                ok = true;
            } catch (const AppError& e) {
                *error = e.text();
            }
            db.close();
        } else {
            *error = SqlErrorText(db.lastError());
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        return false;
    // The copy must be whole before it replaces the original.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(target);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok = db.open();
        if (ok) {
            try {
                QSqlQuery q = SqlExec(db, QStringLiteral("PRAGMA quick_check"));
                ok = q.next() && q.value(0).toString() == QLatin1String("ok");
            } catch (const AppError&) {
                ok = false;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool TdmMain::openConnection(const QString& fileName, QString* error) {
    closeConnection();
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
    if (!QFileInfo::exists(fileName) || heldByAnotherProcess(lockFileName(fileName)))
        return false;
    // Replacing the file under the program's own open connection would
    // corrupt what that connection sees.
    if (isOpen() && sameFile(connMain().databaseName(), fileName))
        return false;

    // The copy is made beside the real file (a link's target) so that the
    // replacement is one rename that keeps the link, the mode and the group.
    const QString realFile = ResolvedFile(fileName);
    const QString target = ScratchFileBeside(realFile);
    if (target.isEmpty())
        return false;

    QString error;
    bool ok = vacuumInto(fileName, target, &error) && ReplaceKeepingAttributes(target, realFile);
    if (!ok)
        QFile::remove(target);
    return ok;
}

namespace {

std::function<void()>& newDatabaseHook() {
    static std::function<void()> hook;
    return hook;
}

void upgradeSchema() {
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
            WriteIniStrings(sysPar, QStringLiteral("PARAM"), {QStringLiteral("LastCompactDate")},
                            {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        } catch (const AppError&) {
            // Not noting the date only means the next start compacts again.
        }
    }

    QString error;
    if (!openConnection(DbFileName, &error)) {
        if (beforeMessage)
            beforeMessage();
        Prompter::current().error(QStringLiteral("连接数据库失败，错误信息：\r") + error,
                                  QStringLiteral("错误"));
        return false;
    }
    upgradeSchema();
    return true;
}
