/*
 * Tests WaybillImport::run on in-memory tables and files, ImportMapping parsing, saving and
 * loading per kind, and the command line run as a separate process. SetUp adds five companies with
 * IDs 1 to 5 in list order. stored() reads expressList back by column name in ID order. sheet()
 * builds a table whose positional columns are sized by the first row, so every table needs at
 * least one row. The command-line tests close the test's own connection around each run and reopen
 * it to read the stored rows.
 */
#include "exchange/import/WaybillImport.h"
#include "ImportFixtures.h"
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/IniFile.h"
#include "core/TdmMain.h"
#include "exchange/readers/SheetReader.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class WaybillImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        TdmMain::PrepareDatabase();
        const QStringList companies = {"顺丰速运", "圆通速递", "中通快递", "申通快递", "韵达快递"};
        // IDs follow list order, so a company's position plus one is its shipType, as checked in
        // the first test.
        for (int i = 0; i < companies.size(); ++i)
            ExecSQLParams("insert into shipType(ID,shipName) values (?,?)", {i + 1, companies[i]});
    }
    void TearDown() override { TdmMain::closeConnection(); }

    // Rows of expressList in ID order, each column by name.
    static QList<QVariantMap> stored() {
        QList<QVariantMap> rows;
        QSqlQuery q = OpenQuery("select * from expressList order by ID");
        while (q.next()) {
            QVariantMap row;
            for (const char* c :
                 {"shipType",   "FNo",          "FDate",    "fromName", "fromAdd", "fromUnit",
                  "fromMPhone", "fromUNMPhone", "fromZip",  "fromCity", "toName",  "toAdd",
                  "toUnit",     "toUnMPhone",   "toMphone", "toZip",    "toCity",  "innerGoods",
                  "FMemo",      "FMemo2",       "clientID"})
                row.insert(c, q.value(c));
            rows << row;
        }
        return rows;
    }

    static SheetTable sheet(const QList<QVariantList>& rows) {
        SheetTable t;
        t.rows = rows;
        t.columns = SheetTable::positionalColumns(int(rows.first().size()));
        return t;
    }

    TempAppDir dir;
};

// Maps twelve items to columns 1 to 12 of the waybill sheet files.
const QString WaybillMap = "快递公司=1,日期=2,单号=3,收件人姓名=4,收件人地址=5,收件人电话=6,"
                           "收件人手机=7,收件人邮编=8,目的地=9,内件说明=10,备注=11,客户ID=12";

TEST_F(WaybillImportTest, LibreOfficeWaybillsStoreEveryField) {
    const QList<QStringList> csv = WaybillCsv();
    const QStringList company = {"顺丰速运", "圆通速递", "中通快递", "申通快递", "韵达快递"};
    for (const char* file : {"made/waybills-lo.xls", "made/waybills-lo.xlsx"}) {
        SCOPED_TRACE(file);
        ExecSQL("delete from expressList");
        SheetTable table = SheetReader::readSheet(SharedFixture(QString("import/") + file));
        // Both files give 30 stored rows that match the CSV record for record. Dates without a
        // time get " 00:00:00". The sender stays blank when the default sender is off.
        table.rows.removeFirst(); // the titles, deleted in the grid by the user
        const auto result = WaybillImport::run(table, ImportMapping::parse(WaybillMap), false);
        EXPECT_EQ(result.imported, 30);
        EXPECT_EQ(result.skipped, 0);
        const QList<QVariantMap> rows = stored();
        ASSERT_EQ(rows.size(), 30);
        for (int r = 0; r < 30; ++r) {
            const QStringList& want = csv[r + 1];
            const QVariantMap& got = rows[r];
            SCOPED_TRACE(r);
            EXPECT_EQ(got["shipType"].toInt(), int(company.indexOf(want[0]) + 1));
            EXPECT_EQ(got["FDate"].toString(), want[1] + " 00:00:00");
            const char* const columns[] = {"FNo",      "toName",  "toAdd",  "toUnMPhone",
                                           "toMphone", "toZip",   "toCity", "innerGoods",
                                           "FMemo",    "clientID"};
            for (int c = 0; c < 10; ++c)
                EXPECT_EQ(got[columns[c]].toString(), want[c + 2]) << columns[c];
            EXPECT_EQ(got["fromName"].toString(), "");
        }
    }
}

// Titles are imported like any other row: an unknown company gives shipType 0, and a cell that is
// no date gives today. The empty row and the sender-only row are skipped: 3 imported, 2 skipped.
// New numbers continue after the largest stored one, 201001010007, so they run 008 to 010.
TEST_F(WaybillImportTest, RowsBecomeWaybillsByTheMappingsRules) {
    ExecSQL("insert into expressList(FNo) values ('201001010007')");
    ExecSQL("insert into fromInfo(FName,fromName,fromAdd,fromCity,isDefault) "
            "values ('店','王店主','杭州市西湖区','杭州',1)");
    const QString today = QDate::currentDate().toString("yyyy-MM-dd 00:00:00");
    // Titles are a row like any other; an empty row and a row with only a
    // sender are no waybills.
    const SheetTable table = sheet({
        {"快递公司", "日期", "姓名", "省市", "街道", "寄件人"},
        {"顺丰速运", QDate(2024, 3, 5), "张三", "北京市", "建国路1号", "赵"},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"不存在的快递", "明天", "李四", "上海市", QVariant(), "钱"},
        {"圆通速递", "2024-2-29 13:05:00", QVariant(), QVariant(), QVariant(), "孙"},
    });
    // "4+5+9" joins columns 4 and 5 in order. Column 9 lies beyond the six columns and adds
    // nothing, so row 3 gets 上海市 alone.
    ImportMapping mapping = ImportMapping::parse("快递公司=1,日期=2,收件人姓名=3,收件人地址=4+5+9,"
                                                 "寄件人姓名=6");
    for (bool defaultSender : {false, true}) {
        SCOPED_TRACE(defaultSender);
        ExecSQL("delete from expressList where FNo<>'201001010007'");
        const auto result = WaybillImport::run(table, mapping, defaultSender);
        EXPECT_EQ(result.imported, 3);
        EXPECT_EQ(result.skipped, 2);
        QList<QVariantMap> rows = stored();
        ASSERT_EQ(rows.size(), 4);
        rows.removeFirst();
        EXPECT_EQ(rows[0]["FNo"], "201001010008");
        EXPECT_EQ(rows[1]["FNo"], "201001010009");
        EXPECT_EQ(rows[2]["FNo"], "201001010010");
        EXPECT_EQ(rows[0]["toName"], "姓名");
        EXPECT_EQ(rows[0]["shipType"].toInt(), 0);
        EXPECT_EQ(rows[0]["FDate"], today);
        EXPECT_EQ(rows[1]["toAdd"], "北京市建国路1号");
        EXPECT_EQ(rows[1]["shipType"].toInt(), 1);
        EXPECT_EQ(rows[1]["FDate"], "2024-03-05 00:00:00");
        EXPECT_EQ(rows[2]["shipType"].toInt(), 0);
        EXPECT_EQ(rows[2]["FDate"], today);
        EXPECT_EQ(rows[2]["toAdd"], "上海市");
        // With the default sender on, the sender comes from the fromInfo row marked isDefault,
        // city included. Without it, column 6 gives 赵 and the city stays blank.
        EXPECT_EQ(rows[1]["fromName"], defaultSender ? "王店主" : "赵");
        EXPECT_EQ(rows[1]["fromCity"], defaultSender ? "杭州" : "");
    }
}

// A postcode read as the number 50000.0 is stored padded to six digits, 050000. A postcode typed
// as text, 7001, is kept as written.
TEST_F(WaybillImportTest, PostcodesTypedAsNumbersGetTheirLeadingZerosBack) {
    const SheetTable table = sheet({{"甲", 50000.0, "010010"}, {"乙", 100022.0, "7001"}});
    WaybillImport::run(table, ImportMapping::parse("收件人姓名=1,收件人邮编=2,寄件人邮编=3"),
                       false);
    EXPECT_EQ(stored()[0]["toZip"], "050000");
    EXPECT_EQ(stored()[1]["toZip"], "100022");
    EXPECT_EQ(stored()[0]["fromZip"], "010010");
    EXPECT_EQ(stored()[1]["fromZip"], "7001"); // typed as text: left as the user wrote it
}

// With expressList empty, the first generated number is today's yyyyMMdd followed by 0000, then
// 0001. Once 单号 is mapped, the sheet's own values are stored, so the fourth row is A2.
TEST_F(WaybillImportTest, FirstNumberOfAnEmptyTableIsTodaysAndNumbersOnlyFillABlankMapping) {
    const SheetTable table = sheet({{"A1", "甲"}, {"A2", "乙"}});
    WaybillImport::run(table, ImportMapping::parse("收件人姓名=2"), false);
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    EXPECT_EQ(stored()[0]["FNo"], day + "0000");
    EXPECT_EQ(stored()[1]["FNo"], day + "0001");
    WaybillImport::run(table, ImportMapping::parse("收件人姓名=2,单号=1"), false);
    EXPECT_EQ(stored()[3]["FNo"], "A2");
}

// Each of x, 0, -2 and 1.5 raises the same AppError and stores nothing. Within a "+" value, only
// parts that name an existing column count: 3+x+0+7 keeps column 3. An unknown item name makes
// parse throw.
TEST_F(WaybillImportTest, WrongMappingStopsBeforeAnythingIsStored) {
    const SheetTable table = sheet({{"1", "张三", "北京"}});
    const QString message = "Tovenmark项目[收件人地址]的对应列号输入有误，\r"
                            "必须是大于0的正整数，如果没有对应列，请留空！";
    for (const char* bad : {"x", "0", "-2", "1.5"}) {
        SCOPED_TRACE(bad);
        ImportMapping mapping = ImportMapping::parse("收件人姓名=2");
        mapping.setValue("收件人地址", bad);
        try {
            WaybillImport::run(table, mapping, false);
            ADD_FAILURE() << "imported";
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), message);
        }
    }
    EXPECT_TRUE(stored().isEmpty());
    // Within a "+" value, parts that are no column number are passed over.
    ImportMapping lenient = ImportMapping::parse("收件人姓名=2,收件人地址=3+x+0+7");
    WaybillImport::run(table, lenient, false);
    EXPECT_EQ(stored()[0]["toAdd"], "北京");
    EXPECT_THROW(ImportMapping::parse("收件人=2"), AppError);
}

// The trigger aborts the third insert, and the rows of 张三 and 李四 are gone as well, so the import
// writes all its rows or none.
TEST_F(WaybillImportTest, AFailureHalfWayLeavesNoRowBehind) {
    ExecSQL("create trigger refuse before insert on expressList when new.toName='坏' "
            "begin select raise(abort, 'refused'); end");
    const SheetTable table = sheet({{"张三"}, {"李四"}, {"坏"}, {"王五"}});
    EXPECT_THROW(WaybillImport::run(table, ImportMapping::parse("收件人姓名=1"), false), AppError);
    EXPECT_TRUE(stored().isEmpty());
}

// Each kind keeps its own ini file under ConfigDir, and a kind never saved loads blank. The
// Paradox kind reads TfrmImp_STANDARD.ini.
TEST_F(WaybillImportTest, MappingIsKeptPerKindAndOlderNamesAreTakenOver) {
    ImportMapping excel = ImportMapping::parse("收件人姓名=4,收件人地址=5+6");
    excel.save(ImportMapping::Kind::Excel);
    EXPECT_TRUE(QFile::exists(ConfigDir + "TfrmImp_Excel.ini"));
    EXPECT_EQ(ImportMapping::load(ImportMapping::Kind::Excel).value("收件人地址"), "5+6");
    EXPECT_TRUE(ImportMapping::load(ImportMapping::Kind::Access).isBlank("收件人姓名"));

    // A file of an older release: the two place items under their old names.
    IniFile old(ImportMapping::fileName(ImportMapping::Kind::Paradox));
    // Older item names are loaded as the new ones: 寄件人始发地 becomes 始发地 and 收件人始发地 becomes 目的地.
    old.setValue("valList", "寄件人始发地", "7");
    old.setValue("valList", "收件人始发地", "8");
    old.setValue("valList", "单号", "1");
    ASSERT_TRUE(old.save());
    EXPECT_TRUE(
        ImportMapping::fileName(ImportMapping::Kind::Paradox).endsWith("TfrmImp_STANDARD.ini"));
    const ImportMapping upgraded = ImportMapping::load(ImportMapping::Kind::Paradox);
    EXPECT_EQ(upgraded.value("始发地"), "7");
    EXPECT_EQ(upgraded.value("目的地"), "8");
    EXPECT_EQ(upgraded.value("单号"), "1");
    EXPECT_TRUE(upgraded.isBlank("快递公司"));
    // Saved again, the new names hold, also when the user cleared one.
    ImportMapping cleared = upgraded;
    // After a save, the cleared 始发地 loads blank and is not filled again from its older name.
    cleared.setValue("始发地", "");
    cleared.save(ImportMapping::Kind::Paradox);
    EXPECT_TRUE(ImportMapping::load(ImportMapping::Kind::Paradox).isBlank("始发地"));
    EXPECT_EQ(ImportMapping::load(ImportMapping::Kind::Paradox).value("目的地"), "8");
    EXPECT_EQ(ImportMapping::items().size(), 21);
}

TEST_F(WaybillImportTest, CommandLineListsSheetsAndImports) {
    // The test's connection is closed while child processes run and reopened only to count what
    // they stored.
    TdmMain::closeConnection();
    const QString xlsx = SharedFixture("import/made/waybills-lo.xlsx");
    const CliRun sheets = RunCli({"sheets", SharedFixture("import/xlsx/calamine-issues.xlsx")});
    EXPECT_EQ(sheets.code, 0) << sheets.err.toStdString();
    // The sheets command prints each sheet name on its own line.
    EXPECT_EQ(sheets.out, "datatypes\nSheet1\nissue2\nissue5\nissue6\nspc_chrs\n");

    const CliRun bad =
        RunCli({"import", xlsx, "--map", "收件人姓名=4,收件人地址=x", "--app-dir", dir.path()});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains("Tovenmark项目[收件人地址]的对应列号输入有误"))
        << bad.err.toStdString();
    const CliRun unreadable = RunCli(
        {"import", BrokenWorkbook(dir.path()), "--map", "收件人姓名=1", "--app-dir", dir.path()});
    EXPECT_EQ(unreadable.code, 1);
    EXPECT_TRUE(unreadable.err.contains("无法读取")) << unreadable.err.toStdString();

    const CliRun ok = RunCli({"import", xlsx, "--sheet", "waybills-lo", "--map", WaybillMap,
                              "--skip-rows", "1", "--default-sender", "--app-dir", dir.path()});
    EXPECT_EQ(ok.code, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, "imported=30 skipped=0\n");
    TdmMain::PrepareDatabase();
    EXPECT_EQ(stored().size(), 30);
}

// Two imports without a number column at once: each takes its numbers
// under the write lock, so none is given twice.
TEST_F(WaybillImportTest, TwoImportsAtOnceGiveNoNumberTwice) {
    // Two processes import without a number column at the same time, each taking its numbers under
    // the write lock. 1 + 30 + 30 = 61 rows, sorted from 201001010007 to 201001010067, which is 61
    // values, with no duplicates, so the numbers follow on without a gap.
    ExecSQL("insert into expressList(FNo) values ('201001010007')");
    TdmMain::closeConnection();
    QString unnumbered = WaybillMap;
    // Without 单号 in the mapping, every waybill gets a generated number.
    unnumbered.remove("单号=3,");
    const QStringList import = {"import",      SharedFixture("import/made/waybills-lo.xlsx"),
                                "--sheet",     "waybills-lo",
                                "--map",       unnumbered,
                                "--skip-rows", "1",
                                "--app-dir",   dir.path()};
    for (const CliRun& r : RunClisAtOnce({import, import}))
        EXPECT_EQ(r.out, "imported=30 skipped=0\n") << r.err.toStdString();
    TdmMain::PrepareDatabase();
    QStringList numbers;
    for (const QVariantMap& row : stored())
        numbers << row["FNo"].toString();
    numbers.sort();
    EXPECT_EQ(numbers.size(), 61);
    EXPECT_EQ(numbers.first(), "201001010007");
    EXPECT_EQ(numbers.last(), "201001010067");
    EXPECT_EQ(numbers.removeDuplicates(), 0);
}

// --auto-map proposes a mapping from the titles and prints it one item per line. A dry run then
// prints each row by its one-based number, leaves out empty items (row 3 has no 备注, row 4 no
// phone) and stores nothing. --map items override proposed ones, and a later auto-map recalls the
// mapping imported with this layout. A sheet without titles reports that on stderr, exits 0 and
// skips its row.
TEST_F(WaybillImportTest, CommandLineAutoMapImportsATitledSheetRight) {
    TdmMain::closeConnection();
    const QString titled = SourceFile("tests/exchange/files/titled.xlsx");
    const QString mapping =
        "快递公司=1\n日期=2\n单号=3\n收件人姓名=4\n收件人地址=7\n收件人电话=8\n"
        "收件人手机=9\n收件人邮编=10\n目的地=5\n内件说明=11\n备注=12\n客户ID=13\n";

    // A dry run shows the mapping and the waybills as they would be stored.
    const CliRun dry =
        RunCli({"import", titled, "--auto-map", "--dry-run", "--app-dir", dir.path()});
    EXPECT_EQ(dry.code, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.out,
              mapping +
                  "row=2\t快递公司=1\t日期=2024-03-05 09:30:00\t单号=SF1400001000001\t"
                  "收件人姓名=张伟\t收件人地址=河北省石家庄市新华路8号\t收件人电话=0311-86000000\t"
                  "收件人手机=13010000001\t收件人邮编=050000\t目的地=河北省\t内件说明=文件\t"
                  "备注=到付\t客户ID=K1001\n"
                  "row=3\t快递公司=2\t日期=2024-03-06 00:00:00\t单号=YT8800001000002\t"
                  "收件人姓名=王芳\t收件人地址=上海市浦东新区世纪大道100号\t"
                  "收件人电话=021-62001301\t收件人手机=15710246813\t收件人邮编=200120\t"
                  "目的地=上海市\t内件说明=衣服\t客户ID=K1002\n"
                  "row=4\t快递公司=3\t日期=2024-03-07 00:00:00\t单号=ZT7300001000003\t"
                  "收件人姓名=李娜\t收件人地址=广东省广州市天河区天河路1号\t"
                  "收件人手机=18620000003\t收件人邮编=510000\t目的地=广东省\t内件说明=茶叶\t"
                  "备注=易碎\t客户ID=K1003\n"
                  "would-import=3 skipped=0\n");
    TdmMain::PrepareDatabase();
    EXPECT_TRUE(stored().isEmpty());
    TdmMain::closeConnection();

    const CliRun run = RunCli({"import", titled, "--auto-map", "--app-dir", dir.path()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, mapping + "imported=3 skipped=0\n");
    TdmMain::PrepareDatabase();
    const QList<QVariantMap> rows = stored();
    ASSERT_EQ(rows.size(), 3);
    const QVariantMap want = {{"shipType", 1},
                              {"FNo", "SF1400001000001"},
                              {"FDate", "2024-03-05 09:30:00"},
                              {"toName", "张伟"},
                              {"toAdd", "河北省石家庄市新华路8号"},
                              {"toUnMPhone", "0311-86000000"},
                              {"toMphone", "13010000001"},
                              {"toZip", "050000"},
                              {"toCity", "河北省"},
                              {"innerGoods", "文件"},
                              {"FMemo", "到付"},
                              {"clientID", "K1001"},
                              {"fromName", ""},
                              {"FMemo2", ""}};
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(rows[0][it.key()].toString(), it.value().toString()) << it.key().toStdString();
    // Stored as 200120 although the cell holds a number.
    EXPECT_EQ(rows[1]["toZip"].toString(), "200120"); // typed as a number
    EXPECT_EQ(rows[2]["toUnMPhone"].toString(), "");
    TdmMain::closeConnection();

    // --map items win, and the layout keeps the mapping imported with.
    const CliRun mended = RunCli({"import", titled, "--auto-map", "--map",
                                  "备注二=12,目的地=", "--dry-run", "--app-dir", dir.path()});
    // 目的地= drops the proposed item, and 备注二=12 is added next to 备注.
    EXPECT_TRUE(mended.out.startsWith(
        QString(mapping).replace("目的地=5\n", "").replace("备注=12\n", "备注=12\n备注二=12\n")))
        << mended.out.toStdString();
    const CliRun imported =
        RunCli({"import", titled, "--auto-map", "--map", "目的地=", "--app-dir", dir.path()});
    EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
    const CliRun again =
        RunCli({"import", titled, "--auto-map", "--dry-run", "--app-dir", dir.path()});
    // The import made with 目的地 cleared is recalled for the same titles.
    EXPECT_TRUE(again.out.startsWith(QString(mapping).replace("目的地=5\n", "")))
        << again.out.toStdString();

    // A sheet without titles needs --map.
    const CliRun untitled = RunCli({"import", SourceFile("tests/exchange/files/shown.xlsx"),
                                    "--auto-map", "--dry-run", "--app-dir", dir.path()});
    EXPECT_EQ(untitled.code, 0) << untitled.err.toStdString();
    EXPECT_TRUE(untitled.err.contains("没有找到标题行")) << untitled.err.toStdString();
    EXPECT_EQ(untitled.out, "would-import=0 skipped=1\n");
}

} // namespace
