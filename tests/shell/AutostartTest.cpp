#include "shell/syspar/Autostart.h"
#include "core/AppError.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class AutostartTest : public ::testing::Test {
protected:
    TempXdgConfig m_dir;
};

TEST_F(AutostartTest, EntryLivesInTheXdgConfigFolder) {
    EXPECT_EQ(AutostartLocation(), m_dir.path() + QStringLiteral("/autostart/Tovenmark.desktop"));
    EXPECT_TRUE(ReadAutostart().isEmpty());
    RemoveAutostart(); // nothing there: no error
}

TEST_F(AutostartTest, WritesReadsAndRemovesAwkwardPaths) {
    const QString paths[] = {
        QStringLiteral("/opt/tovenmark/tovenmark"),
        QStringLiteral("/home/张三/my apps/tovenmark"),
        QStringLiteral("/tmp/a \"quoted\" $HOME `x` 100% back\\slash/tovenmark"),
    };
    for (const QString& program : paths) {
        SCOPED_TRACE(program.toStdString());
        WriteAutostart(program);
        EXPECT_EQ(ReadAutostart(), program);
        EXPECT_EQ(ProgramFromDesktopExec(DesktopExecFor(program)), program);
        QFile f(AutostartLocation());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
        f.close();
        RemoveAutostart();
        EXPECT_FALSE(QFile::exists(AutostartLocation()));
        EXPECT_TRUE(ReadAutostart().isEmpty());
    }
}

TEST_F(AutostartTest, DesktopExecQuotingFollowsTheDesktopEntryRules) {
    // Spaces inside quotes; `"`, `$`, backquote and backslash escaped, then
    // backslashes doubled for the string value; % doubled.
    EXPECT_EQ(DesktopExecFor(QStringLiteral("/a b/c")), QStringLiteral("\"/a b/c\""));
    EXPECT_EQ(DesktopExecFor(QStringLiteral("/a\"$%")), QStringLiteral("\"/a\\\\\"\\\\$%%\""));
    EXPECT_EQ(ProgramFromDesktopExec(QStringLiteral("/usr/bin/prog --flag")),
              QStringLiteral("/usr/bin/prog"));
}

// On a full disk the entry is refused with a message, never left cut short
// where the desktop would start a broken command at the next log-in.
TEST_F(AutostartTest, AFullDiskLeavesNoEntry) {
    {
        FileSizeLimit limit(16);
        EXPECT_THROW(WriteAutostart(QStringLiteral("/opt/tovenmark/tovenmark")), AppError);
    }
    EXPECT_FALSE(QFile::exists(AutostartLocation()));
}
