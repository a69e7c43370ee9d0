// The command line where it cannot write what it was asked to: a folder that
// is missing, one the user may not write, a disk that takes no more. It
// fails with a Chinese reason and leaves nothing at the chosen name.
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

enum class Limit {
    None,
    // Run as a user who may not write folders made read-only (0555); root
    // may write anything, so root runs it as nobody.
    Outsider,
    // Files may not grow beyond 512 bytes, as when the disk fills up midway.
    FileSize,
    // Nothing may be written at all, as on a full disk.
    DiskFull,
};

CliRun runCli(const QStringList& args, Limit limit = Limit::None) {
    CliStart start;
    if (limit == Limit::FileSize || limit == Limit::DiskFull) {
        start.wrapper = FileSizeLimitWrapper(limit == Limit::FileSize ? 1 : 0);
    } else if (limit == Limit::Outsider && ::geteuid() == 0) {
        start.wrapper =
            QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                        QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
        start.environment = {{QStringLiteral("HOME"), QDir::tempPath()}};
    }
    return RunCli(args, start);
}

void setMode(const QString& path, QFile::Permissions mode) {
    ASSERT_TRUE(QFile::setPermissions(path, mode)) << path.toStdString();
}

const QFile::Permissions Open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
const QFile::Permissions ReadOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// A program folder that anybody may use, its database made by the first
// run as a shop's first start makes it (with the example template).
class CliWrites : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(CliPath()))
            GTEST_SKIP() << "tovenmark-cli is not built";
        QFile db(app.filePath(QStringLiteral("Tovenmark.db")));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.close();
        const CliRun first = runCli({QStringLiteral("add-waybill"), QStringLiteral("--app-dir"),
                                     app.path(), QStringLiteral("toName=首单")});
        ASSERT_EQ(first.code, 0) << first.err.toStdString();
        for (const QString& d : {app.path(), app.filePath(QStringLiteral("Tmp")),
                                 app.filePath(QStringLiteral("config")), out.path()})
            setMode(d, Open);
        setMode(app.filePath(QStringLiteral("Tovenmark.db")), Open);
    }
    QTemporaryDir app;
    QTemporaryDir out;
};

} // namespace

TEST_F(CliWrites, ArchiveAndTemplateThatCannotBeWrittenLeaveNothingAndSayWhy) {
    const QString readOnly = out.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkdir(readOnly));
    setMode(readOnly, ReadOnly);
    const QString missing = out.filePath(QStringLiteral("没有这个文件夹"));
    struct Case {
        const char* what;
        Limit limit;
        QString folder;
        QString reason;
    };
    const Case cases[] = {
        {"missing folder", Limit::None, missing, QStringLiteral("文件夹“")},
        {"read-only folder", Limit::Outsider, readOnly, QStringLiteral("没有写入该文件夹的权限")},
        {"the disk takes no more", Limit::FileSize, out.path(), QString()},
    };
    for (const Case& c : cases) {
        for (const bool archive : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (archive ? ", archive" : ", template"));
            // The database copy of a backup is larger than the archive: only
            // the template is small enough to be cut short by the size limit.
            if (archive && c.limit == Limit::FileSize)
                continue;
            const QString file =
                c.folder + (archive ? QStringLiteral("/备份.tvb") : QStringLiteral("/示例.tvf"));
            const QStringList args = archive ? QStringList{QStringLiteral("backup"), file}
                                             : QStringList{QStringLiteral("export-template"),
                                                           QStringLiteral("示例面单"), file};
            const CliRun r =
                runCli(args + QStringList{QStringLiteral("--app-dir"), app.path()}, c.limit);
            EXPECT_EQ(r.code, 1) << r.err.toStdString();
            const QString said = QStringLiteral("无法写入文件“%1”：").arg(file) + c.reason;
            EXPECT_TRUE(r.err.contains(said)) << r.err.toStdString();
            EXPECT_EQ(r.err.contains(QStringLiteral("数据备份失败！")), archive);
            EXPECT_FALSE(r.err.contains(QStringLiteral("Cannot"))) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QStringLiteral("denied"))) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QStringLiteral("No such"))) << r.err.toStdString();
            if (QFileInfo(c.folder).isDir())
                EXPECT_TRUE(QDir(c.folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
}

// A restore in a program folder that cannot be written is refused for that
// reason, not as if another program held the database.
TEST_F(CliWrites, RestoreInAFolderThatCannotBeWrittenSaysSo) {
    const QString tvb = out.filePath(QStringLiteral("a.tvb"));
    const CliRun b =
        runCli({QStringLiteral("backup"), tvb, QStringLiteral("--app-dir"), app.path()});
    ASSERT_EQ(b.code, 0) << b.err.toStdString();
    struct Case {
        const char* what;
        Limit limit;
        QString reason;
    };
    const Case cases[] = {
        {"read-only folder", Limit::Outsider, QStringLiteral("没有写入程序文件夹")},
        {"full disk", Limit::DiskFull, QStringLiteral("磁盘空间可能已满")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setMode(app.path(), c.limit == Limit::Outsider ? ReadOnly : Open);
        const CliRun r = runCli(
            {QStringLiteral("restore"), tvb, QStringLiteral("--app-dir"), app.path()}, c.limit);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("进程号"))) << r.err.toStdString();
    }
    setMode(app.path(), Open);
    EXPECT_TRUE(QDir(app.path()).entryList({QStringLiteral("*.bak")}).isEmpty());
}
