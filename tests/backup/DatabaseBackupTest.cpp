#include "ArchiveBytes.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "core/backup/DatabaseBackup.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace archive_bytes;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void exec(const QString& sql) {
    QSqlQuery q(connMain());
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
}

QStringList names(const QString& dbFile) {
    QStringList out;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(dbFile);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("select name from t order by id"));
        while (q.next())
            out << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return out;
}

// A program folder whose database holds rows written through connMain in
// WAL mode, so the newest rows are still only in the log.
struct Program {
    TempAppDir app;
    Program(const QStringList& rows) {
        QFile::remove(DbFileName);
        EXPECT_TRUE(TdmMain::openConnection(DbFileName));
        exec(QStringLiteral("pragma journal_mode=wal"));
        exec(QStringLiteral("pragma wal_autocheckpoint=0"));
        exec(QStringLiteral("create table t(id integer primary key, name text)"));
        for (const QString& r : rows) {
            QSqlQuery q(connMain());
            q.prepare(QStringLiteral("insert into t(name) values(?)"));
            q.addBindValue(r);
            EXPECT_TRUE(q.exec());
        }
    }
    ~Program() { TdmMain::closeConnection(); }
};

} // namespace

TEST(DatabaseBackup, ArchiveHoldsTheLiveDatabaseAndTheNoteOnly) {
    const QStringList rows = {QStringLiteral("张三"), QStringLiteral("李四"),
                              QStringLiteral("王五")};
    Program program(rows);
    const QString dbPath = DbFileName;
    const QString tmp = TmpDir;
    const QString tvb = AppDir + QStringLiteral("out.tvb");
    TBackupFile component;
    ASSERT_TRUE(DatabaseBackup::backup(tvb, QStringLiteral("说明：月底"), component));

    const Archive a = parse(readAll(tvb));
    ASSERT_EQ(a.fileCount, 2);
    ASSERT_EQ(a.entries.size(), 2);
    QStringEncoder gbk("GBK");
    EXPECT_EQ(a.entries[0].name, gbk.encode(QFileInfo(dbPath).absoluteFilePath().toLower()));
    EXPECT_EQ(
        a.entries[1].name,
        gbk.encode(QFileInfo(tmp + QStringLiteral("readme.txt")).absoluteFilePath().toLower()));
    qint64 sum = 0;
    for (const Entry& e : a.entries)
        for (const Chunk& c : e.chunks)
            sum += c.piece.size();
    EXPECT_EQ(a.totalSize, sum);
    // Nothing of the work is left in the scratch folder.
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // Another program folder restores it.
    TdmMain::closeConnection();
    TempAppDir other;
    const QString folder = DatabaseBackup::extract(tvb, component);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(TmpDir));
    const QString restored = DatabaseBackup::databaseIn(folder);
    ASSERT_FALSE(restored.isEmpty());
    EXPECT_EQ(names(restored), rows);
    EXPECT_EQ(DatabaseBackup::readNote(folder), QStringLiteral("说明：月底"));
}

TEST(DatabaseBackup, ReplaceKeepsTheOldDatabaseAsBak) {
    Program program({QStringLiteral("old")});
    const QString home = AppDir;
    TdmMain::closeConnection();
    const QByteArray oldBytes = readAll(DbFileName);
    TempAppDir source;
    const QString incoming = DbFileName;
    QFile::remove(incoming);
    ASSERT_TRUE(TdmMain::openConnection(incoming));
    exec(QStringLiteral("create table t(id integer primary key, name text)"));
    exec(QStringLiteral("insert into t(name) values('new')"));
    TdmMain::closeConnection();

    SetAppDir(home);
    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    const QDateTime at(QDate(2025, 6, 1), QTime(9, 42, 7));
    const QString bak = DatabaseBackup::replaceDatabase(incoming, at);
    EXPECT_EQ(bak, DbFileName + QStringLiteral("_202506014207.bak"));
    EXPECT_FALSE(TdmMain::isOpen());
    EXPECT_EQ(readAll(bak), oldBytes);
    EXPECT_EQ(names(DbFileName), QStringList{QStringLiteral("new")});
    // A second restore in the same minute of another hour keeps the first copy.
    const QString second = DatabaseBackup::replaceDatabase(incoming, at.addSecs(3600));
    EXPECT_NE(second, bak);
    EXPECT_EQ(readAll(bak), oldBytes);
}

TEST(DatabaseBackup, ReplaceRefusesWhatIsNoDatabaseAndReopens) {
    Program program({QStringLiteral("keep")});
    const QString junk = AppDir + QStringLiteral("junk.db");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Standard Jet DB not sqlite");
    f.close();
    try {
        DatabaseBackup::replaceDatabase(junk);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("无法完成数据恢复，请稍候再试！"));
    }
    EXPECT_TRUE(TdmMain::isOpen());
    EXPECT_EQ(names(DbFileName), QStringList{QStringLiteral("keep")});
    EXPECT_TRUE(QDir(AppDir).entryList({QStringLiteral("*.bak")}).isEmpty());
}

TEST(DatabaseBackup, ArchiveSuffixAndProposedNames) {
    struct Case {
        QString chosen, expected;
    };
    const Case cases[] = {
        {QStringLiteral("/data/备份"), QStringLiteral("/data/备份.tvb")},
        {QStringLiteral("/data/v1.2/备份"), QStringLiteral("/data/v1.2/备份.tvb")},
        {QStringLiteral("/data/备份.tvb"), QStringLiteral("/data/备份.tvb")},
        {QStringLiteral("/data/备份.zip"), QStringLiteral("/data/备份.zip")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseBackup::withArchiveSuffix(c.chosen), c.expected);
    const QDateTime t(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(DatabaseBackup::proposedArchiveName(t),
              QStringLiteral("Tovenmark数据备份_202401020405"));
    EXPECT_EQ(DatabaseBackup::defaultNote(t),
              QStringLiteral("备份时间：2024年01月02日03时04分\n说    明：常规备份"));
}
