/*
 * Tests the startup checks: whether the database file exists, the write test in the Tmp folder,
 * creation of the program's folders, and the lock that allows one instance per database. Each test
 * makes its own TempAppDir, which points AppDir and the paths derived from it at a fresh temporary
 * folder. A PrompterGuard records every message box instead of showing it, so a test can assert
 * exactly which box a check raised, or that it raised none.
 */
#include "core/Startup.h"
#include "core/AppPaths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// The exact text the write test must show when it fails; its lines are joined with "\r", so a
// change to either the wording or the separator breaks the comparison.
const QString kUacText =
    QStringLiteral("受UAC(用户帐户控制)限制，程序无法运行，请尝试以下方法解决：\r"
                   "1、在程序图标上单击鼠标右键，再选择“以管理员身份运行”。\r"
                   "2、注销系统，然后换用管理员帐户登录。\r"
                   "3、您也可以进入系统控制面板彻底关掉UAC功能，永久免除打扰。\r"
                   "请注意：UAC是操作系统的功能，是微软从Vista开始引入的新技术，与本软件无关。");
}

TEST(Startup, MissingDatabaseIsReported) {
    // With false, no database file is made, so the check has nothing to find.
    TempAppDir app(false);
    PrompterGuard prompter;
    EXPECT_FALSE(CheckDatabaseFile());
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().text, QStringLiteral("数据库文件不存在，程序无法运行！"));
    EXPECT_EQ(prompter->last().caption, QStringLiteral("错误"));
    EXPECT_EQ(prompter->last().icon, Prompter::Icon::Warning);

    // An empty file is enough for the check to pass; the temporary QFile closes the file as soon
    // as the statement ends.
    QFile(DbFileName).open(QIODevice::WriteOnly);
    // Only the recorded calls are dropped, so the next assertion sees just what the second check
    // shows.
    prompter->clear();
    EXPECT_TRUE(CheckDatabaseFile());
    EXPECT_TRUE(prompter->calls().isEmpty());
}

TEST(Startup, WriteTestLeavesNoFileBehind) {
    TempAppDir app;
    PrompterGuard prompter;
    QFile keep(TmpDir + QStringLiteral("keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // The name is the timestamp with each field zero-padded and the milliseconds written as three
    // digits, as the expected string shows, with ".ini" appended and placed in TmpDir.
    EXPECT_EQ(WriteTestFileName(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89))),
              TmpDir + QStringLiteral("20260304050607089.ini"));

    EXPECT_TRUE(RunWriteTest());
    EXPECT_TRUE(prompter->calls().isEmpty());
    // Only the file made beforehand remains, so the probe file is deleted and nothing else in Tmp
    // is touched.
    EXPECT_EQ(QDir(TmpDir).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
}

TEST(Startup, UnwritableProgramFolderStopsTheProgram) {
    // A file where the Tmp folder should be makes every write there fail,
    // even for root.
    TempAppDir app(true, false);
    // Folders are not created here, so this plain file takes the place of the Tmp folder.
    QFile blocker(AppDir + QStringLiteral("Tmp"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PrompterGuard prompter;
    EXPECT_FALSE(RunWriteTest());
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().caption, QStringLiteral("没有权限"));
    EXPECT_EQ(prompter->last().icon, Prompter::Icon::Error);
    EXPECT_EQ(prompter->last().text, kUacText);
}

TEST(Startup, FoldersAreCreatedOneLevelDeepAndExistingOnesKept) {
    TempAppDir app(true, false);
    // A 4-byte file in an existing Config folder must keep its size, which shows that
    // CreateAppFolders neither empties nor replaces a folder that already exists.
    QDir().mkdir(ConfigDir);
    QFile kept(ConfigDir + QStringLiteral("TfrmMain.ini"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("[x]\n");
    kept.close();
    CreateAppFolders();
    for (const QString& d : {ConfigDir, TmpDir, ImagesDir})
        EXPECT_TRUE(QDir(d).exists()) << d.toStdString();
    EXPECT_EQ(QFile(ConfigDir + QStringLiteral("TfrmMain.ini")).size(), 4);
}

TEST(Startup, OneInstanceLockPerDatabase) {
    TempAppDir app;
    const QString db = DbFileName;
    PrompterGuard prompter;
    // The returned handle holds the lock for as long as it lives; reset() on it releases the lock.
    auto first = LockInstanceOrTell(db);
    ASSERT_TRUE(first);
    EXPECT_FALSE(LockInstance(db));
    EXPECT_FALSE(LockInstanceOrTell(db));
    // Exactly one box: the failed LockInstance call shows nothing, only the failed
    // LockInstanceOrTell call does.
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().text, QStringLiteral("程序已经在运行中！"));
    EXPECT_EQ(prompter->last().caption, QStringLiteral("提示"));

    // A second TempAppDir repoints DbFileName at another folder, so this lock is on a different
    // file.
    TempAppDir other;
    EXPECT_TRUE(LockInstance(DbFileName)) << "another database is another instance";

    // Once the first handle lets go, the same database can be locked again.
    first.reset();
    EXPECT_TRUE(LockInstance(db));
}
