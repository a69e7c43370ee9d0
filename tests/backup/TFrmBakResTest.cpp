/*
 * Drives the backup-and-restore window in both of its modes through a scripted prompter that
 * answers questions and file dialogs in order and records each call's kind, text, caption and
 * icon. Each test starts a Session, which moves the program into a temporary folder whose database
 * has a table t holding the single row "当前". archiveOf builds archives from a separate program
 * folder and then switches back to the original one. The backup tests press the backup button and
 * then unpack the archive to check its note and its data. The restore tests first open an archive,
 * which unpacks it and shows its note, before pressing restore, and leftovers confirms that
 * nothing is left behind in TmpDir.
 */
#include "shell/backup/TFrmBakRes.h"
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/TBackupFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The filter text the save dialog is expected to receive; it is compared with the recorded call's
// text.
const QString Filter = QStringLiteral("*.tvb(Tovenmark备份文件)|*.tvb");

// Removing the old file first lets the create table statement succeed. The main connection opened
// here stays open for the window to use, and a failed ASSERT returns only from this helper.
void makeDatabase(const QString& value) {
    QFile::remove(DbFileName);
    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    QSqlQuery q(connMain());
    ASSERT_TRUE(q.exec(QStringLiteral("create table t(name text)")));
    q.prepare(QStringLiteral("insert into t values(?)"));
    q.addBindValue(value);
    ASSERT_TRUE(q.exec());
}

// Reads through a separate named connection so the main one is left alone. The inner block
// destroys db and q before removeDatabase, as Qt requires. It returns an empty string when the
// file has no row or cannot be read.
QString valueIn(const QString& file) {
    QString v;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peekw"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("select name from t"));
        if (q.next())
            v = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peekw"));
    return v;
}

// An empty list means every extraction and work file has been removed.
QStringList leftovers() {
    return QDir(TmpDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Writes an archive of a database holding `value` from a program folder of
// its own, then comes back to the current one.
QString archiveOf(const QString& value, const QString& note, const QTemporaryDir& keep) {
    const QString home = AppDir;
    TempAppDir other;
    makeDatabase(value);
    const QString tvb = keep.filePath(value + QStringLiteral(".tvb"));
    TBackupFile component;
    EXPECT_TRUE(DatabaseBackup::backup(tvb, note, component, [](const QString&) { return false; }));
    // The connection opened by makeDatabase points into the other folder, so it is closed before
    // AppDir is switched back.
    TdmMain::closeConnection();
    SetAppDir(home);
    return tvb;
}

// The TempAppDir member is built before the constructor body runs, so makeDatabase writes into the
// temporary folder. The destructor clears the restart flag so that one test's restore request does
// not leak into the next test.
struct Session {
    TempAppDir app;
    Session() { makeDatabase(QStringLiteral("当前")); }
    ~Session() {
        TdmMain::closeConnection();
        SetRestartRequested(false);
    }
};

} // namespace

TEST(TFrmBakRes, BackupPageWritesTheArchiveWithTheDescription) {
    Session s;
    // false selects the backup page, where the note is editable and prefilled with a time line and
    // a default description.
    TFrmBakRes window(nullptr, false);
    EXPECT_FALSE(window.BtnBakup->isHidden());
    EXPECT_TRUE(window.BtnRestor->isHidden());
    EXPECT_TRUE(window.btnOpen->isHidden());
    EXPECT_FALSE(window.MemoBakInf->isReadOnly());
    const QStringList lines = window.MemoBakInf->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("备份时间：")));
    EXPECT_EQ(lines[1], QStringLiteral("说    明：常规备份"));
    if (qEnvironmentVariableIsSet("TVM_SCREENSHOT_DIR")) {
        window.show();
        QCoreApplication::processEvents();
        window.grab().save(qEnvironmentVariable("TVM_SCREENSHOT_DIR") + "/backup-page.png");
    }

    QTemporaryDir out;
    // The folder name contains a space and Chinese characters, and the answer has no extension;
    // the expected archive path shows that .tvb gets appended.
    const QString folder = out.filePath(QStringLiteral("v1.0 备份"));
    QDir().mkpath(folder);
    window.MemoBakInf->setPlainText(QStringLiteral("月底备份"));
    PrompterGuard p;
    p->answerYes();
    p->answerFile(folder + QStringLiteral("/每周"));
    window.BtnBakupClick();
    const QString archive = folder + QStringLiteral("/每周.tvb");
    ASSERT_TRUE(QFileInfo::exists(archive));
    // The three calls are the warning, the save dialog and the success notice.
    ASSERT_EQ(p->calls().size(), 3);
    EXPECT_EQ(p->calls()[0].text,
              QStringLiteral("在备份数据前，请停止其他一切对该数据库的操作！\n确认执行吗？"));
    EXPECT_EQ(p->calls()[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(p->calls()[1].kind, QStringLiteral("saveFile"));
    EXPECT_EQ(p->calls()[1].text, Filter);
    EXPECT_EQ(p->last().caption, QStringLiteral("备份成功"));
    EXPECT_EQ(p->last().icon, Prompter::Icon::Information);
    EXPECT_EQ(p->last().text, QStringLiteral("成功完成数据备份，备份文件保存于：\n") + archive);
    EXPECT_TRUE(window.BtnBakup->isEnabled());
    EXPECT_TRUE(leftovers().isEmpty());

    // Extracting from another program folder with the connection closed keeps the current database
    // out of the check, so "当前" must come from the archive.
    TdmMain::closeConnection();
    TempAppDir elsewhere;
    TBackupFile component;
    const auto extracted = DatabaseBackup::extract(archive, component);
    ASSERT_TRUE(extracted);
    EXPECT_EQ(DatabaseBackup::readNote(extracted->path()), QStringLiteral("月底备份"));
    EXPECT_EQ(valueIn(DatabaseBackup::databaseIn(extracted->path())), QStringLiteral("当前"));
}

TEST(TFrmBakRes, BackupPageStopsOnBlankTextOrNo) {
    Session s;
    TFrmBakRes window(nullptr, false);
    QTemporaryDir out;
    {
        // A note made only of whitespace counts as blank and fails before any prompt appears.
        window.MemoBakInf->setPlainText(QStringLiteral("  \n "));
        PrompterGuard p;
        EXPECT_EQ(AppErrorText([&] { window.BtnBakupClick(); }),
                  QStringLiteral("备份说明不能为空！"));
        EXPECT_TRUE(p->calls().isEmpty());
    }
    window.MemoBakInf->setPlainText(QStringLiteral("x"));
    // Unanswered prompts decline. With confirm false, the warning is refused after one call. With
    // true, the save dialog is also unanswered, giving two calls and no file.
    for (bool confirm : {false, true}) {
        PrompterGuard p;
        if (confirm)
            p->answerYes(); // then the save dialog is cancelled
        window.BtnBakupClick();
        EXPECT_EQ(p->calls().size(), confirm ? 2 : 1);
        EXPECT_TRUE(window.BtnBakup->isEnabled());
    }
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    // A database that cannot be copied gives its reason, then the failure.
    TdmMain::closeConnection();
    // 4096 bytes of 'x' replace the database so it cannot be copied. This gives one error prompt
    // and then the thrown failure, with no archive written.
    QFile junk(DbFileName);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    PrompterGuard p;
    p->answerYes();
    p->answerFile(out.filePath(QStringLiteral("x.tvb")));
    EXPECT_EQ(AppErrorText([&] { window.BtnBakupClick(); }), QStringLiteral("数据备份失败！"));
    EXPECT_EQ(p->last().icon, Prompter::Icon::Error);
    EXPECT_FALSE(p->last().text.isEmpty());
    EXPECT_TRUE(window.BtnBakup->isEnabled());
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST(TFrmBakRes, RestorePageReplacesTheDatabaseAndRestarts) {
    QTemporaryDir keep;
    Session s;
    const QString tvb =
        archiveOf(QStringLiteral("备份里的"), QStringLiteral("第一行\n第二行"), keep);
    // true selects the restore page, where restore stays disabled until an archive is opened.
    TFrmBakRes window(nullptr, true);
    window.show();
    EXPECT_TRUE(window.BtnBakup->isHidden());
    EXPECT_FALSE(window.BtnRestor->isEnabled());
    EXPECT_TRUE(window.MemoBakInf->isReadOnly());
    EXPECT_LT(window.btnOpen->x(), window.BtnRestor->x());
    // Restore with nothing opened throws at once.
    EXPECT_EQ(AppErrorText([&] { window.BtnRestorClick(); }),
              QStringLiteral("备份文件不存在，无法恢复！"));

    PrompterGuard p;
    p->answerYes();
    p->answerFile(tvb);
    // Opening confirms the warning, shows the open dialog, extracts the archive, shows its note
    // with the line break kept, and enables restore.
    window.btnOpenClick();
    ASSERT_TRUE(window.BtnRestor->isEnabled());
    EXPECT_EQ(p->calls()[0].text,
              QStringLiteral("在恢复数据前，请停止其他一切对该数据库的操作！\n确认执行吗？"));
    EXPECT_EQ(p->calls()[1].kind, QStringLiteral("openFile"));
    EXPECT_EQ(window.MemoBakInf->toPlainText(), QStringLiteral("第一行\n第二行"));
    if (qEnvironmentVariableIsSet("TVM_SCREENSHOT_DIR"))
        window.grab().save(qEnvironmentVariable("TVM_SCREENSHOT_DIR") + "/restore-page.png");
    // The extraction folder is kept so the test can check that a successful restore deletes it.
    const QString extracted = QFileInfo(window.restoreFile()).path();
    ASSERT_TRUE(QFileInfo::exists(window.restoreFile()));

    p->clear();
    p->answerYes();
    window.BtnRestorClick();
    // The two calls are the question and then the restart notice.
    ASSERT_EQ(p->calls().size(), 2);
    EXPECT_EQ(p->calls()[0].text, QStringLiteral("请仔细查看备份说明，是否确认要恢复该数据？"));
    EXPECT_EQ(p->calls()[0].caption, QStringLiteral("询问"));
    EXPECT_EQ(p->last().text, QStringLiteral("数据恢复成功，本软件将立即重启！"));
    EXPECT_EQ(p->last().caption, QStringLiteral("提示"));
    EXPECT_EQ(p->last().icon, Prompter::Icon::Information);
    EXPECT_TRUE(RestartRequested());
    EXPECT_EQ(valueIn(DbFileName), QStringLiteral("备份里的"));
    // The replaced database survives as exactly one Tovenmark.db_*.bak copy, still holding "当前".
    const QStringList baks = QDir(AppDir).entryList({QStringLiteral("Tovenmark.db_*.bak")});
    ASSERT_EQ(baks.size(), 1);
    EXPECT_EQ(valueIn(AppDir + baks[0]), QStringLiteral("当前"));
    EXPECT_FALSE(QFileInfo::exists(extracted));
    EXPECT_FALSE(window.BtnRestor->isEnabled());
}

TEST(TFrmBakRes, RestoreDeclinedOrDamagedChangesNothing) {
    QTemporaryDir keep;
    Session s;
    const QString tvb = archiveOf(QStringLiteral("备份里的"), QStringLiteral("说明"), keep);
    TFrmBakRes window(nullptr, true);
    {
        PrompterGuard p;
        p->answerYes();
        p->answerFile(tvb);
        window.btnOpenClick();
        const QString first = QFileInfo(window.restoreFile()).path();
        // Opening another archive drops the first extraction.
        p->answerYes();
        p->answerFile(tvb);
        window.btnOpenClick();
        EXPECT_FALSE(QFileInfo::exists(first));
        // After the second open, only the second extraction and its lock file remain.
        EXPECT_EQ(leftovers().size(), 2); // the folder and its owner's lock
        p->answerNo();
        window.BtnRestorClick();
        // Five calls: two for each open, plus the declined restore question.
        EXPECT_EQ(p->calls().size(), 5);
    }
    // Declining the question drops the extraction and disables restore again.
    EXPECT_FALSE(window.BtnRestor->isEnabled());
    EXPECT_TRUE(leftovers().isEmpty());

    QFile whole(tvb);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString damaged = keep.filePath(QStringLiteral("damaged.tvb"));
    QFile cut(damaged);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Keeping only the first half of the archive makes it unreadable.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    const QString before = window.MemoBakInf->toPlainText();
    {
        PrompterGuard p;
        p->answerYes();
        p->answerFile(damaged);
        window.btnOpenClick();
        // A failed open shows the archive reader's error and keeps the previous note.
        EXPECT_EQ(p->last().text, QStringLiteral("Cannot read archive"));
        EXPECT_EQ(p->last().icon, Prompter::Icon::Error);
    }
    EXPECT_FALSE(window.BtnRestor->isEnabled());
    EXPECT_EQ(window.MemoBakInf->toPlainText(), before);
    EXPECT_TRUE(leftovers().isEmpty());

    // An archive that holds only a note says so instead of "not there".
    const QString noDatabase = keep.filePath(QStringLiteral("nodb.tvb"));
    // The archive holds a note but no database, so opening succeeds and restore then throws its
    // own message.
    WriteArchiveWithoutDatabase(noDatabase);
    {
        PrompterGuard p;
        p->answerYes();
        p->answerFile(noDatabase);
        window.btnOpenClick();
        EXPECT_EQ(AppErrorText([&] { window.BtnRestorClick(); }),
                  QStringLiteral("备份文件中没有数据库文件"));
    }
    // None of the failed or declined paths touched the database, made a backup copy or asked for a
    // restart.
    EXPECT_EQ(valueIn(DbFileName), QStringLiteral("当前"));
    EXPECT_TRUE(QDir(AppDir).entryList({QStringLiteral("*.bak")}).isEmpty());
    EXPECT_FALSE(RestartRequested());
}
