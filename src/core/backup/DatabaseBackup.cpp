#include "core/backup/DatabaseBackup.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DatabaseConfig.h"
#include "core/DatabaseCopy.h"
#include "core/SchemaUpgrade.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/SqlExec.h"
#include "core/TdmMain.h"
#include "core/backup/FileReplacement.h"
#include "core/backup/LiveReplacement.h"
#include "core/backup/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <future>

namespace {

const QString ReadmeName = QStringLiteral("readme.txt");
const QString RestoreFailed = QStringLiteral("无法完成数据恢复，请稍候再试！");
const QString DamagedArchive = QStringLiteral("备份文件中的数据库文件已损坏，无法恢复！");
const QString InUse =
    QStringLiteral("数据库正被另一个程序使用（导入、保存、打印或备份），无法恢复数据。"
                   "请等它完成或把它关闭后再恢复。");

// Two names of one file, even through a link or before the second exists.
bool sameFile(const QString& a, const QString& b) {
    const auto normal = [](const QString& f) {
        return QFileInfo::exists(f) ? QFileInfo(f).canonicalFilePath()
                                    : QFileInfo(f).absoluteFilePath();
    };
    // Archived names are compared the way Windows compares them.
    return normal(a).compare(normal(b), Qt::CaseInsensitive) == 0;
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
    // A server's data goes into the archive as an SQLite file too, taken in
    // one read transaction, so the archive restores on a single PC as well.
    if (DatabaseConfig::serverConfigured()) {
        if (!TdmMain::isOpen())
            TdmMain::PrepareDatabase();
        if (!DatabaseCopy::toNewFile(target).countsAgree())
            throw AppError(QStringLiteral("从数据库服务器复制数据时行数不一致，备份未完成。"));
        return;
    }
    SqliteFile::snapshot(SqlDialect::engineHandle(connMain()), DbFileName, target, waitMs);
}

QString DatabaseBackup::checkDatabase(const QString& file) {
    return SqliteFile::integrityProblem(file);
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
    if (DatabaseConfig::serverConfigured()) {
        if (!TdmMain::isOpen())
            TdmMain::PrepareDatabase();
        return replaceServerData(restoredFile, now);
    }
    const bool wasOpen = TdmMain::isOpen();
    TdmMain::closeConnection();
    const QString bak = unusedBakName(now);
    try {
        LiveReplacement live;
        if (!live.lock(restoredFile, DbFileName)) {
            if (live.busy())
                throw AppError(InUse);
            if (!live.unreadable())
                throw AppError(RestoreFailed + QLatin1Char('\n') + live.why());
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
            throw AppError(RestoreFailed + QLatin1Char('\n') + live.why());
    } catch (const AppError&) {
        if (wasOpen && TdmMain::openConnection(DbFileName))
            SchemaUpgrade::CreateStagingTable();
        throw;
    }
    return bak;
}

QString DatabaseBackup::replaceServerData(const QString& restoredFile, const QDateTime& now) {
    // The server's data as it was goes into a file beside the program
    // first, as the single PC keeps its old database: the one way back.
    const QString bak = unusedBakName(now);
    try {
        if (!DatabaseCopy::toNewFile(bak).countsAgree())
            throw AppError(RestoreFailed);
        if (!DatabaseCopy::replaceServerData(restoredFile).countsAgree())
            throw AppError(RestoreFailed);
    } catch (const AppError& e) {
        throw AppError(e.text() == RestoreFailed ? e.text()
                                                 : RestoreFailed + QLatin1Char('\n') + e.text());
    }
    return bak;
}

void DatabaseBackup::RemoveLeftovers() {
    ScratchFolder::RemoveOrphans(TmpDir);
    RemoveScratchFilesBeside(ResolvedFile(DbFileName));
    RemoveScratchFilesBeside(DbFileName); // the old database's copy, when it is a link
}
