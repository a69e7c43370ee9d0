/*
 * Walks a fresh program folder through three prints of the example template. With no waybill the
 * print fails with exit 1. After one shipping company and one waybill are inserted directly with
 * SQL, it prints a single page carrying every field and a readable barcode. After the template is
 * removed, the print fails because the template is missing.
 */
#include "PrintFixture.h"

#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "printing/template/ExampleTemplate.h"
#include "printing/template/TemplateStore.h"
#include "support/BarcodeScanner.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A fresh install: the first start makes the database with the example
// template, a waybill entered afterwards prints on it, and a deleted
// example stays deleted.
TEST(ExampleTemplate, AFreshInstallPrintsAWaybill) {
    TempAppDir app;
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("example.pdf"));
    const QStringList print = {QStringLiteral("--template"), ExampleTemplate::Name,
                               QStringLiteral("--all"), QStringLiteral("--pdf"), pdf};

    // This first run creates the database, but it has no waybill to print.
    CliResult r = RunCli(app.path(), QStringLiteral("print"), print);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("当前没有任何数据，不能打印或预览！")))
        << r.err.toStdString();

    // The test opens the database only between runs and closes it again before each RunCli.
    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    // The new ID is one more than the largest, so 1 in an empty table.
    ExecSQLParams(QStringLiteral("insert into shipType(ID,shipName) "
                                 "select coalesce(max(ID),0)+1,? from shipType"),
                  {QStringLiteral("顺丰速运")});
    QSqlQuery company = OpenQuery(QStringLiteral("select max(ID) from shipType"));
    ASSERT_TRUE(company.next());
    ExecSQLParams(
        QStringLiteral("insert into expressList(FNo,FDate,shipType,fromName,fromMPhone,fromAdd,"
                       "toName,toUnMPhone,toAdd,innerGoods) values(?,?,?,?,?,?,?,?,?,?)"),
        {QStringLiteral("SF1234567890"), QStringLiteral("2026-12-16"), company.value(0),
         QStringLiteral("王小明"), QStringLiteral("13800138000"),
         QStringLiteral("上海市浦东新区世纪大道100号"), QStringLiteral("李大华"),
         QStringLiteral("020-12345678"), QStringLiteral("广州市天河区天河路385号"),
         QStringLiteral("衣服两件")});
    // The query is released before the connection is closed.
    company = QSqlQuery();
    TdmMain::closeConnection();

    r = RunCli(app.path(), QStringLiteral("print"), print);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(PdfPageSize(pdf), QStringLiteral("652 x 360 pts")); // 230 x 127 mm
    const QString text = PdfText(pdf);
    // The date is printed as 2026年12月16日, not in the stored 2026-12-16 form.
    for (const char* shown :
         {"王小明", "13800138000", "上海市浦东新区世纪大道100号", "李大华", "020-12345678",
          "广州市天河区天河路385号", "衣服两件", "2026年12月16日", "顺丰速运", "SF1234567890"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    // The only barcode found on the page is the waybill number, in CODE-128.
    EXPECT_EQ(BarcodeScanner::scanPdf(pdf), QStringList{QStringLiteral("CODE-128:SF1234567890")});

    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    TemplateStore::remove(TemplateStore::idByName(ExampleTemplate::Name));
    TdmMain::closeConnection();
    r = RunCli(app.path(), QStringLiteral("print"), print);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("没有名为“示例面单”的模板"))) << r.err.toStdString();
}

} // namespace
