#include "core/backup/DatabaseBackup.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/SchemaUpgrade.h"
#include "core/SqlDialect.h"
#include "core/SqlExec.h"
#include "core/TdmMain.h"
#include "core/backup/FileReplacement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>
#include <future>
#include <sqlite3.h>

namespace {

const QString ReadmeName = QStringLiteral("readme.txt");
const QString RestoreFailed = QStringLiteral("无法完成数据恢复，请稍候再试！");
const QString DamagedArchive = QStringLiteral("备份文件中的数据库文件已损坏，无法恢复！");
const QString InUse =
    QStringLiteral("数据库正被另一个程序使用（导入、保存、打印或备份），无法恢复数据。"
                   "请等它完成或把它关闭后再恢复。");

// How long a restore waits for other programs to finish what they are doing
// with the database before it refuses.
constexpr int RestoreWaitMs = 2000;

// What the engine said about the last failure on `db`, told the user's way.
QString problemOf(int rc, sqlite3* db) {
    return SqlErrorText(rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// Two names of one file, even through a link or before the second exists.
bool sameFile(const QString& a, const QString& b) {
    const auto normal = [](const QString& f) {
        return QFileInfo::exists(f) ? QFileInfo(f).canonicalFilePath()
                                    : QFileInfo(f).absoluteFilePath();
    };
    // Archived names are compared the way Windows compares them.
    return normal(a).compare(normal(b), Qt::CaseInsensitive) == 0;
}

// Copies `from` into the new file `to` through SQLite's online backup; the
// result code, with the reason in `why` when it failed.
int copyThroughSqlite(sqlite3* source, const QString& to, QString* why) {
    sqlite3* dest = nullptr;
    int rc = sqlite3_open(QFile::encodeName(to).constData(), &dest);
    sqlite3* failed = dest;
    if (rc == SQLITE_OK) {
        if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main")) {
            rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
            else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                failed = source;
        } else {
            rc = sqlite3_errcode(dest);
        }
    }
    if (rc != SQLITE_OK)
        *why = problemOf(rc, failed);
    sqlite3_close(dest);
    return rc;
}

// Opens a database file on a handle of its own; the reason when it fails.
QString openFile(const QString& file, int flags, sqlite3** db) {
    *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), db, flags, nullptr);
    if (rc == SQLITE_OK)
        return {};
    const QString why = problemOf(rc, *db);
    sqlite3_close(*db);
    *db = nullptr;
    return why;
}

// Copies a file and what SQLite keeps beside it (a write-ahead log) to
// `to`, which appears whole or not at all.
bool copyWithSideFiles(const QString& from, const QString& to) {
    const QString part = ScratchFileBeside(to);
    bool ok = !part.isEmpty() && QFile::copy(from, part);
    for (const char* suffix : {"-wal", "-journal"}) {
        const QString side = ResolvedFile(from) + QLatin1String(suffix);
        if (ok && QFileInfo::exists(side))
            ok = QFile::copy(side, to + QLatin1String(suffix));
    }
    ok = ok && QFile::rename(part, to);
    if (!ok)
        QFile::remove(part);
    return ok;
}

// SQLite's online backup from a restored file into the live database: the
// live file keeps its place, its name, rights and links, and every program
// that has it open sees the restored data as it would any committed change,
// instead of going on writing into a file that was swapped away. Begun as
// far as taking the live database's exclusive lock before anything is
// copied, which fails while another program is using it.
struct LiveReplacement {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_backup* backup = nullptr;
    int rc = SQLITE_OK;
    QString why;

    LiveReplacement() = default;
    LiveReplacement(const LiveReplacement&) = delete;
    LiveReplacement& operator=(const LiveReplacement&) = delete;
    ~LiveReplacement() {
        if (backup)
            sqlite3_backup_finish(backup); // rolls back what was not done
        sqlite3_close(from);
        sqlite3_close(to);
    }

    bool lock(const QString& restored, const QString& live) {
        why = openFile(restored, SQLITE_OPEN_READONLY, &from);
        if (why.isEmpty())
            why = openFile(live, SQLITE_OPEN_READWRITE, &to);
        if (!why.isEmpty()) {
            rc = SQLITE_CANTOPEN;
            return false;
        }
        sqlite3_busy_timeout(to, RestoreWaitMs);
        backup = sqlite3_backup_init(to, "main", from, "main");
        rc = backup ? sqlite3_backup_step(backup, 0) : sqlite3_errcode(to);
        if (rc == SQLITE_OK)
            return true;
        why = problemOf(rc, to);
        return false;
    }

    bool complete() {
        rc = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        backup = nullptr;
        if (rc == SQLITE_DONE)
            rc = finished;
        if (rc != SQLITE_OK)
            why = problemOf(rc, to);
        return rc == SQLITE_OK;
    }
};

// The old database cannot be read by SQLite at all, so nobody can be using
// it either: it is kept byte for byte and the restored file takes its place.
void replaceUnreadable(const QString& restoredFile, const QString& bak) {
    if (!copyWithSideFiles(DbFileName, bak))
        throw AppError(RestoreFailed);
    const QString target = ResolvedFile(DbFileName);
    const QString incoming = ScratchFileBeside(target);
    bool ok = !incoming.isEmpty() && QFile::copy(restoredFile, incoming);
    if (ok) {
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(target + QLatin1String(suffix));
        ok = ReplaceKeepingAttributes(incoming, target);
    }
    if (!ok) {
        QFile::remove(incoming);
        throw AppError(RestoreFailed);
    }
}

QString unusedBakName(const QDateTime& now) {
    const QString stem =
        DbFileName + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMddmmss"));
    QString bak = stem + QStringLiteral(".bak");
    for (int n = 1; QFileInfo::exists(bak); ++n)
        bak = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".bak");
    return bak;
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

void DatabaseBackup::snapshotDatabase(const QString& target, int waitMs) {
    // A writer holds the database for moments at a time (each commit of a
    // save): the copy is tried again until it finds the database free.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QFile::remove(target);
        sqlite3* source = SqlDialect::engineHandle(connMain());
        sqlite3* own = nullptr;
        if (!source) {
            const QString why = openFile(DbFileName, SQLITE_OPEN_READWRITE, &own);
            if (!why.isEmpty())
                throw AppError(why);
            sqlite3_busy_timeout(own, waitMs);
            source = own;
        }
        QString why;
        const int rc = copyThroughSqlite(source, target, &why) & 0xff;
        sqlite3_close(own);
        if (rc == SQLITE_OK)
            return;
        QFile::remove(target);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited.elapsed() >= waitMs)
            throw AppError(why);
        QThread::msleep(50);
    }
}

QString DatabaseBackup::checkDatabase(const QString& file) {
    sqlite3* db = nullptr;
    QString problem = openFile(file, SQLITE_OPEN_READONLY, &db);
    if (!problem.isEmpty())
        return problem;
    // Mapped instead of read through SQLite's small page cache: the check
    // visits every page, most of them more than once.
    sqlite3_exec(db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        if (qstrcmp(first, "ok") != 0)
            problem = QString::fromUtf8(first ? first : "integrity_check");
    } else {
        problem = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return problem;
}

bool DatabaseBackup::backup(const QString& archiveName, const QString& note, TBackupFile& component,
                            const DamageWarning& warning) {
    const QString archivedReadme = TmpDir + ReadmeName;
    for (const QString& archived : {DbFileName, ResolvedFile(DbFileName), archivedReadme}) {
        if (sameFile(archiveName, archived))
            throw AppError(QStringLiteral("备份文件不能覆盖要备份的文件：\n") +
                           QDir::toNativeSeparators(archived));
    }
    const ScratchFolder staging(TmpDir);
    staging.noteSavedFile(archiveName);
    const QString readme = staging.path() + ReadmeName;
    {
        QFile f(readme);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppError(QStringLiteral("无法写入备份说明文件：") + readme);
        f.write((note + QStringLiteral("\r\n")).toUtf8());
    }
    const QString copy = staging.path() + QFileInfo(DbFileName).fileName();
    snapshotDatabase(copy);
    // The check reads the copy on one core while the archive is compressed
    // from it on the other, which takes little more than the longer of the
    // two; the archive takes its name only once the check passed or the
    // warning was accepted.
    std::future<QString> check =
        std::async(std::launch::async, [copy] { return checkDatabase(copy); });
    // The copy carries the database's own time and name, as if archived in place.
    {
        QFile c(copy);
        if (c.open(QIODevice::ReadWrite))
            c.setFileTime(QFileInfo(DbFileName).lastModified(), QFileDevice::FileModificationTime);
    }
    return component.backup(
        QList<TBackupFile::Entry>{{copy, QFileInfo(DbFileName).absoluteFilePath()},
                                  {readme, QFileInfo(archivedReadme).absoluteFilePath()}},
        archiveName, [&check, &warning] {
            const QString problem = check.get();
            return problem.isEmpty() ||
                   warning(QStringLiteral("数据库文件未通过完整性检查，可能已经损坏（%1）。")
                               .arg(problem));
        });
}

std::unique_ptr<ScratchFolder> DatabaseBackup::extract(const QString& archiveName,
                                                       TBackupFile& component) {
    auto folder = std::make_unique<ScratchFolder>(TmpDir);
    if (component.restore(archiveName, folder->path()))
        return folder;
    return nullptr;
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
    QByteArray bytes = f.read(MaxNoteBytes);
    // A character cut in two at the end would turn the note into GBK.
    if (f.size() > MaxNoteBytes) {
        while (!bytes.isEmpty() && (uchar(bytes.back()) & 0xC0) == 0x80)
            bytes.chop(1);
        if (!bytes.isEmpty() && uchar(bytes.back()) >= 0x80)
            bytes.chop(1);
    }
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
    // An empty file passes the check as an empty database, and would empty
    // the live one before its copy was taken.
    if (QFileInfo(restoredFile).size() == 0 || !checkDatabase(restoredFile).isEmpty())
        throw AppError(DamagedArchive);
    const bool wasOpen = TdmMain::isOpen();
    TdmMain::closeConnection();
    const QString bak = unusedBakName(now);
    try {
        LiveReplacement live;
        if (!live.lock(restoredFile, DbFileName)) {
            const int rc = live.rc & 0xff;
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                throw AppError(InUse);
            if (rc != SQLITE_NOTADB && rc != SQLITE_CORRUPT)
                throw AppError(RestoreFailed + QLatin1Char('\n') + live.why);
            replaceUnreadable(restoredFile, bak);
            return bak;
        }
        // Under the exclusive lock the file holds exactly what was committed
        // (what a crashed writer left half done was rolled back on the way
        // in): its bytes are the old database. Without that copy the
        // restore would be the only copy of anything: refuse rather than risk it.
        if (!copyWithSideFiles(DbFileName, bak))
            throw AppError(RestoreFailed);
        if (!live.complete())
            throw AppError(RestoreFailed + QLatin1Char('\n') + live.why);
    } catch (const AppError&) {
        if (wasOpen && TdmMain::openConnection(DbFileName))
            SchemaUpgrade::CreateStagingTable();
        throw;
    }
    return bak;
}

void DatabaseBackup::RemoveLeftovers() {
    ScratchFolder::RemoveOrphans(TmpDir);
    RemoveScratchFilesBeside(ResolvedFile(DbFileName));
    RemoveScratchFilesBeside(DbFileName); // the old database's copy, when it is a link
}
