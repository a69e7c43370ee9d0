#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/TdmMain.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/TBackupFile.h"

#include <QFileInfo>
#include <QLockFile>

namespace {

const char* const BackupUsage = "backup 备份文件 [--note 备份说明] [--app-dir 程序目录]";
const char* const RestoreUsage = "restore 备份文件 [--yes] [--app-dir 程序目录]";

int runBackup(const QStringList& argsIn, QTextStream& out, QTextStream& err) {
    QStringList args = argsIn;
    if (!CliUseAppDir(args, err))
        return 1;
    const bool hasNote = args.contains(QStringLiteral("--note"));
    const QString note = CliTakeOption(args, QStringLiteral("--note"));
    if (args.size() != 1 || (hasNote && note.trimmed().isEmpty())) {
        err << "用法：tovenmark-cli " << BackupUsage << Qt::endl;
        return 2;
    }
    const QString archive = DatabaseBackup::withArchiveSuffix(args.first());
    TBackupFile component;
    component.setReportErrors(false);
    // A damaged database is still worth an archive: cron has nobody to ask.
    auto warnOnly = [&err](const QString& warning) {
        err << warning << Qt::endl;
        return true;
    };
    bool written = false;
    try {
        written = DatabaseBackup::backup(archive, hasNote ? note : DatabaseBackup::defaultNote(),
                                         component, warnOnly);
    } catch (const AppError& e) {
        // The copy of the database could not be taken (others kept writing).
        err << e.text() << Qt::endl << "数据备份失败！" << Qt::endl;
        return 1;
    }
    if (!written) {
        err << component.lastErrorText() << Qt::endl << "数据备份失败！" << Qt::endl;
        return 1;
    }
    out << "成功完成数据备份，备份文件保存于：" << QFileInfo(archive).absoluteFilePath()
        << Qt::endl;
    return 0;
}

int runRestore(const QStringList& argsIn, QTextStream& out, QTextStream& err) {
    QStringList args = argsIn;
    if (!CliUseAppDir(args, err))
        return 1;
    const bool yes = CliTakeFlag(args, QStringLiteral("--yes"));
    if (args.size() != 1) {
        err << "用法：tovenmark-cli " << RestoreUsage << Qt::endl;
        return 2;
    }
    // The running program holds this lock for as long as it has the
    // database open; replacing the file under it would lose its work.
    // Holding it here also keeps the program from starting meanwhile.
    QLockFile lock(TdmMain::lockFileName(DbFileName));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        qint64 pid = 0;
        QString host, app;
        lock.getLockInfo(&pid, &host, &app);
        err << "数据库正被" << (app.isEmpty() ? QStringLiteral("另一个程序") : app)
            << "使用（进程号 " << pid
            << (host.isEmpty() ? QString() : QStringLiteral("，计算机 ") + host)
            << "），请先关闭它再恢复。" << Qt::endl;
        return 1;
    }
    if (!QFileInfo(args.first()).isFile()) {
        err << "备份文件不存在，无法恢复！（" << args.first() << "）" << Qt::endl;
        return 1;
    }
    DatabaseBackup::RemoveLeftovers();
    TBackupFile component;
    component.setReportErrors(false);
    component.setVolumeQuestion([yes](const QString& question) {
        if (!yes)
            throw AppError(question + QStringLiteral("\n（加上 --yes 选项即按“确定”继续）"));
        return true;
    });
    const std::unique_ptr<ScratchFolder> folder = DatabaseBackup::extract(args.first(), component);
    if (!folder) {
        err << "无法读取备份文件：" << args.first() << "（"
            << (component.lastError() == TBackupFile::Error::None
                    ? TBackupFile::errorText(TBackupFile::Error::CannotReadArchive)
                    : component.lastErrorText())
            << "）" << Qt::endl;
        return 1;
    }
    const QString restored = DatabaseBackup::databaseIn(folder->path());
    if (restored.isEmpty()) {
        err << "备份文件中没有数据库文件" << Qt::endl;
        return 1;
    }
    const QString note = DatabaseBackup::readNote(folder->path());
    const QString bak = DatabaseBackup::replaceDatabase(restored);
    if (!note.isEmpty())
        out << note << Qt::endl;
    out << "数据恢复成功；原数据库保存为：" << bak << Qt::endl;
    return 0;
}

const CliCommand backupCommand("backup", BackupUsage, runBackup);
const CliCommand restoreCommand("restore", RestoreUsage, runRestore);

} // namespace
