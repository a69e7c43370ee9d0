/*
 * Runs the command-line tool as a separate process against throwaway program folders and checks
 * exit codes, messages and what is left on disk. Each Folder has its own SQLite database with one
 * value in table t, so a restore can be told apart by which value ends up in the target. Each test
 * skips when the tool was not built.
 */
#include "ArchiveBytes.h"

#include "core/AppPaths.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A program folder of its own whose database holds one value.
struct Folder {
    // Removed along with the database when the Folder goes out of scope.
    QTemporaryDir dir;
    explicit Folder(const QString& value) {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("clifolder"));
        db.setDatabaseName(database());
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table t(name text)"));
        q.prepare(QStringLiteral("insert into t values(?)"));
        q.addBindValue(value);
        q.exec();
        db.close();
        // The handle is dropped before removeDatabase so Qt finds no connection still in use,
        // which it would otherwise warn about.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("clifolder"));
    }
    QString path() const { return dir.path(); }
    QString database() const { return dir.filePath(QStringLiteral("Tovenmark.db")); }
    QString value() const {
        QString v;
        {
            auto db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("clipeek"));
            db.setDatabaseName(database());
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("select name from t"));
            if (q.next())
                v = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("clipeek"));
        return v;
    }
    QStringList baks() const { return QDir(path()).entryList({QStringLiteral("*.bak")}); }
};

} // namespace

TEST(BackupCli, BackupInOneFolderRestoresInAnother) {
    if (!QFileInfo::exists(CliPath()))
        GTEST_SKIP() << "tovenmark-cli is not built";
    Folder from(QStringLiteral("甲"));
    Folder to(QStringLiteral("乙"));
    // Given without a suffix, the archive should appear as "nightly.tvb", as the next assertion
    // checks.
    const QString tvb = from.dir.filePath(QStringLiteral("nightly"));
    const CliRun b = RunCli({QStringLiteral("backup"), tvb, QStringLiteral("--note"),
                             QStringLiteral("夜间备份"), QStringLiteral("--app-dir"), from.path()});
    ASSERT_EQ(b.code, 0) << b.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(tvb + QStringLiteral(".tvb")));

    const CliRun r = RunCli({QStringLiteral("restore"), tvb + QStringLiteral(".tvb"),
                             QStringLiteral("--app-dir"), to.path()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The restore prints the backup's note on standard output.
    EXPECT_TRUE(r.out.contains(QStringLiteral("夜间备份")));
    EXPECT_EQ(to.value(), QStringLiteral("甲"));
    // Exactly one .bak means the target's old database was kept once before it was replaced.
    ASSERT_EQ(to.baks().size(), 1);
    EXPECT_TRUE(QDir(to.dir.filePath(QStringLiteral("Tmp")))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST(BackupCli, RestoreRefusesWhileHeldAndOnDamage) {
    if (!QFileInfo::exists(CliPath()))
        GTEST_SKIP() << "tovenmark-cli is not built";
    Folder from(QStringLiteral("甲"));
    Folder to(QStringLiteral("乙"));
    const QString tvb = from.dir.filePath(QStringLiteral("a.tvb"));
    ASSERT_EQ(
        RunCli({QStringLiteral("backup"), tvb, QStringLiteral("--app-dir"), from.path()}).code, 0);
    const QString damaged = from.dir.filePath(QStringLiteral("damaged.tvb"));
    {
        QFile in(tvb), out(damaged);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        const QByteArray bytes = in.readAll();
        // Dropping the last 9 bytes cuts the archive's final records short, so reading it must
        // fail.
        out.write(bytes.left(bytes.size() - 9));
    }
    {
        // This test process plays the running program.
        QLockFile held(TdmMain::lockFileName(to.database()));
        // tryLock(0) takes the lock without waiting. While held here, the restore must refuse and
        // name this process's id as the holder.
        ASSERT_TRUE(held.tryLock(0));
        const CliRun r =
            RunCli({QStringLiteral("restore"), tvb, QStringLiteral("--app-dir"), to.path()});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::number(QCoreApplication::applicationPid())))
            << r.err.toStdString();
    }
    const CliRun r =
        RunCli({QStringLiteral("restore"), damaged, QStringLiteral("--app-dir"), to.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("无法读取备份文件"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot read archive"))) << r.err.toStdString();
    // After both refusals the target still holds its own value and no .bak was made, so neither
    // attempt touched the database.
    EXPECT_EQ(to.value(), QStringLiteral("乙"));
    EXPECT_TRUE(to.baks().isEmpty());
}

TEST(BackupCli, NeverWaitsForAnAnswerNorReplacesTheDatabase) {
    if (!QFileInfo::exists(CliPath()))
        GTEST_SKIP() << "tovenmark-cli is not built";
    Folder to(QStringLiteral("乙"));
    const QString split = to.dir.filePath(QStringLiteral("split.tvb"));
    archive_bytes::Builder volume;
    // An archive that ends right after a name asking for the next disk, with no more bytes.
    volume.header(0, 1).name("NEXT:DISK002");
    QFile f(split);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(volume.bytes());
    f.close();
    const CliRun asked =
        RunCli({QStringLiteral("restore"), split, QStringLiteral("--app-dir"), to.path()});
    EXPECT_EQ(asked.code, 1);
    EXPECT_TRUE(asked.err.contains(QStringLiteral("Please insert disk 2")))
        << asked.err.toStdString();
    // Without a terminal to answer, the tool must exit and point at --yes instead of waiting for
    // input.
    EXPECT_TRUE(asked.err.contains(QStringLiteral("--yes")));
    // With --yes it goes on to the next volume, which is missing here.
    const CliRun yes = RunCli({QStringLiteral("restore"), split, QStringLiteral("--yes"),
                               QStringLiteral("--app-dir"), to.path()});
    EXPECT_EQ(yes.code, 1);
    EXPECT_TRUE(yes.err.contains(QStringLiteral("Cannot read archive"))) << yes.err.toStdString();

    // Backing up onto the database itself or onto a file in Tmp must both be refused with the same
    // message.
    for (const QString& name : {to.database(), to.dir.filePath(QStringLiteral("Tmp/readme.txt"))}) {
        const CliRun r =
            RunCli({QStringLiteral("backup"), name, QStringLiteral("--app-dir"), to.path()});
        EXPECT_EQ(r.code, 1) << name.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("备份文件不能覆盖要备份的文件")))
            << r.err.toStdString();
    }
    EXPECT_EQ(to.value(), QStringLiteral("乙"));
    EXPECT_TRUE(to.baks().isEmpty());
    EXPECT_TRUE(QDir(to.path() + QStringLiteral("/Tmp"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}
