/*
 * Tests how waybills travel between two program folders through an XML rowset file. Each test
 * builds one or more Installation objects and stores rows with addWaybill, writes the rows with
 * WaybillExchangeFile::write, builds another Installation, imports and reads the table back with
 * stored. The tests rely on the helpers and the exchange code working on the most recently built
 * Installation's database. Along the way they pin the duplicate rule (same number of the same
 * company, case-insensitive, with NULL, '' and 0 as one company), the company range check and the
 * all-or-nothing import. They also cover the command line and the browse page's dialogs.
 */
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/RowsetXml.h"
#include "core/SchemaUpgrade.h"
#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "waybills/exchange/WaybillExchangeActions.h"
#include "waybills/logic/WaybillExchangeFile.h"
#include "widgets/TFrmGaugeBar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A program folder with its database, optionally with a user-defined
// waybill column.
struct Installation {
    // Members are built before the constructor body, so this folder exists before PrepareDatabase
    // runs.
    TempAppDir dir;
    // An empty userColumn leaves the database as prepared; a name registers that column as a
    // user-defined varchar column of expressList.
    explicit Installation(const QString& userColumn = {}) {
        TdmMain::PrepareDatabase();
        if (!userColumn.isEmpty()) {
            ExecSQLParams("insert into customField(tableName,fieldName,fieldCaption,dataType) "
                          "values('expressList',?,'自定义','varchar')",
                          {userColumn});
            // Prepared a second time so the newly registered column is added to expressList; the
            // tests insert into it and select it by name afterwards.
            TdmMain::PrepareDatabase();
        }
    }
    // Each Installation closes the connection on destruction, so a loop body that builds one
    // leaves no open database behind for the next pass.
    ~Installation() { TdmMain::closeConnection(); }
    // Closes whatever connection is open, points the program folder at this installation and opens
    // its database file.
    void use() {
        TdmMain::closeConnection();
        SetAppDir(dir.path());
        ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    }
};

// Inserts one waybill and returns its ID, taken as the greatest ID in the table. Extra columns and
// values are appended pairwise, and the placeholder list is built to match: six names give
// "?,?,?,?,?,?". Returns 0 if the query yields no row.
qlonglong addWaybill(const QVariant& company, const QString& number, const QString& name,
                     const QVariantList& more = {}, const QStringList& columns = {}) {
    QStringList names{"shipType", "FNo", "FDate", "toName", "fromMemo"};
    // Every row gets the same date, and fromMemo gets a marker that the first test expects
    // imported rows to arrive without.
    QVariantList values{company, number, "2026-03-02 10:11:12", name, "不随文件"};
    names << columns;
    values << more;
    ExecSQLParams(QStringLiteral("insert into expressList(%1) values(%2)")
                      .arg(names.join(','), QStringList(names.size(), "?").join(',')),
                  values);
    QSqlQuery q = OpenQuery("select max(ID) from expressList");
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Returns one string per row in ID order, cells joined by '|' and NULL written as "NULL". A row of
// 3, "OLD1" and so on reads "3|OLD1|2026-03-02 10:11:12|已有|不随文件", so rows stored by an import
// follow the rows already there.
QStringList stored(const QString& columns = "shipType,FNo,FDate,toName,fromMemo") {
    QStringList out;
    QSqlQuery q = OpenQuery("select " + columns + " from expressList order by ID");
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? "NULL" : q.value(i).toString());
        out << cells.join('|');
    }
    return out;
}

// The output folder is a fixture member, so it outlives the Installations built inside a test body
// and a file written from one can be imported into the next.
class WaybillExchange : public ::testing::Test {
protected:
    QTemporaryDir out;
    QString file(const QString& name) const { return out.filePath(name); }
};

// Waybills written here arrive there with their values, numbered anew;
// the same file a second time brings nothing new.
TEST_F(WaybillExchange, WaybillsTravelAndArriveOnce) {
    Installation here("user_abcdef");
    // The name holds an apostrophe, an ampersand, double quotes and CR LF, all of which the file
    // must carry back unchanged; the user column gets a value too.
    const qlonglong a =
        addWaybill(3, "SF001", "张三 O'Brien & \"Co\"\r\n二楼", {"红色"}, {"user_abcdef"});
    // Stored but left out of the exported ID list.
    addWaybill(QVariant(), "", "无单号");
    const qlonglong c = addWaybill(5, "EMS9", "李四");
    WaybillExchangeFile::write(file("w.xml"), {c, a});

    const RowsetXml r = RowsetXml::readFile(file("w.xml"));
    EXPECT_EQ(r.columns.first().name, "ID");
    EXPECT_GE(r.indexOf("user_abcdef"), 0);
    EXPECT_EQ(r.value(0, "FNo").toString(), "EMS9"); // the order asked for
    EXPECT_EQ(r.value(1, "FDate").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12)));

    // A second installation with the same user column, so the column has somewhere to land.
    Installation there("user_abcdef");
    // A different number, so it makes neither file record a duplicate.
    addWaybill(3, "OLD1", "已有");
    int calls = 0;
    // The progress callback is expected with done = 0, 1, 2 and total = 2: once before the first
    // record and once after each.
    const auto result = WaybillExchangeFile::import(file("w.xml"), [&](int done, int total) {
        EXPECT_EQ(done, calls++);
        EXPECT_EQ(total, 2);
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(result.total, 2);
    EXPECT_EQ(result.imported, 2);
    // The existing row comes first, then the file's rows in file order with new IDs; fromMemo
    // arrives empty.
    EXPECT_EQ(
        stored(),
        QStringList({"3|OLD1|2026-03-02 10:11:12|已有|不随文件", "5|EMS9|2026-03-02 10:11:12|李四|",
                     "3|SF001|2026-03-02 10:11:12|张三 O'Brien & \"Co\"\r\n二楼|"}));
    EXPECT_EQ(stored("user_abcdef").last(), "红色");

    // Importing the same file again finds both records already stored.
    const auto again = WaybillExchangeFile::import(file("w.xml"));
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(stored().size(), 3);
}

// Which stored waybills make a record of the file a duplicate.
TEST_F(WaybillExchange, DuplicatesAreTheSameNumberOfTheSameCompany) {
    // Five waybills: the same number under two companies, one without a company, and two numbers
    // holding the LIKE wildcards % and _.
    Installation sender;
    addWaybill(1, "A-1", "");
    addWaybill(2, "A-1", "");
    addWaybill(QVariant(), "N-1", "");
    addWaybill(1, "100%", "");
    addWaybill(1, "x_y", "");
    WaybillExchangeFile::write(file("all.xml"), WaybillExchangeFile::allIds());
    // A copy of the file with the shipType column removed from the column list and, at the same
    // index, from every row.
    RowsetXml noCompany = RowsetXml::readFile(file("all.xml"));
    const int at = noCompany.indexOf("shipType");
    noCompany.columns.removeAt(at);
    for (auto& row : noCompany.rows)
        row.removeAt(at);
    noCompany.writeFile(file("nocompany.xml"));

    Installation receiver;
    addWaybill(1, "a-1", ""); // numbers compare without regard to case
    addWaybill(QVariant(), "N-1", "");
    // "100" and "xzy" would match "100%" and "x_y" if the numbers were compared as LIKE patterns.
    addWaybill(1, "100", ""); // "%" and "_" are characters, not patterns
    addWaybill(1, "xzy", "");
    const auto r = WaybillExchangeFile::import(file("all.xml"));
    // a-1 of company 1 and N-1 without a company match; everything else is new.
    EXPECT_EQ(r.imported, 3); // A-1 of company 2, 100%, x_y
    // mid(4) skips the four rows the receiver already held.
    EXPECT_EQ(stored("shipType,FNo").mid(4), QStringList({"2|A-1", "1|100%", "1|x_y"}));

    // Without a company column any company's waybill of that number counts.
    Installation third;
    // The third installation holds A-1 only under company 7.
    addWaybill(7, "A-1", "");
    const auto n = WaybillExchangeFile::import(file("nocompany.xml"));
    // With no company in the file both A-1 records match company 7's row, and the three imported
    // rows are stored with a NULL company.
    EXPECT_EQ(n.imported, 3); // N-1, 100%, x_y; both A-1 are taken
    EXPECT_EQ(stored("shipType,FNo"), QStringList({"7|A-1", "NULL|N-1", "NULL|100%", "NULL|x_y"}));
}

// A waybill without a company is the same waybill whether its company reads
// NULL, '' or 0: the start-up turns a NULL into 0, and the same file
// imported again must still find it.
TEST_F(WaybillExchange, NoCompanyIsOneAndTheSameWhateverItReads) {
    // null.xml carries the company as NULL, zero.xml as 0, for the same waybill.
    Installation sender;
    addWaybill(QVariant(), "N-1", "甲");
    WaybillExchangeFile::write(file("null.xml"), WaybillExchangeFile::allIds());
    ExecSQL("update expressList set shipType=0");
    WaybillExchangeFile::write(file("zero.xml"), WaybillExchangeFile::allIds());

    // The receiver holds the waybill once with each reading of "no company", and neither file may
    // add it again.
    for (const QVariant& stored : {QVariant(), QVariant(0), QVariant("")}) {
        SCOPED_TRACE(stored.toString().toStdString() + (stored.isNull() ? "NULL" : ""));
        Installation receiver;
        addWaybill(stored, "N-1", "甲");
        EXPECT_EQ(WaybillExchangeFile::import(file("null.xml")).imported, 0);
        EXPECT_EQ(WaybillExchangeFile::import(file("zero.xml")).imported, 0);
    }
    Installation receiver;
    // An empty installation takes the NULL-company record once.
    EXPECT_EQ(WaybillExchangeFile::import(file("null.xml")).imported, 1);
    // FixUps turns the stored NULL into 0, as the expectation on the next line shows, and a second
    // import must still count the 0 as the file's NULL.
    SchemaUpgrade::FixUps();
    EXPECT_EQ(stored("shipType,FNo"), QStringList{"0|N-1"});
    EXPECT_EQ(WaybillExchangeFile::import(file("null.xml")).imported, 0);
}

// A waybill without a number is a duplicate like any other: NULL and ''
// are the same missing number.
TEST_F(WaybillExchange, WaybillsWithoutANumberArriveOnce) {
    Installation here;
    // A null QString stores NULL; the second waybill stores an empty string.
    addWaybill(1, QString(), "甲");
    addWaybill(2, "", "乙");
    WaybillExchangeFile::write(file("unnumbered.xml"), WaybillExchangeFile::allIds());

    Installation there;
    EXPECT_EQ(WaybillExchangeFile::import(file("unnumbered.xml")).imported, 2);
    EXPECT_EQ(WaybillExchangeFile::import(file("unnumbered.xml")).imported, 0);
    // Both rows arrive with an empty number and are found again on the second import.
    EXPECT_EQ(stored("shipType,FNo,toName"), QStringList({"1||甲", "2||乙"}));
}

// A company key the column cannot hold (another program's file) would be
// stored and then left out of every export: the file is refused instead.
TEST_F(WaybillExchange, ACompanyKeyOutOfRangeStoresNothing) {
    // A file built by hand, each column made from a declaration of name, type and nullability, as
    // another program could write it.
    RowsetXml foreign;
    for (const char* item : {"shipType integer null", "FNo VarChar(20) null"})
        foreign.columns << RowsetXml::jetColumn("expressList", item);
    // The second record's company, 300, is past what the column holds.
    foreign.rows << QVariantList{3, "K1"} << QVariantList{300, "K2"};
    foreign.writeFile(file("wide.xml"));

    Installation here;
    // The message names the record (2) and the allowed range 0–255.
    EXPECT_EQ(
        AppErrorText([&] { WaybillExchangeFile::import(file("wide.xml")); }),
        "导入时遇到错误,错误信息：\r第2条记录：“快递公司”的值300超出了允许的范围（0～255）。");
    // The first record was within range yet is not stored either: the whole file is refused.
    EXPECT_TRUE(stored().isEmpty());
}

// Columns the statement names but the file lacks are stored as NULL; a
// failure half-way stores nothing of the file.
TEST_F(WaybillExchange, PartialFilesAndFailures) {
    // The file lacks shipType and FDate and has a user column this installation does not know.
    RowsetXml partial;
    for (const char* item :
         {"FNo VarChar(20) null", "toName VarChar(50) null", "user_zzzzzz VarChar(255) null"})
        partial.columns << RowsetXml::jetColumn("expressList", item);
    partial.rows << QVariantList{"P1", "王五", "他处的列"}
                 << QVariantList{"BAD", "赵六", QVariant()};
    partial.writeFile(file("partial.xml"));

    Installation here;
    // The trigger aborts the insert of the second record, after the first went in.
    ExecSQL("create trigger refuse before insert on expressList when new.FNo='BAD' "
            "begin select raise(abort,'坏单号'); end");
    const QString error = AppErrorText([&] { WaybillExchangeFile::import(file("partial.xml")); });
    EXPECT_TRUE(error.startsWith("导入时遇到错误,错误信息：\r")) << error.toStdString();
    EXPECT_TRUE(error.contains("坏单号"));
    // The first record is not kept either, and the trigger's message reaches the error text.
    EXPECT_TRUE(stored().isEmpty());

    ExecSQL("drop trigger refuse");
    // Without the trigger both records arrive, the unknown column notwithstanding.
    EXPECT_EQ(WaybillExchangeFile::import(file("partial.xml")).imported, 2);
    // The columns the file lacks are stored as NULL.
    EXPECT_EQ(stored("shipType,FNo,FDate,toName").first(), "NULL|P1|NULL|王五");

    QFile junk(file("junk.xml"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("<html/>");
    junk.close();
    // A well-formed XML file that is no rowset throws RowsetXml::Error from import.
    EXPECT_THROW(WaybillExchangeFile::import(file("junk.xml")), RowsetXml::Error);
}

// withExtension adds ".xml" only where the name lacks it, in any case, so "a.XML" is kept as it
// is.
TEST(WaybillExchangeNames, ProposedNameAndExtension) {
    EXPECT_EQ(
        WaybillExchangeFile::proposedFileName(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9))),
        "Tovenmark业务数据_202612130509");
    EXPECT_EQ(WaybillExchangeFile::withExtension("/tmp/a"), "/tmp/a.xml");
    EXPECT_EQ(WaybillExchangeFile::withExtension("/tmp/a.XML"), "/tmp/a.XML");
}

TEST_F(WaybillExchange, CommandLineExportsAndImports) {
    Installation here;
    const qlonglong a = addWaybill(1, "C1", "甲");
    addWaybill(1, "C2", "乙");
    const QString home = here.dir.path();
    // Closed so that the command-line runs below open the database file on their own.
    TdmMain::closeConnection();

    // Exports only waybill a; the path printed on standard output has ".xml" added.
    CliResult r = RunCli(home, "export-xml", {file("some"), "--ids", QString::number(a)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), file("some.xml"));
    r = RunCli(home, "export-xml", {file("all.xml"), "--all"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    Installation there;
    const QString away = there.dir.path();
    TdmMain::closeConnection();
    r = RunCli(away, "import-xml", {file("all.xml")});
    // A second import of the same file skips both records and reports them as skipped.
    EXPECT_EQ(r.out.trimmed(), "imported=2 skipped=0");
    r = RunCli(away, "import-xml", {file("all.xml")});
    EXPECT_EQ(r.out.trimmed(), "imported=0 skipped=2");

    // Exit code 1 is expected for a file that cannot be read, here a missing one and the database
    // file itself. Exit code 2 is expected for a usage error: no selection, an ID that is not a
    // number, or both --ids and --all.
    const struct {
        QString command;
        QStringList args;
        int exitCode;
        QString message;
    } cases[] = {
        {"import-xml", {file("missing.xml")}, 1, file("missing.xml")},
        {"import-xml", {home + "Tovenmark.db"}, 1, "文件格式不正确或已被破坏，无法导入！"},
        {"export-xml", {file("x.xml")}, 2, "用法"},
        {"export-xml", {file("x.xml"), "--ids", "1,x"}, 2, "不是运单ID"},
        {"export-xml", {file("x.xml"), "--ids", "1", "--all"}, 2, "用法"},
    };
    for (const auto& c : cases) {
        const CliResult e = RunCli(away, c.command, c.args);
        EXPECT_EQ(e.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(e.err.contains(c.message)) << e.err.toStdString();
    }
    // None of the failing exports leaves a file behind.
    EXPECT_FALSE(QFile::exists(file("x.xml")));
}

// The browse page's two entries: the listed waybills go out through a save
// dialog, a file comes in with a progress window and a closing count.
TEST_F(WaybillExchange, BrowseEntriesWriteAndReadThroughTheirDialogs) {
    // Records each dialog and message and answers them as scripted; a dialog with no answer queued
    // is treated as cancelled.
    PrompterGuard prompts;
    Installation here;
    const qlonglong a = addWaybill(3, "SF001", "张三");
    const qlonglong b = addWaybill(5, "EMS9", "李四");
    const QDateTime at(QDate(2026, 12, 13), QTime(14, 5, 9));

    // With no file chosen the action returns false after the one save dialog and writes nothing.
    EXPECT_FALSE(WaybillExchangeActions::nmayImpClick({a, b}, at));
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->last().kind, "saveFile");
    EXPECT_EQ(prompts->last().text, "*.xml|*.xml");
    EXPECT_EQ(prompts->last().initial, "Tovenmark业务数据_202612130509");
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    // Given without an extension; the action writes "listed.xml".
    prompts->answerFile(file("listed"));
    // The IDs come in the other order this time; the success message shows the path with native
    // separators.
    EXPECT_TRUE(WaybillExchangeActions::nmayImpClick({b, a}, at));
    EXPECT_EQ(prompts->last().kind, "inform");
    EXPECT_EQ(prompts->last().caption, "系统提示");
    EXPECT_EQ(prompts->last().text,
              "数据导出成功，文件保存在\r" + QDir::toNativeSeparators(file("listed.xml")));
    EXPECT_EQ(RowsetXml::readFile(file("listed.xml")).rows.size(), 2);

    // Holds SF001 of company 3 already, so the file's first record is a duplicate.
    Installation there;
    addWaybill(3, "SF001", "已有");
    QWidget page;
    int refreshed = 0;
    // Runs while the progress window is still up: the rows are stored, the count message has not
    // appeared yet and the gauge stands at 2 of 2.
    const auto afterImport = [&] {
        ++refreshed;
        EXPECT_EQ(stored().size(), 2) << "the list is re-read once the waybills are stored";
        EXPECT_NE(prompts->last().kind, "inform") << "the count comes after the list";
        const TFrmGaugeBar* gauge = page.findChild<TFrmGaugeBar*>();
        ASSERT_NE(gauge, nullptr);
        EXPECT_TRUE(gauge->isVisible());
        EXPECT_EQ(gauge->lblM->text(), "正在导入业务数据…");
        EXPECT_EQ(gauge->gM->maximum(), 2);
        EXPECT_EQ(gauge->gM->value(), 2);
    };
    prompts->clear();
    // The open dialog cancelled: nothing is read and the list is not refreshed.
    EXPECT_FALSE(WaybillExchangeActions::nImpDatClick(&page, afterImport));
    EXPECT_EQ(prompts->last().kind, "openFile");
    EXPECT_EQ(prompts->last().text, "*.xml|*.xml");
    EXPECT_EQ(refreshed, 0);

    const QString counted = "业务数据导入完毕，共有2条记录，导入成功%1条记录，\r"
                            "为避免覆盖，同一快递公司同一单号的记录不会被导入。";
    // The first pass stores EMS9 only; the second finds both records already there. Each pass
    // removes the gauge by the time it returns.
    for (const int imported : {1, 0}) {
        prompts->answerFile(file("listed.xml"));
        EXPECT_TRUE(WaybillExchangeActions::nImpDatClick(&page, afterImport));
        EXPECT_EQ(prompts->last().kind, "inform");
        EXPECT_EQ(prompts->last().caption, "提示");
        EXPECT_EQ(prompts->last().text, counted.arg(imported));
        EXPECT_EQ(page.findChild<TFrmGaugeBar*>(), nullptr);
    }
    EXPECT_EQ(refreshed, 2);

    QFile junk(file("junk.xml"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("<xml>not a recordset</xml>");
    junk.close();
    prompts->answerFile(file("junk.xml"));
    // A file that is not a rowset raises the Unreadable text as an application error, before the
    // list is refreshed or anything is stored.
    EXPECT_EQ(AppErrorText([&] { WaybillExchangeActions::nImpDatClick(&page, afterImport); }),
              WaybillExchangeFile::Unreadable);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(stored().size(), 2);
}

} // namespace
