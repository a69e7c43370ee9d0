#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/TdmMain.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/TBackupFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

const char* const RestoreUsage = "restore 备份文件 [--yes] [--app-dir 程序目录]";

// Why the instance lock could not be had: another program holds it, or
// the program folder cannot be written (no rights, a full disk), which
// would stop the restore anyway.
QString lockRefusal(const QLockFile& lock) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(lock.fileName()).absolutePath());
    switch (lock.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, app;
        lock.getLockInfo(&pid, &host, &app);
        return QStringLiteral("数据库正被%1使用（进程号 %2%3），请先关闭它再恢复。")
            .arg(app.isEmpty() ? QStringLiteral("另一个程序") : app)
            .arg(pid)
            .arg(host.isEmpty() ? QString() : QStringLiteral("，计算机 ") + host);
    }
    case QLockFile::PermissionError:
        return QStringLiteral("没有写入程序文件夹“%1”的权限，无法恢复数据。"
                              "请检查文件夹的权限，或换用有权限的帐户。")
            .arg(folder);
    default:
        return QStringLiteral("无法在程序文件夹“%1”中写入文件（磁盘空间可能已满），无法恢复数据。"
                              "请清理磁盘空间并检查文件夹的权限后再试。")
            .arg(folder);
    }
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
        err << lockRefusal(lock) << Qt::endl;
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
    if (!folder && !component.writeFailure().isEmpty()) {
        err << component.writeFailure() << Qt::endl;
        return 1;
    }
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

const CliCommand restoreCommand("restore", RestoreUsage, runRestore);

} // namespace
