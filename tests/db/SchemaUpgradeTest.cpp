/*
 * Tests how a database is prepared at start-up. The fixed tables are built, and the staging table
 * is kept as a temporary table of the connection. customField rows become user_ columns and
 * pick-list tables, and tables from older files gain their missing columns in place. The built-in
 * quick-fill rule sets are kept against version dates in SysPar.ini, and DataModuleCreate runs a
 * weekly compaction. SchemaTest gives each test a temporary application folder and closes the
 * connection afterwards. Its restart method closes the connection and runs PrepareDatabase again,
 * the same path a later program start takes. bloat leaves free pages behind so that a compaction
 * shows up as a smaller file.
 */
#include "core/SchemaUpgrade.h"
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/Settings.h"
#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSqlRecord>
#include <QSysInfo>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList tables() {
    QStringList names;
    // Internal sqlite_ tables are left out. The ordering ignores case, which is how the expected
    // list below is ordered.
    QSqlQuery q = OpenQuery("select name from sqlite_master where type='table' and name not like "
                            "'sqlite%' order by name collate nocase");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList columns(const QString& table) {
    QStringList names;
    // Columns come back in declared order, so the tests can check that added columns go at the
    // end.
    QSqlQuery q = OpenQuery("select name from pragma_table_info(?) order by cid", {table});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QVariant scalar(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q = OpenQuery(sql, values);
    // A query with no rows gives a null QVariant instead of failing inside the helper.
    return q.next() ? q.value(0) : QVariant();
}

QString today() {
    // The form a date default takes: today's date at midnight as text.
    return QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
}

class SchemaTest : public ::testing::Test {
protected:
    void TearDown() override { TdmMain::closeConnection(); }
    // A later start: definitions built again from the stored customField rows.
    void restart() {
        TdmMain::closeConnection();
        // PrepareDatabase opens the connection itself, so the tests call it without openConnection
        // first.
        TdmMain::PrepareDatabase();
    }
    TempAppDir dir;
};

TEST_F(SchemaTest, EmptyDatabaseGetsTheFixedTablesAndStagingTable) {
    TdmMain::PrepareDatabase();
    const QStringList expected = {
        "comsys",         "customField", "expressDetail", "expressList",      "fmtType",
        "fromInfo",       "pppgsets",    "ppvchfmt",      "ppvchfmt_BarCode", "printLog",
        "QuickWayDefine", "shipType",    "toInfo"};
    // Only stored tables are listed, so the temporary staging table is not among these 13.
    EXPECT_EQ(tables(), expected);
    // The staging table is the connection's own, not stored in the file.
    EXPECT_EQ(
        scalar("select count(*) from sqlite_temp_master where name='expressList_Edit'").toInt(), 1);
    // The staging table mirrors expressList column for column.
    EXPECT_EQ(columns("expressList"), columns("expressList_Edit"));
    EXPECT_EQ(columns("expressList").size(), 23);
    EXPECT_EQ(SchemaDefs.size(), 14);

    // Counter keys number themselves; defaults of the definitions apply.
    ExecSQL("insert into expressList(FNo) values ('A1')");
    ExecSQL("insert into expressList(FNo) values ('A2')");
    QSqlQuery q = OpenQuery("select ID, shipType, FDate, toName from expressList order by ID");
    ASSERT_TRUE(q.next());
    // Keys count up from 1. shipType defaults to 0, FDate to today at midnight, and toName to
    // empty text.
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toString(), today());
    EXPECT_EQ(q.value(3).toString(), "");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);

    // Text compares without regard to case, in keys too.
    ExecSQL("insert into fromInfo(FName) values ('Shop')");
    EXPECT_EQ(scalar("select count(*) from fromInfo where FName = 'SHOP'").toInt(), 1);
    ExecSQL("insert into customField(tableName, fieldName) values ('expressList', 'user_aaaaaa')");
    // The key on tableName and fieldName ignores case too, so the upper-case duplicate is refused.
    EXPECT_THROW(ExecSQL("insert into customField(tableName, fieldName) values ('EXPRESSLIST', "
                         "'USER_AAAAAA')"),
                 AppError);
    EXPECT_EQ(scalar("select count(*) from expressList where FNo in ('a1', 'a2')").toInt(), 2);

    // A key of several columns comes back as the names joined by commas, in key order.
    EXPECT_EQ(SchemaUpgrade::GetPrimaryKeyColumns("QuickWayDefine"), "FName,FRow");
    EXPECT_EQ(SchemaUpgrade::GetPrimaryKeyColumns("expressList_Edit"), "ID");
}

TEST_F(SchemaTest, StagingTableStartsEmptyAndAnUnchangedDatabaseIsLeftAlone) {
    TdmMain::PrepareDatabase();
    // schema_version changes with any schema edit, so an equal value after restart shows nothing
    // was rebuilt.
    const int version = scalar("PRAGMA schema_version").toInt();
    restart();
    EXPECT_EQ(scalar("PRAGMA schema_version").toInt(), version);

    // Rows left in the staging table go with the connection; a stored one
    // an older version left in the file goes at the next start.
    ExecSQL("insert into expressList_Edit(ID, FNo) values (7, 'left over')");
    restart();
    EXPECT_EQ(scalar("select count(*) from expressList_Edit").toInt(), 0);
    ExecSQL("drop table expressList_Edit");
    // An ordinary stored table of that name stands for one an older version left in the file. The
    // restart below must drop it and recreate the temporary table, empty and shaped like
    // expressList.
    ExecSQL("create table expressList_Edit (ID integer, FNo text)");
    ExecSQL("insert into expressList_Edit(ID, FNo) values (7, 'left over')");
    restart();
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name='expressList_Edit'").toInt(),
              0);
    EXPECT_EQ(scalar("select count(*) from expressList_Edit").toInt(), 0);
    EXPECT_EQ(columns("expressList_Edit"), columns("expressList"));
    EXPECT_EQ(SchemaUpgrade::GetPrimaryKeyColumns("expressList_Edit"), "ID");
}

TEST_F(SchemaTest, CustomFieldsBecomeColumnsAndPickListTables) {
    TdmMain::PrepareDatabase();
    // This row exists before the custom fields do, to show that it keeps null in them.
    ExecSQL("insert into expressList(FNo) values ('old')");
    // What the table carries besides its columns survives the rebuild that
    // gives a new column its default.
    ExecSQL("create index byNo on expressList(FNo)");
    ExecSQL("create view recent as select FNo from expressList");
    struct Row {
        const char* table;
        const char* field;
        const char* dataType;
        int fieldType;
    };
    // The fields with fieldType 1 and 2 get pick-list tables named after the field, with the
    // columns ID, FCode and FName, as the checks after the restart show.
    const Row rows[] = {
        {"expressList", "user_vchara", "VarChar", 0},
        {"expressList", "user_datetm", "DateTime", 0},
        {"expressList", "user_memoaa", "Memo", 1},
        {"expressDetail", "user_intpck", "Integer", 2},
        {"expressDetail", "user_moneya", "Money", 0},
    };
    for (const Row& r : rows)
        ExecSQLParams("insert into customField(tableName,fieldName,dataType,fieldType) "
                      "values (?,?,?,?)",
                      {r.table, r.field, r.dataType, r.fieldType});
    restart();

    const QStringList list = columns("expressList");
    // The new columns follow the 23 fixed ones, here in name order rather than in the order they
    // were inserted.
    EXPECT_EQ(list.mid(23), QStringList({"user_datetm", "user_memoaa", "user_vchara"}));
    EXPECT_EQ(columns("expressList_Edit"), list);
    EXPECT_EQ(columns("expressDetail"),
              QStringList({"ID", "ListID", "user_intpck", "user_moneya"}));
    EXPECT_EQ(columns("user_intpck"), QStringList({"ID", "FCode", "FName"}));
    EXPECT_EQ(columns("user_memoaa"), QStringList({"ID", "FCode", "FName"}));
    // VarChar becomes varchar(255) with an empty-text default, and the primary key clause follows
    // the last column.
    EXPECT_TRUE(SchemaUpgrade::Definition("expressList")
                    .contains("user_vchara varchar(255) null default \"\",Primary Key(ID)"));

    // The row that existed keeps null; new rows get the defaults.
    ExecSQL("insert into expressList(FNo) values ('new')");
    // The index and view made before the restart are still there after the rebuild that added the
    // columns.
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name in ('byNo','recent')").toInt(),
              2);
    EXPECT_EQ(scalar("select count(*) from recent").toInt(), 2);
    // The counter continues after the rebuild: the new row gets ID 2.
    EXPECT_EQ(scalar("select ID from expressList where FNo='new'").toInt(), 2);
    QSqlQuery q = OpenQuery("select FNo, user_datetm, user_vchara from expressList order by ID");
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(1).isNull());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), today());
    EXPECT_EQ(q.value(2).toString(), "");
    ExecSQL("insert into user_intpck(FCode) values ('c')");
    // In the pick-list table, ID counts from 1 like the fixed tables.
    EXPECT_EQ(scalar("select FName from user_intpck").toInt(), 0);
    EXPECT_EQ(scalar("select ID from user_intpck").toInt(), 1);
    // The staging table is recreated with the same defaults.
    ExecSQL("insert into expressList_Edit(ID) values (5)");
    EXPECT_EQ(scalar("select user_datetm from expressList_Edit").toString(), today());

    // Deleted definitions take their user_ columns and tables with them;
    // surplus columns and tables of other names stay.
    ExecSQL("alter table expressList add column extraCol varchar(5)");
    ExecSQL("create table myTable (a)");
    ExecSQL(
        "delete from customField where fieldName in ('user_vchara','user_datetm','user_intpck')");
    restart();
    // The surviving user_ column keeps its place before extraCol.
    EXPECT_EQ(columns("expressList").mid(23), QStringList({"user_memoaa", "extraCol"}));
    EXPECT_EQ(columns("expressDetail"), QStringList({"ID", "ListID", "user_moneya"}));
    EXPECT_TRUE(TableExists("myTable"));
    EXPECT_FALSE(TableExists("user_intpck"));
    EXPECT_TRUE(TableExists("user_memoaa"));
    // Both rows survive the dropped columns.
    EXPECT_EQ(scalar("select count(*) from expressList").toInt(), 2);
}

TEST_F(SchemaTest, UnsafeCustomFieldNamesAreNotSpliced) {
    TdmMain::PrepareDatabase();
    // Each of these rows is skipped whole. The field name carries SQL text, the data type carries
    // a second statement, and the third name lacks the user_ prefix. The checks below find
    // expressList still at 23 columns, comsys present and toInfo at its 10.
    ExecSQL("insert into customField(tableName,fieldName,dataType,fieldType) values "
            "('expressList','user_x default 1,Primary Key(FNo)) --','VarChar',1)");
    ExecSQL("insert into customField(tableName,fieldName,dataType,fieldType) values "
            "('expressList','user_okokok','Varchar(10);drop table comsys',0)");
    // A name without the user_ prefix could never be dropped again.
    ExecSQL("insert into customField(tableName,fieldName,dataType,fieldType) values "
            "('expressList','toInfo','Integer',1)");
    restart();
    EXPECT_EQ(columns("expressList").size(), 23);
    EXPECT_TRUE(TableExists("comsys"));
    EXPECT_EQ(columns("toInfo").size(), 10);
}

TEST_F(SchemaTest, OlderTablesGetMissingColumnsAndKeepTheirRows) {
    // The file is built by hand before PrepareDatabase to stand for an older release's database.
    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    // An older release: fewer columns, a narrower toCity, rows already there.
    ExecSQL("create table expressList (ID integer primary key autoincrement, FNo varchar(20), "
            "toCity varchar(5))");
    ExecSQL("insert into expressList(FNo, toCity) values ('1', 'abc')");
    ExecSQL("create table ppvchfmt (id integer primary key autoincrement, FCtrlName varchar(50), "
            "FFlag varchar(50))");
    // Two ggdVch rows and one other, for the fix-ups checked below.
    ExecSQL("insert into ppvchfmt(FCtrlName, FFlag) values ('ggdVch', '1x'), ('ggdVch', '3x'), "
            "('lbl', '2x')");
    // A NOT NULL column missing where rows exist: they take its default.
    ExecSQL("create table pppgsets (id integer primary key autoincrement, FCode varchar(50))");
    ExecSQL("insert into pppgsets(FCode) values ('VCHexpress_sign_user_1')");
    TdmMain::closeConnection();
    TdmMain::PrepareDatabase();
    // The columns added to the existing row read as empty text, not null, since a null would make
    // the whole concatenation null.
    EXPECT_EQ(scalar("select FFlag || '|' || FValue from pppgsets").toString(), "|");

    EXPECT_EQ(columns("expressList").size(), 23);
    // Existing columns keep their places at the front.
    EXPECT_EQ(columns("expressList").mid(0, 3), QStringList({"ID", "FNo", "toCity"}));
    // Fix-ups fill what the new columns left null.
    EXPECT_EQ(scalar("select shipType from expressList").toInt(), 0);
    // The old row keeps a null FDate; the date default applies only to rows inserted later.
    EXPECT_TRUE(scalar("select FDate from expressList").isNull());
    EXPECT_EQ(scalar("select count(*) from ppvchfmt where FLayout = 1").toInt(), 2);
    // After the upgrade the 1x row is gone, leaving 3x and 2x, and two rows carry FLayout 1.
    EXPECT_EQ(scalar("select group_concat(FFlag) from ppvchfmt").toString(), "3x,2x");
    // Eight characters are stored and read back in toCity, which the old table declared as
    // varchar(5).
    ExecSQL("update expressList set toCity = '乌鲁木齐市天山区' where FNo = '1'");
    EXPECT_EQ(scalar("select toCity from expressList").toString(), "乌鲁木齐市天山区");
}

TEST_F(SchemaTest, QuickFillRuleSetsFollowTheirVersionDates) {
    const QString sysPar = AppDir + "SysPar.ini";
    struct Case {
        const char* stored; // "" = key missing
        bool replaced;
    };
    const Case cases[] = {
        {"", true}, {"2009-2-17", false}, {"2009-2-16", true}, {"2010-1-1", false}};
    for (const Case& c : cases) {
        // Each case starts from no ini file, then a fresh database built by PrepareDatabase, which
        // installs the built-in sets.
        QFile::remove(sysPar);
        TdmMain::PrepareDatabase();
        ExecSQL("update QuickWayDefine set FDefine='mine' where FName='淘宝'");
        // The 有啊 set is expected to be gone after FixUps in every case.
        ExecSQL("insert into QuickWayDefine(FName,FRow,FDefine) values ('有啊',1,'x')");
        if (*c.stored)
            WriteIniStrings(sysPar, "QuickWayDefine", {"淘宝_LastVer"}, {c.stored});
        else
            QFile::remove(sysPar);
        // FixUps alone, without a restart, applies the version rules.
        SchemaUpgrade::FixUps();
        const QString define =
            scalar("select FDefine from QuickWayDefine where FName='淘宝' and FRow=1").toString();
        EXPECT_EQ(define == "mine", !c.replaced) << c.stored;
        EXPECT_EQ(ReadIniString(sysPar, "QuickWayDefine", "淘宝_LastVer"),
                  c.replaced ? "2009-2-17" : c.stored);
        EXPECT_EQ(scalar("select count(*) from QuickWayDefine where FName='有啊'").toInt(), 0);
        TdmMain::closeConnection();
        // The database file is removed so that the next case builds a new one.
        QFile::remove(DbFileName);
    }
}

TEST_F(SchemaTest, BuiltInRuleRowsAndRestoringWithoutVersion) {
    TdmMain::PrepareDatabase();
    struct Case {
        QString name;
        QString define;
    };
    // Each built-in set has exactly one row, with FRow 1 and isDefault 0, and a version key in
    // SysPar.ini.
    const Case cases[] = {
        {"淘宝", "{0} \uFF0C{4} \uFF0C{3}\uFF0C{1} \uFF0C{5}"},
        {"拍拍", "{0}\uFF0C{4}\uFF0C{3}\uFF0C{1}\uFF0C{5}"},
        {"淘宝(发货管理)", "{10}   {1}\uFF0C {5}\uFF0C {0}\uFF0C {3}   {4}"},
    };
    const QString sysPar = AppDir + "SysPar.ini";
    for (const Case& c : cases) {
        QSqlQuery q = OpenQuery("select FRow, FDefine, isDefault from QuickWayDefine where FName=?",
                                {c.name});
        ASSERT_TRUE(q.next()) << c.name.toStdString();
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toString(), c.define);
        EXPECT_EQ(q.value(2).toInt(), 0);
        EXPECT_FALSE(q.next());
        EXPECT_FALSE(ReadIniString(sysPar, "QuickWayDefine", c.name + "_LastVer").isEmpty());
    }
    ExecSQL("update QuickWayDefine set FDefine='mine'");
    ExecSQL("insert into QuickWayDefine(FName,FRow,FDefine) values ('拍拍',2,'extra')");
    // The named set is replaced whole, so the extra FRow 2 row goes and only the built-in define
    // remains.
    SchemaUpgrade::InstallQuickWaySet("拍拍");
    EXPECT_EQ(
        scalar("select group_concat(FDefine) from QuickWayDefine where FName='拍拍'").toString(),
        cases[1].define);
    // A name with no built-in set changes nothing: the two rows still holding 'mine' stay.
    SchemaUpgrade::InstallQuickWaySet("mine-only");
    EXPECT_EQ(scalar("select count(*) from QuickWayDefine where FDefine='mine'").toInt(), 2);
}

// ---- start-up: compaction and connection ----

QString bloat() {
    // Leaves free pages behind so that a compaction makes the file smaller.
    EXPECT_TRUE(TdmMain::openConnection(DbFileName));
    // Fifty 4000-character rows written in one transaction and then dropped leave free pages in
    // the file.
    ExecSQL("create table junk (a)");
    ExecSQL("begin");
    for (int i = 0; i < 50; ++i)
        ExecSQLParams("insert into junk values (?)", {QString(4000, QChar('x'))});
    ExecSQL("commit");
    ExecSQL("drop table junk");
    TdmMain::closeConnection();
    return DbFileName;
}

class StartTest : public SchemaTest {};

TEST_F(StartTest, WeeklyCompactionFollowsTheLastDate) {
    const QString sysPar = AppDir + "SysPar.ini";
    const QDate now = QDate::currentDate();
    struct Case {
        QString last;
        bool compacts;
    };
    // Compaction runs when the last date is seven or more days old or cannot be read as a date.
    // Both the yyyy-MM-dd and yyyy-M-d forms are read. When it runs, the date is rewritten as
    // today in yyyy-MM-dd form.
    const Case cases[] = {
        {now.addDays(-6).toString("yyyy-MM-dd"), false},
        {now.addDays(-7).toString("yyyy-MM-dd"), true},
        {now.addDays(-1).toString("yyyy-M-d"), false},
        {"no date", true},
        {"", true},
    };
    for (const Case& c : cases) {
        bloat();
        WriteIniStrings(sysPar, "PARAM", {"LastCompactDate"}, {c.last});
        const qint64 before = QFileInfo(DbFileName).size();
        PrompterGuard prompter;
        ASSERT_TRUE(TdmMain::DataModuleCreate()) << c.last.toStdString();
        // The start-up asks the user nothing, whether or not it compacts.
        EXPECT_TRUE(prompter->calls().isEmpty());
        EXPECT_EQ(QFileInfo(DbFileName).size() < before, c.compacts) << c.last.toStdString();
        EXPECT_EQ(ReadIniString(sysPar, "PARAM", "LastCompactDate"),
                  c.compacts ? now.toString("yyyy-MM-dd") : c.last);
        // The 13 fixed tables are in place after each start-up.
        EXPECT_EQ(tables().size(), 13);
        TdmMain::closeConnection();
    }
    // No files matching ~SM* are left in the application folder after the runs.
    EXPECT_TRUE(QDir(AppDir).entryList({"~SM*"}).isEmpty());
}

void writeLock(const QString& name, qint64 pid) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines follow QLockFile's layout of process id, application name and host name, so the
    // file reads as held by that process on this machine.
    f.write(QByteArray::number(pid) + "\nother\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

TEST_F(StartTest, CompactionStaysAwayFromAFileAnotherProcessHolds) {
    const QString lock = TdmMain::lockFileName(DbFileName);
    EXPECT_EQ(lock, AppDir + "Tovenmark.ldb");

    QProcess finished;
    finished.start("true");
    ASSERT_TRUE(finished.waitForFinished());
    // The id of a process that has already exited makes the lock read as stale.
    const qint64 deadPid = finished.processId();

    struct Case {
        const char* what;
        std::function<void()> hold;
        bool compacts;
    };
    std::unique_ptr<QLockFile> own;
    const Case cases[] = {
        {"no lock", [] {}, true},
        {"live foreign process", [&] { writeLock(lock, 1); }, false},
        {"this process",
         [&] {
             own = std::make_unique<QLockFile>(lock);
             ASSERT_TRUE(own->tryLock());
         },
         true},
        {"stale", [&] { writeLock(lock, deadPid > 0 ? deadPid : 999999); }, true},
    };
    for (const Case& c : cases) {
        bloat();
        const qint64 before = QFileInfo(DbFileName).size();
        c.hold();
        EXPECT_EQ(TdmMain::CompactDatabase(DbFileName, DbPassword), c.compacts) << c.what;
        EXPECT_EQ(QFileInfo(DbFileName).size() < before, c.compacts) << c.what;
        // The own lock is released and the file removed so that each case starts unheld.
        own.reset();
        QFile::remove(lock);
    }

    // Through the start-up: the date stays as it was.
    bloat();
    // With a live foreign lock, DataModuleCreate still succeeds but skips the compaction, so the
    // old date is kept.
    writeLock(lock, 1);
    WriteIniStrings(AppDir + "SysPar.ini", "PARAM", {"LastCompactDate"}, {"2001-1-1"});
    ASSERT_TRUE(TdmMain::DataModuleCreate());
    EXPECT_EQ(ReadIniString(AppDir + "SysPar.ini", "PARAM", "LastCompactDate"), "2001-1-1");
    // A file that does not exist cannot be compacted, so the call reports false.
    EXPECT_FALSE(TdmMain::CompactDatabase(AppDir + "missing.db", {}));
}

TEST_F(StartTest, ConnectionFailureIsShownAndEndsTheStart) {
    {
        QFile f(DbFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file of 4096 'z' bytes is no database, so connecting fails.
        f.write(QByteArray(4096, 'z'));
    }
    WriteIniStrings(AppDir + "SysPar.ini", "PARAM", {"LastCompactDate"},
                    {QDate::currentDate().toString("yyyy-MM-dd")});
    PrompterGuard prompter;
    EXPECT_FALSE(TdmMain::DataModuleCreate());
    // Exactly one error prompt is shown. Its text starts with the fixed message and carries the
    // driver's message after the \r.
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().kind, "error");
    EXPECT_EQ(prompter->last().caption, "错误");
    EXPECT_TRUE(prompter->last().text.startsWith("连接数据库失败，错误信息：\r"));
    EXPECT_GT(prompter->last().text.size(), QString("连接数据库失败，错误信息：\r").size());
    // The connection is left closed after the failure.
    EXPECT_FALSE(TdmMain::isOpen());
}

TEST_F(StartTest, SchemaErrorsAreThrownAfterTheConnectionIsOpen) {
    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    // A view named like a fixed table cannot take the columns it lacks.
    ExecSQL("create view comsys as select 1 as id");
    TdmMain::closeConnection();
    // A schema error is thrown rather than shown in a prompt, and the connection it ran on stays
    // open.
    EXPECT_THROW(TdmMain::DataModuleCreate(), AppError);
    EXPECT_TRUE(TdmMain::isOpen());
}

} // namespace
