#include "core/backup/DatabaseBackup.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QStringDecoder>
#include <filesystem>
#include <sqlite3.h>

namespace {

const QString ReadmeName = QStringLiteral("readme.txt");
const QString RestoreFailed = QStringLiteral("无法完成数据恢复，请稍候再试！");

sqlite3* connectionHandle() {
    if (!TdmMain::isOpen())
        return nullptr;
    const QVariant v = connMain().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

bool isSqliteFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Files SQLite keeps beside a database; a stale one would be replayed into
// the restored file.
void removeSideFiles(const QString& db) {
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(db + QLatin1String(suffix));
}

} // namespace

QString DatabaseBackup::defaultNote(const QDateTime& now) {
    return QStringLiteral("备份时间：") + now.toString(QStringLiteral("yyyy年MM月dd日hh时mm分")) +
           QStringLiteral("\n说    明：常规备份");
}

QString DatabaseBackup::proposedArchiveName(const QDateTime& now) {
    return QStringLiteral("Tovenmark数据备份_") + now.toString(QStringLiteral("yyyyMMddmmss"));
}

QString DatabaseBackup::withArchiveSuffix(const QString& fileName) {
    if (QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        return fileName;
    return fileName + QStringLiteral(".tvb");
}

void DatabaseBackup::snapshotDatabase(const QString& target) {
    QFile::remove(target);
    sqlite3* source = connectionHandle();
    sqlite3* own = nullptr;
    if (!source) {
        if (sqlite3_open_v2(QFile::encodeName(DbFileName).constData(), &own, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(own));
            sqlite3_close(own);
            throw AppError(why);
        }
        source = own;
    }
    sqlite3* dest = nullptr;
    int rc = sqlite3_open(QFile::encodeName(target).constData(), &dest);
    QString why;
    if (rc == SQLITE_OK) {
        if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main")) {
            rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        } else {
            rc = sqlite3_errcode(dest);
        }
    }
    if (rc != SQLITE_OK)
        why = QString::fromUtf8(sqlite3_errmsg(dest ? dest : source));
    sqlite3_close(dest);
    if (own)
        sqlite3_close(own);
    if (rc != SQLITE_OK) {
        QFile::remove(target);
        throw AppError(why);
    }
}

bool DatabaseBackup::backup(const QString& archiveName, const QString& note,
                            TBackupFile& component) {
    const QString readme = TmpDir + ReadmeName;
    const QString staging = MakeUniqueTempDir(TmpDir);
    struct Cleanup {
        QString readme, staging;
        ~Cleanup() {
            QFile::remove(readme);
            if (QFileInfo::exists(staging))
                DeleteDirTree(staging);
        }
    } cleanup{readme, staging};

    {
        QFile f(readme);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppError(QStringLiteral("无法写入备份说明文件：") + readme);
        f.write((note + QStringLiteral("\r\n")).toUtf8());
    }
    const QString copy = staging + QFileInfo(DbFileName).fileName();
    snapshotDatabase(copy);
    // The copy carries the database's own time and name, as if archived in place.
    {
        QFile c(copy);
        if (c.open(QIODevice::ReadWrite))
            c.setFileTime(QFileInfo(DbFileName).lastModified(), QFileDevice::FileModificationTime);
    }
    return component.backup(
        QList<TBackupFile::Entry>{{copy, QFileInfo(DbFileName).absoluteFilePath()},
                                  {readme, QFileInfo(readme).absoluteFilePath()}},
        archiveName);
}

QString DatabaseBackup::extract(const QString& archiveName, TBackupFile& component) {
    const QString folder = MakeUniqueTempDir(TmpDir);
    if (component.restore(archiveName, folder))
        return folder;
    DeleteDirTree(folder);
    return {};
}

QString DatabaseBackup::databaseIn(const QString& folder) {
    const QString wanted = QFileInfo(DbFileName).fileName();
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (fi.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return fi.absoluteFilePath();
    }
    return {};
}

QString DatabaseBackup::readNote(const QString& folder) {
    QString path;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (fi.fileName().compare(ReadmeName, Qt::CaseInsensitive) == 0)
            path = fi.absoluteFilePath();
    }
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Readmes of older archives are ANSI (GBK) text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QStringDecoder("GB18030").decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

QString DatabaseBackup::replaceDatabase(const QString& restoredFile, const QDateTime& now) {
    if (!isSqliteFile(restoredFile))
        throw AppError(RestoreFailed);
    const bool wasOpen = TdmMain::isOpen();
    TdmMain::closeConnection();
    auto failed = [&]() {
        if (wasOpen)
            TdmMain::openConnection(DbFileName);
        return AppError(RestoreFailed);
    };

    const QString stem =
        DbFileName + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMddmmss"));
    QString bak = stem + QStringLiteral(".bak");
    for (int n = 1; QFileInfo::exists(bak); ++n)
        bak = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".bak");
    // Without a copy of the old database the restore would be the only copy
    // of anything: refuse rather than risk it.
    if (QFileInfo::exists(DbFileName) && !QFile::copy(DbFileName, bak))
        throw failed();

    const QString incoming = DbFileName + QStringLiteral(".restoring");
    QFile::remove(incoming);
    if (!QFile::copy(restoredFile, incoming)) {
        QFile::remove(incoming);
        throw failed();
    }
    std::error_code ec;
    removeSideFiles(DbFileName);
    std::filesystem::rename(QFile::encodeName(incoming).toStdString(),
                            QFile::encodeName(DbFileName).toStdString(), ec);
    if (ec) {
        QFile::remove(incoming);
        throw failed();
    }
    return bak;
}
