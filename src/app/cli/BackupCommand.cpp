/*
 * Implements the backup sub-command. It takes the program folder and an optional note out of the
 * arguments, and then expects exactly one argument left: the archive path, which gets the archive
 * suffix. It writes the archive through DatabaseBackup with a TBackupFile whose error reporting is
 * turned off. A bad command line exits 2; a failed copy or a failed write prints its reason and
 * exits 1.
 */
#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/TdmMain.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/TBackupFile.h"

#include <QFileInfo>

namespace {

const char* const BackupUsage = "backup 备份文件 [--note 备份说明] [--app-dir 程序目录]";

int runBackup(const QStringList& argsIn, QTextStream& out, QTextStream& err) {
    QStringList args = argsIn;
    if (!CliUseAppDir(args, err))
        return 1;
    // This is checked before CliTakeOption removes the option. CliTakeOption returns empty both
    // when --note is absent and when its value is empty, so this flag is what lets a blank note be
    // refused instead of quietly replaced by the default note.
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
    // The backup returned false without throwing. The component's write failure is printed when it
    // has one; otherwise its last error text is printed.
    if (!written) {
        err << (component.writeFailure().isEmpty() ? component.lastErrorText()
                                                   : component.writeFailure())
            << Qt::endl
            << "数据备份失败！" << Qt::endl;
        return 1;
    }
    out << "成功完成数据备份，备份文件保存于：" << QFileInfo(archive).absoluteFilePath()
        << Qt::endl;
    return 0;
}

const CliCommand backupCommand("backup", BackupUsage, runBackup);

} // namespace
