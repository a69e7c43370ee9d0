/*
 * Tests backup, restore, compaction and leftover cleanup in-process through DatabaseBackup and
 * TdmMain against temporary program folders. Archives are read back with archive_bytes to check
 * the real layout. Helpers open short-lived named SQLite connections and remove them again.
 * OtherProgram plays a second process holding the database, to show that a restore or compaction
 * never swaps the file away from under it.
 */
#include "ArchiveBytes.h"
#include "DamagedDatabase.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "core/backup/DatabaseBackup.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "waybills/logic/WaybillPrintingLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace archive_bytes;

namespace {

// The open is not checked; a missing file yields empty bytes, and parse then throws "archive ends
// early".
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void exec(const QString& sql) {
    QSqlQuery q(connMain());
    // ASSERT only returns from this helper, so the calling test keeps running after a failed
    // statement.
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
}

// Opens the file on a separate connection so the rows are read as stored on disk, not through the
// program's connection.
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
        // With automatic checkpoints off, the inserted rows stay in the -wal file, so a backup
        // that copied only the main file would lose them.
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

// Any warning fails the test. Answering false tells the backup not to go on.
bool noWarning(const QString& warning) {
    ADD_FAILURE() << "unexpected warning: " << warning.toStdString();
    return false;
}

// Yields the AppError text, or an empty string when nothing was thrown. Other exceptions pass
// through.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

} // namespace

TEST(DatabaseBackup, ArchiveHoldsTheLiveDatabaseAndTheNoteOnly) {
    const QStringList rows = {QStringLiteral("张三"), QStringLiteral("李四"),
                              QStringLiteral("王五")};
    Program program(rows);
    const QString dbPath = DbFileName;
    const QString tmp = TmpDir;
    const QString tvb = AppDir + QStringLiteral("out.tvb");
    TBackupFile component;
    ASSERT_TRUE(DatabaseBackup::backup(tvb, QStringLiteral("说明：月底"), component, noWarning));

    const Archive a = parse(readAll(tvb));
    // Two entries: the database and the note file readme.txt from the scratch folder.
    ASSERT_EQ(a.fileCount, 2);
    ASSERT_EQ(a.entries.size(), 2);
    QStringEncoder gbk("GBK");
    // Entry names are the absolute paths, lowercased and encoded as GBK.
    EXPECT_EQ(a.entries[0].name, gbk.encode(QFileInfo(dbPath).absoluteFilePath().toLower()));
    EXPECT_EQ(
        a.entries[1].name,
        gbk.encode(QFileInfo(tmp + QStringLiteral("readme.txt")).absoluteFilePath().toLower()));
    qint64 sum = 0;
    for (const Entry& e : a.entries)
        for (const Chunk& c : e.chunks)
            sum += c.piece.size();
    // The stored total is the sum of inflated piece sizes, not of the compressed payloads.
    EXPECT_EQ(a.totalSize, sum);
    // Nothing of the work is left in the scratch folder.
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // Another program folder restores it.
    TdmMain::closeConnection();
    // From here the app-dir globals point at the new folder, so the extraction goes under its
    // scratch folder.
    TempAppDir other;
    const auto extracted = DatabaseBackup::extract(tvb, component);
    ASSERT_TRUE(extracted);
    const QString folder = extracted->path();
    EXPECT_TRUE(folder.startsWith(TmpDir));
    const QString restored = DatabaseBackup::databaseIn(folder);
    ASSERT_FALSE(restored.isEmpty());
    // All three rows come back, including those that were only in the WAL, so the backup took in
    // the log.
    EXPECT_EQ(names(restored), rows);
    EXPECT_EQ(DatabaseBackup::readNote(folder), QStringLiteral("说明：月底"));
}

// Every table of the program's database, with every row, as text by table.
QMap<QString, QStringList> tableContents(QSqlDatabase db) {
    QMap<QString, QStringList> contents;
    QSqlQuery tables(db);
    tables.exec(QStringLiteral("select name from sqlite_master where type='table' and name not "
                               "like 'sqlite%'"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        QSqlQuery rows(db);
        EXPECT_TRUE(rows.exec(QStringLiteral("select * from \"%1\" order by rowid").arg(table)));
        QStringList& texts = contents[table.toLower()];
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << rows.value(i).toString();
            texts << values.join(u'|');
        }
    }
    return contents;
}

// The archive is the whole database: every table travels with its rows, the
// print log among them.
TEST(DatabaseBackup, EveryTableTravelsWithItsRows) {
    TempAppDir app;
    TdmMain::PrepareDatabase();
    exec(QStringLiteral("insert into expressList(FNo,toName) values('SF001','张三')"));
    exec(QStringLiteral("insert into expressList(FNo,toName) values('SF002','李四')"));
    WaybillPrintingLog::record({1, 2}, QStringLiteral("顺丰"), QStringLiteral("HP-1020"), 1);
    const QMap<QString, QStringList> live = tableContents(connMain());
    // Two print-log rows come from the one record call for waybills 1 and 2.
    ASSERT_EQ(live.value(QStringLiteral("printlog")).size(), 2);
    const QString tvb = AppDir + QStringLiteral("all.tvb");
    TBackupFile component;
    ASSERT_TRUE(DatabaseBackup::backup(tvb, QStringLiteral("全部"), component, noWarning));
    TdmMain::closeConnection();

    const auto extracted = DatabaseBackup::extract(tvb, component);
    ASSERT_TRUE(extracted);
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("restored"));
        db.setDatabaseName(DatabaseBackup::databaseIn(extracted->path()));
        ASSERT_TRUE(db.open());
        const QMap<QString, QStringList> restored = tableContents(db);
        // Same tables in both, and each table's rows match one for one.
        EXPECT_EQ(restored.keys(), live.keys());
        for (auto it = live.begin(); it != live.end(); ++it)
            EXPECT_EQ(restored.value(it.key()), it.value()) << it.key().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restored"));
}

TEST(DatabaseBackup, ReplaceKeepsTheOldDatabaseAsBak) {
    Program program({QStringLiteral("old")});
    const QString home = AppDir;
    TdmMain::closeConnection();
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
    // The expected stamp runs year, month, day, minute and second with no hour. A call one hour
    // later therefore gets the same stamp, and must choose another name, leaving the first .bak
    // intact.
    EXPECT_EQ(bak, DbFileName + QStringLiteral("_202506014207.bak"));
    // The replace closes the program's connection; reopening it is left to the caller.
    EXPECT_FALSE(TdmMain::isOpen());
    EXPECT_EQ(names(bak), QStringList{QStringLiteral("old")});
    EXPECT_EQ(names(DbFileName), QStringList{QStringLiteral("new")});
    // A second restore in the same minute of another hour keeps the first copy.
    const QString second = DatabaseBackup::replaceDatabase(incoming, at.addSecs(3600));
    EXPECT_NE(second, bak);
    EXPECT_EQ(names(bak), QStringList{QStringLiteral("old")});
    EXPECT_EQ(names(second), QStringList{QStringLiteral("new")});
}

TEST(DatabaseBackup, ReplaceRefusesADamagedDatabaseChangingNothing) {
    Program program({QStringLiteral("keep")});
    const QString junk = AppDir + QStringLiteral("junk.db");
    const QString damaged = AppDir + QStringLiteral("damaged.db");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Standard Jet DB not sqlite");
    f.close();
    WriteDamagedDatabase(damaged);
    // Neither a non-SQLite file nor a database that only fails its integrity check may replace the
    // live one. The connection stays open, the rows stay and no .bak is made.
    for (const QString& incoming : {junk, damaged}) {
        SCOPED_TRACE(incoming.toStdString());
        EXPECT_EQ(errorOf([&] { DatabaseBackup::replaceDatabase(incoming); }),
                  QStringLiteral("备份文件中的数据库文件已损坏，无法恢复！"));
        EXPECT_TRUE(TdmMain::isOpen());
        EXPECT_EQ(names(DbFileName), QStringList{QStringLiteral("keep")});
        EXPECT_TRUE(QDir(AppDir).entryList({QStringLiteral("*.bak")}).isEmpty());
    }
}

TEST(DatabaseBackup, BakOfADatabaseLeftMidWriteHoldsOnlyCommittedRows) {
    Program program({});
    TdmMain::closeConnection();
    const QString crashed = AppDir + QStringLiteral("crashed/");
    QDir().mkpath(crashed);
    {
        // A writer that spills uncommitted pages into the file, frozen in
        // the middle of its transaction: a copy of the file and its journal
        // is what a crash leaves on disk.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(DbFileName).constData(), &db), SQLITE_OK);
        // A two-page cache forces SQLite to spill uncommitted pages into the file mid-transaction,
        // and the delete journal keeps the originals in the -journal file.
        sqlite3_exec(db, "pragma journal_mode=delete; pragma cache_size=2;", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(db, "insert into t(name) values('committed')", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "begin; with recursive n(i) as (select 1 union all select i+1 from n "
                     "where i<3000) insert into t(name) select 'lost'||printf('%0200d',i) "
                     "from n; update t set name='changed' where name='committed';",
                     nullptr, nullptr, nullptr);
        // Copying the file and its journal while the transaction is still open gives a hot
        // journal, just as a crash leaves it.
        ASSERT_TRUE(QFile::copy(DbFileName, crashed + QStringLiteral("Tovenmark.db")));
        ASSERT_TRUE(QFile::copy(DbFileName + QStringLiteral("-journal"),
                                crashed + QStringLiteral("Tovenmark.db-journal")));
        sqlite3_close(db);
    }
    // The crashed copy becomes the program's database.
    SetAppDir(crashed);
    const QString incoming = AppDir + QStringLiteral("incoming.db");
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inc"));
        db.setDatabaseName(incoming);
        db.open();
        QSqlQuery(QStringLiteral("create table t(id integer primary key, name text)"), db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inc"));

    const QString bak = DatabaseBackup::replaceDatabase(incoming);
    EXPECT_EQ(DatabaseBackup::checkDatabase(bak), QString());
    // The .bak holds only the committed row, not 'changed' and not the 3000 spilled ones, so the
    // journal was rolled back before the file was kept. The journal itself is gone afterwards.
    EXPECT_EQ(names(bak), QStringList{QStringLiteral("committed")});
    EXPECT_FALSE(QFileInfo::exists(DbFileName + QStringLiteral("-journal")));
    EXPECT_TRUE(names(DbFileName).isEmpty());
}

TEST(DatabaseBackup, BackupNeverReplacesAnArchivedFile) {
    Program program({QStringLiteral("live")});
    const QString link = AppDir + QStringLiteral("link.tvb");
    ASSERT_TRUE(QFile::link(DbFileName, link));
    const QString dbUpper = AppDir + QStringLiteral("TOVENMARK.DB");
    // Besides the database itself: a symlink to it, its name in upper case, and the note file the
    // backup writes into the scratch folder.
    for (const QString& archive :
         {DbFileName, link, dbUpper, TmpDir + QStringLiteral("readme.txt")}) {
        SCOPED_TRACE(archive.toStdString());
        TBackupFile component;
        EXPECT_TRUE(errorOf([&] {
                        DatabaseBackup::backup(archive, QStringLiteral("n"), component, noWarning);
                    }).startsWith(QStringLiteral("备份文件不能覆盖要备份的文件：")));
        EXPECT_EQ(names(DbFileName), QStringList{QStringLiteral("live")});
    }
    // The refused backups leave no note file behind in the scratch folder.
    EXPECT_FALSE(QFileInfo::exists(TmpDir + QStringLiteral("readme.txt")));
}

TEST(DatabaseBackup, ADamagedDatabaseIsReportedBeforeTheArchiveIsWritten) {
    TempAppDir app;
    WriteDamagedDatabase(DbFileName);
    const QString tvb = AppDir + QStringLiteral("out.tvb");
    // The first pass declines the warning and must write nothing. The second accepts it and gets
    // the archive.
    for (const bool goOn : {false, true}) {
        QStringList warnings;
        TBackupFile component;
        const bool written =
            DatabaseBackup::backup(tvb, QStringLiteral("n"), component, [&](const QString& w) {
                warnings << w;
                return goOn;
            });
        EXPECT_EQ(written, goOn);
        EXPECT_EQ(QFileInfo::exists(tvb), goOn);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("数据库文件未通过完整性检查")));
        // The warning must be the program's own Chinese text, with no Latin letters from SQLite's
        // message.
        EXPECT_FALSE(warnings[0].contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << "SQLite's own English: " << warnings[0].toStdString();
    }
    // Neither pass leaves anything in the scratch folder.
    EXPECT_TRUE(QDir(TmpDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(DatabaseBackup, RestoreAndCompactionKeepALinkItsModeAndGroup) {
    struct stat shared {};
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restore" : "compaction");
        Program program({QStringLiteral("old")});
        TdmMain::closeConnection();
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("shop.db"));
        // The database file moves elsewhere, and a symlink takes its place in the program folder.
        ASSERT_TRUE(QFile::rename(DbFileName, real));
        ASSERT_TRUE(QFile::link(real, DbFileName));
        const QByteArray realName = QFile::encodeName(real);
        ASSERT_EQ(::chmod(realName.constData(), 0664), 0);
        // Any group other than our own shows whether it is kept.
        const gid_t group = getgid() == 100 ? 101 : 100;
        // chown may be refused when this user is not a member; the group is then not checked.
        const bool canChown = ::chown(realName.constData(), uid_t(-1), group) == 0;
        const QString incoming = AppDir + QStringLiteral("incoming.db");
        ASSERT_TRUE(QFile::copy(real, incoming));
        if (restore)
            DatabaseBackup::replaceDatabase(incoming);
        else
            ASSERT_TRUE(TdmMain::CompactDatabase(DbFileName, QString()));
        EXPECT_TRUE(QFileInfo(DbFileName).isSymLink());
        ASSERT_EQ(::stat(realName.constData(), &shared), 0);
        // The link survives, and the real file keeps mode 0664 and its group, so the new content
        // was written through the link.
        EXPECT_EQ(shared.st_mode & 0777, 0664u);
        if (canChown)
            EXPECT_EQ(shared.st_gid, group);
        // The incoming file is a copy of the real one, so 'old' is expected either way.
        EXPECT_EQ(names(DbFileName), QStringList{QStringLiteral("old")});
        // No compaction copies, named ~SM*, are left beside the real file.
        EXPECT_TRUE(QDir(elsewhere.path()).entryList({QStringLiteral("~SM*")}).isEmpty());
    }
}

namespace {

// A database of table t(id, name) in SQLite's default journal, as the
// program keeps it.
void writeDatabase(const QString& file, const QStringList& rows) {
    QFile::remove(file);
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table t(id integer primary key, name text)"));
        for (const QString& r : rows) {
            q.prepare(QStringLiteral("insert into t(name) values(?)"));
            q.addBindValue(r);
            q.exec();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

// Another program's connection on the database.
class OtherProgram {
public:
    explicit OtherProgram(const QString& file) {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.open();
    }
    ~OtherProgram() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString& sql) {
        // Fetches the connection without opening it again.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }

private:
    const QString m_name = QStringLiteral("other");
};

} // namespace

// A restore or the weekly compaction while another program uses the
// database: one writing (an import in its transaction) or holding it
// exclusively is waited for and then refused, changing nothing; one that
// only has it open goes on writing into the very database everybody else
// sees, never into a file swapped away from under it.
TEST(DatabaseBackup, RestoreAndCompactionNeverPullTheDatabaseFromUnderAnotherProgram) {
    struct Case {
        const char* what;
        bool restore;
        const char* hold; // what the other program is in the middle of; null: nothing
    };
    const Case cases[] = {
        {"restore, another program writing", true, "begin immediate"},
        {"restore, another program holding it exclusively", true, "begin exclusive"},
        {"restore, another program has it open", true, nullptr},
        {"compaction, another program writing", false, "begin immediate"},
        {"compaction, another program has it open", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempAppDir app;
        writeDatabase(DbFileName, {QStringLiteral("old")});
        const QString incoming = AppDir + QStringLiteral("incoming.db");
        writeDatabase(incoming, {QStringLiteral("new")});
        OtherProgram other(DbFileName);
        const QString theirs = QStringLiteral("insert into t(name) values('theirs')");
        // The other connection opens its transaction and inserts its row without committing, so
        // the restore or compaction meets a live write or an exclusive lock.
        if (c.hold) {
            ASSERT_TRUE(other.exec(QString::fromLatin1(c.hold)));
            ASSERT_TRUE(other.exec(theirs));
        }
        bool done = false;
        QString error;
        if (c.restore)
            error = errorOf([&] { done = !DatabaseBackup::replaceDatabase(incoming).isEmpty(); });
        else
            done = TdmMain::CompactDatabase(DbFileName, QString());
        // With a hold the other program commits now. Without one it inserts only now, after the
        // restore or compaction, to show where its writes land.
        EXPECT_TRUE(other.exec(c.hold ? QStringLiteral("commit") : theirs));

        EXPECT_EQ(done, !c.hold);
        if (c.restore && c.hold)
            EXPECT_TRUE(error.startsWith(QStringLiteral("数据库正被另一个程序使用")))
                << error.toStdString();
        // 'new' comes first only after a restore that went through. 'theirs' is always second, so
        // even after a restore the other connection wrote into the file the program now sees.
        const QString first = done && c.restore ? QStringLiteral("new") : QStringLiteral("old");
        EXPECT_EQ(names(DbFileName), (QStringList{first, QStringLiteral("theirs")}));
        const QStringList baks = QDir(AppDir).entryList({QStringLiteral("*.bak")});
        // A .bak holding the old rows exists only after a restore that went through.
        ASSERT_EQ(baks.size(), done && c.restore ? 1 : 0);
        if (!baks.isEmpty())
            EXPECT_EQ(names(AppDir + baks[0]), QStringList{QStringLiteral("old")});
    }
}

// The copy a backup archives is taken while others write between their
// moments of writing; when one holds the database for longer than the
// backup may wait, the backup says why it failed.
TEST(DatabaseBackup, TheCopyWaitsForWritersAndSaysWhyWhenItGivesUp) {
    TempAppDir app;
    writeDatabase(DbFileName, {QStringLiteral("old")});
    OtherProgram other(DbFileName);
    ASSERT_TRUE(other.exec(QStringLiteral("begin exclusive")));
    const QString copy = AppDir + QStringLiteral("copy.db");
    // With another connection holding it exclusively, the snapshot gives up and leaves no copy
    // file. After the commit the same call succeeds.
    const QString error = errorOf([&] { DatabaseBackup::snapshotDatabase(copy, 300); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("数据库正被另一个程序使用")))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    ASSERT_TRUE(other.exec(QStringLiteral("commit")));
    DatabaseBackup::snapshotDatabase(copy, 300);
    EXPECT_EQ(names(copy), QStringList{QStringLiteral("old")});
}

TEST(DatabaseBackup, LeftoversOfDeadProcessesGoLiveOnesStay) {
    TempAppDir app;
    const auto live = std::make_unique<ScratchFolder>(TmpDir);
    QFile(live->path() + QStringLiteral("Tovenmark.db")).open(QIODevice::WriteOnly);
    // Folders of killed owners are left to the kill test; here one that
    // never had a lock, from older versions.
    // Killed before it had written its id.
    const QString empty = TmpDir + QStringLiteral("T1234567.lock");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString unowned = TmpDir + QStringLiteral("T0000002");
    QDir().mkpath(unowned);
    const QString compactCopy = AppDir + QStringLiteral("~SMab12cd.tmp");
    QFile(compactCopy).open(QIODevice::WriteOnly);
    // A backup killed while writing its archive: the half-written file
    // beside the archive's name goes, the older archive and others stay.
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("月底.tvb"));
    // The archive, a half-written sibling with a random suffix, an older .bak, and a sibling of a
    // different archive name.
    for (const QString& name :
         {archive, archive + QStringLiteral(".a1B2c3"), archive + QStringLiteral(".bak"),
          out.filePath(QStringLiteral("x.tvb.a1B2c3"))})
        QFile(name).open(QIODevice::WriteOnly);
    const QString killed = TmpDir + QStringLiteral("T0000003");
    QDir().mkpath(killed);
    {
        QFile note(killed + QStringLiteral("/saved-file.txt"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        // The killed backup's folder records which archive it was writing. That is how its
        // half-written sibling is found, while x.tvb.a1B2c3 is left alone.
        note.write(archive.toUtf8());
    }

    DatabaseBackup::RemoveLeftovers();
    const QString liveName = QDir(live->path()).dirName();
    // Only the live scratch folder and its lock remain; the empty lock, the unowned folder and the
    // killed folder are gone.
    EXPECT_EQ(QDir(TmpDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{liveName, liveName + QStringLiteral(".lock")}));
    EXPECT_TRUE(QFileInfo::exists(live->path() + QStringLiteral("Tovenmark.db")));
    EXPECT_FALSE(QFileInfo::exists(compactCopy));
    EXPECT_TRUE(QFileInfo::exists(DbFileName));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("x.tvb.a1B2c3"), QStringLiteral("月底.tvb"),
                           QStringLiteral("月底.tvb.bak")}));
}

TEST(DatabaseBackup, TheNoteShownIsAtMost64KB) {
    QTemporaryDir dir;
    QFile readme(dir.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    // Four three-byte characters repeated 40000 times give 480000 UTF-8 bytes, far over the limit.
    readme.write(QStringLiteral("备份说明").repeated(40000).toUtf8());
    readme.close();
    const QString note = DatabaseBackup::readNote(dir.path());
    EXPECT_LE(note.toUtf8().size(), DatabaseBackup::MaxNoteBytes);
    // Between the limit minus 4 and the limit, with no replacement character, so the cut falls on
    // a whole UTF-8 character of at most 4 bytes.
    EXPECT_GT(note.toUtf8().size(), DatabaseBackup::MaxNoteBytes - 4);
    EXPECT_TRUE(note.startsWith(QStringLiteral("备份说明备份说明")));
    EXPECT_FALSE(note.contains(QChar::ReplacementCharacter));
}

TEST(DatabaseBackup, ArchiveSuffixAndProposedNames) {
    struct Case {
        QString chosen, expected;
    };
    // The suffix is added only when the file name has none. A dot in a folder name does not count,
    // and a foreign suffix such as .zip is kept as chosen.
    const Case cases[] = {
        {QStringLiteral("/data/备份"), QStringLiteral("/data/备份.tvb")},
        {QStringLiteral("/data/v1.2/备份"), QStringLiteral("/data/v1.2/备份.tvb")},
        {QStringLiteral("/data/备份.tvb"), QStringLiteral("/data/备份.tvb")},
        {QStringLiteral("/data/备份.zip"), QStringLiteral("/data/备份.zip")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseBackup::withArchiveSuffix(c.chosen), c.expected);
    const QDateTime t(QDate(2024, 1, 2), QTime(3, 4, 5));
    // The proposed name stamps year, month, day, hour and minute, each zero-padded, with no
    // seconds.
    EXPECT_EQ(DatabaseBackup::proposedArchiveName(t),
              QStringLiteral("Tovenmark数据备份_202401020405"));
    EXPECT_EQ(DatabaseBackup::defaultNote(t),
              QStringLiteral("备份时间：2024年01月02日03时04分\n说    明：常规备份"));
}
