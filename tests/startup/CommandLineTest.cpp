/*
 * Runs the command-line program in-process through RunProgramCli and checks its exit code and its
 * out and err texts. Help and version answer on out with code 0, and an unknown or missing command
 * gives code 2 with its message on err. A restore from an archive that is missing or holds no
 * database gives code 1. It must leave the data folder's database at size 0, with no .bak file
 * beside it.
 */
#include "core/backup/TBackupFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Help and version are answers, not errors; a wrong command is one.
TEST(CommandLine, HelpAndVersionAnswerInChinese) {
    struct Case {
        QStringList args;
        int code;
        QString out, err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "用法：tovenmark-cli 命令", ""},
        {{"-h"}, 0, "print --template 模板名称", ""},
        {{"--version"}, 0, "tovenmark-cli 1.0", ""},
        {{"print", "--help"}, 0, "用法：tovenmark-cli print --template", ""},
        {{"restore", "--help"}, 0, "restore 备份文件", ""},
        {{"nosuch"}, 2, "", "未知的命令：nosuch"},
        {{}, 2, "", "用法：tovenmark-cli 命令"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliOutcome r = RunProgramCli(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.out.contains(c.out)) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        // contains("") is always true, so an empty expected out is checked separately. err is
        // never required to be empty.
        if (c.out.isEmpty())
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

// A restore says why it cannot go on: the archive is not there, or it holds
// no database. The database in place stays as it was.
TEST(CommandLine, RestoreNamesWhatIsWrongWithTheArchive) {
    TempAppDir app;
    QTemporaryDir work;
    const QString noDatabase = work.filePath(QStringLiteral("nodb.tvb"));
    WriteArchiveWithoutDatabase(noDatabase);

    struct Case {
        QString archive, message;
    };
    const Case cases[] = {
        {work.filePath(QStringLiteral("missing.tvb")), "备份文件不存在，无法恢复！"},
        {noDatabase, "备份文件中没有数据库文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // --app-dir points the restore at the temporary folder rather than any real data folder.
        const CliOutcome r = RunProgramCli(
            {QStringLiteral("restore"), c.archive, QStringLiteral("--app-dir"), app.path()});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // The database must still be empty after each refused restore, and no *.bak file may
        // appear.
        EXPECT_EQ(QFileInfo(app.file(QStringLiteral("Tovenmark.db"))).size(), 0);
        EXPECT_TRUE(QDir(app.path()).entryList({QStringLiteral("*.bak")}).isEmpty());
    }
}

} // namespace
