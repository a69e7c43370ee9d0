/*
 * Collects the start-up checks: the database file must exist, TmpDir must accept a write, and only
 * one instance may hold a database's lock file. Each failure is told to the user through
 * Prompter::current(). LockInstance and LockInstanceOrTell share TryLockInstance and differ only
 * in whether a failure is shown.
 */
#include "core/Startup.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/TdmMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

QString ProgramTitle() {
    return QStringLiteral("Morrowin快递单打印软件Tovenmark专业版");
}

bool CheckDatabaseFile() {
    // isFile is false for a folder with that name as well as for a missing file.
    if (QFileInfo(DbFileName).isFile())
        return true;
    Prompter::current().message(Prompter::Icon::Warning, QStringLiteral("错误"),
                                QStringLiteral("数据库文件不存在，程序无法运行！"));
    return false;
}

QString WriteTestFileName(const QDateTime& when) {
    // Putting the milliseconds in the name keeps probes from tests started at different moments
    // apart.
    return TmpDir + when.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".ini");
}

bool RunWriteTest() {
    const QString probe = WriteTestFileName(QDateTime::currentDateTime());
    bool written = false;
    try {
        WriteIniStrings(probe, QStringLiteral("test"), {QStringLiteral("readonly")},
                        {QStringLiteral("false")});
        // A write that claims success but leaves no file is no proof of access.
        written = QFile::exists(probe);
        if (written)
            QFile::remove(probe);
    } catch (const std::exception&) {
        // A std::exception thrown by the ini write counts as having no write access.
        written = false;
    }
    if (!written) {
        Prompter::current().error(
            QStringLiteral(
                "受UAC(用户帐户控制)限制，程序无法运行，请尝试以下方法解决：\r"
                "1、在程序图标上单击鼠标右键，再选择“以管理员身份运行”。\r"
                "2、注销系统，然后换用管理员帐户登录。\r"
                "3、您也可以进入系统控制面板彻底关掉UAC功能，永久免除打扰。\r"
                "请注意：UAC是操作系统的功能，是微软从Vista开始引入的新技术，与本软件无关。"),
            QStringLiteral("没有权限"));
    }
    return written;
}

namespace {
std::unique_ptr<QLockFile> TryLockInstance(const QString& dbFileName, QLockFile::LockError* error) {
    auto lock = std::make_unique<QLockFile>(TdmMain::lockFileName(dbFileName));
    // Only a dead owner makes a lock stale; a long-running instance keeps it.
    lock->setStaleLockTime(0);
    // A zero timeout tries once and returns at once, so a held lock never blocks start-up.
    if (lock->tryLock(0))
        return lock;
    *error = lock->error();
    return nullptr;
}
} // namespace

std::unique_ptr<QLockFile> LockInstance(const QString& dbFileName) {
    QLockFile::LockError error = QLockFile::NoError;
    return TryLockInstance(dbFileName, &error);
}

std::unique_ptr<QLockFile> LockInstanceOrTell(const QString& dbFileName) {
    QLockFile::LockError error = QLockFile::NoError;
    auto lock = TryLockInstance(dbFileName, &error);
    if (lock)
        return lock;
    // LockFailedError means another process holds the lock. Any other error, such as missing
    // rights, shows the lock file's name so the user can check it.
    if (error == QLockFile::LockFailedError)
        Prompter::current().inform(QStringLiteral("程序已经在运行中！"), QStringLiteral("提示"));
    else
        Prompter::current().error(QStringLiteral("无法锁定数据库文件，程序无法运行！\r") +
                                      TdmMain::lockFileName(dbFileName),
                                  QStringLiteral("错误"));
    return nullptr;
}

bool StartNewInstance(const QString& program, const QStringList& arguments) {
    // The program's own folder becomes the working directory, and the process keeps running after
    // this one ends.
    return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}
