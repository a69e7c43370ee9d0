/*
 * Tests how the importer finds a sheet's title row, how it proposes a mapping from titles to
 * waybill items, and how a corrected mapping is remembered for its layout. texts and sheetOf build
 * in-memory sheets whose cells read like a reader's output. findTitles gives the title row and its
 * texts, propose turns the texts into an ImportMapping, and LayoutMappings stores mappings keyed
 * by the titles in their order. Mappings are compared as their item=column assignments joined with
 * commas.
 */
#include "exchange/import/ImportProposal.h"
#include "exchange/import/LayoutMappings.h"
#include "exchange/readers/SheetReader.h"
#include "support/TestEnv.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Empty strings become invalid QVariants, as a blank sheet cell reads, so they count as no text at
// all.
QVariantList texts(const QStringList& cells) {
    QVariantList row;
    for (const QString& c : cells)
        row << (c.isEmpty() ? QVariant() : QVariant(c));
    return row;
}

// Columns are named by position, and there are as many as the widest row has cells.
SheetTable sheetOf(const QList<QVariantList>& rows) {
    SheetTable t;
    t.rows = rows;
    int width = 0;
    for (const QVariantList& r : rows)
        width = qMax(width, int(r.size()));
    t.columns = SheetTable::positionalColumns(width);
    return t;
}

// A data row as the first of a sheet without titles: company, date,
// number, recipient, address, phones, postcode typed as a number, place,
// goods, notes, client.
const QVariantList FirstDataRow = {"顺丰速运",
                                   QDate(2024, 1, 2),
                                   "SF1400001000000",
                                   "张伟",
                                   "北京市朝阳区建国路88号",
                                   "010-62000000",
                                   "13010000000",
                                   100022.0,
                                   "北京",
                                   "文件",
                                   "到付",
                                   1001.0};

TEST(ImportProposalTest, TitleRowsProposeTheirColumnsAndOtherRowsAreNoTitles) {
    // Mapping columns count from 1, so in the first case 物流公司, the ninth title, gives 快递公司=9.
    // Assignments follow a fixed item order, not the columns', and titles that match no item, such
    // as a weight, are left out.
    const struct {
        const char* what;
        QList<QVariantList> rows;
        int titleRow; // -2: none
        const char* mapping;
    } cases[] = {
        {"a shop's order export",
         {texts({"订单编号", "买家会员名", "收货人姓名", "联系手机", "收货地址", "宝贝标题",
                 "买家留言", "运单号", "物流公司", "付款时间"})},
         0,
         "快递公司=9,日期=10,单号=8,收件人姓名=3,收件人地址=5,收件人手机=4,内件说明=6,备注=7,"
         "客户ID=2"},
        {"a courier's export, the sender's items named as such",
         {texts({"运单号", "寄件人", "寄件人电话", "寄件地址", "收件人", "收件电话", "收件地址",
                 "托寄物", "重量(kg)", "快递公司"})},
         0,
         "快递公司=10,单号=1,寄件人姓名=2,寄件人地址=4,寄件人电话=3,收件人姓名=5,收件人地址=7,"
         "收件人电话=6,内件说明=8"},
        {"spaces, full-width brackets, units and marks",
         {texts(
             {" 收 件 人 ", "手机（必填）", "*地址", "邮编", "重量（KG）", "体积(cm³)", "备注："})},
         0,
         "收件人姓名=1,收件人地址=3,收件人手机=2,收件人邮编=4,备注=7"},
        {"an address in pieces is joined; the city is the destination",
         {texts({"收件人", "省份", "城市", "区县", "详细地址", "手机"})},
         0,
         "收件人姓名=1,收件人地址=2+3+4+5,收件人手机=6,目的地=3"},
        {"a whole address wins over its pieces",
         {texts({"快递公司", "日期", "单号", "收件人", "省", "详细地址", "完整地址", "电话", "手机",
                 "邮编", "内件", "备注", "客户ID"})},
         0,
         "快递公司=1,日期=2,单号=3,收件人姓名=4,收件人地址=7,收件人电话=8,收件人手机=9,收件人邮编="
         "10,"
         "目的地=5,内件说明=11,备注=12,客户ID=13"},
        {"a detailed address alone is the address",
         {texts({"姓名", "详细地址", "电话"})},
         0,
         "收件人姓名=1,收件人地址=2,收件人电话=3"},
        {"the buyer's and the seller's notes go to the two notes",
         {texts({"收货人", "买家留言", "卖家备注"})},
         0,
         "收件人姓名=1,备注=2,备注二=3"},
        {"titles below a note and an empty row",
         {texts({"淘宝订单导出 2024-05-01"}), {}, texts({"收货人姓名", "联系手机", "收货地址"})},
         2,
         "收件人姓名=1,收件人地址=3,收件人手机=2"},
        {"the first data row of a sheet without titles", {FirstDataRow}, -2, ""},
        {"a data row holding one title among its values",
         {texts({"张三", "备注", "北京市朝阳区", "13800000000", "文件"})},
         -2,
         ""},
        {"one title alone", {texts({"备注"})}, -2, ""},
        {"titles typed as numbers are no titles", {{1.0, 2.0, 3.0}}, -2, ""},
        {"titles beyond the tenth row are not looked for",
         QList<QVariantList>(10, FirstDataRow) << texts({"收件人", "手机"}), -2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetTable sheet = sheetOf(c.rows);
        const ImportProposal::Titles titles = ImportProposal::findTitles(sheet);
        // -2 means no title row was found; -1, in the next test, means the field names are the
        // titles.
        EXPECT_EQ(titles.row, c.titleRow);
        if (!titles.found())
            continue;
        // rowsAbove counts the rows before the data: for titles in row 2 it is 3, the note, the
        // empty row and the titles.
        EXPECT_EQ(titles.rowsAbove(), c.titleRow + 1);
        EXPECT_EQ(ImportProposal::propose(titles.texts).assignments().join(u','),
                  QString::fromUtf8(c.mapping));
    }
}

TEST(ImportProposalTest, FieldNamesOfADatabaseTableAreItsTitles) {
    SheetTable table;
    // ID is column 1, so 收货人 maps to 2; the first row's own title-like texts are passed over in
    // favour of the field names.
    table.columns = {"ID", "收货人", "手机号码", "地址"};
    table.rows = {texts({"1", "收件人", "手机", "地址"})};
    const ImportProposal::Titles titles = ImportProposal::findTitles(table);
    EXPECT_EQ(titles.row, -1);
    // The title row is -1, so rowsAbove is -1 + 1.
    EXPECT_EQ(titles.rowsAbove(), 0); // every row is a waybill
    EXPECT_EQ(ImportProposal::propose(titles.texts).assignments().join(u','),
              "收件人姓名=2,收件人地址=4,收件人手机=3");
    // Field names that match no item give no titles at all.
    table.columns = {"NAME", "PHONE", "ADDR"};
    EXPECT_FALSE(ImportProposal::findTitles(table).found());
}

TEST(ImportProposalTest, ExportsWrittenByOtherProgramsShowTheirTitles) {
    const struct {
        QString file;
        int titleRow;
    } cases[] = {
        {SharedFixture("import/made/waybills-lo.xls"), 0},
        {SourceFile("tests/exchange/files/titled.xlsx"), 0},
        {SourceFile("tests/exchange/files/shop-export.xls"), 1},
        {SourceFile("tests/exchange/files/shown.xlsx"), -2},
    };
    // shop-export.xls has one line above its titles, and shown.xlsx has no title row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(ImportProposal::findTitles(SheetReader::readSheet(c.file)).row, c.titleRow);
    }
}

TEST(ImportProposalTest, AMappingIsRememberedForItsTitlesInTheirOrder) {
    TempAppDir dir;
    const QStringList titles = {"收货人姓名", "联系手机", "重量(kg)"};
    // Nothing has been saved for these titles yet.
    EXPECT_FALSE(LayoutMappings::load(titles));
    ImportMapping corrected = ImportProposal::propose(titles);
    // The correction sends column 2 to the phone item instead of the mobile item, which is
    // emptied.
    corrected.setValue("收件人电话", "2");
    corrected.setValue("收件人手机", "");
    LayoutMappings::save(titles, corrected);
    // A second layout is saved alongside, so the two saves can be shown to stay apart.
    LayoutMappings::save({"收件人", "手机"}, ImportProposal::propose({"收件人", "手机"}));

    // The same titles as a person types them again: spaces, full-width brackets.
    EXPECT_EQ(ImportProposal::forTitles({"收货人 姓名", "联系手机", "重量（kg）"}), corrected);
    // Another order is another layout.
    EXPECT_EQ(ImportProposal::forTitles({"联系手机", "收货人姓名", "重量(kg)"}).assignments(),
              QStringList({"收件人姓名=2", "收件人手机=1"}));
    // The second layout still gives its own mapping after the first was saved.
    EXPECT_EQ(LayoutMappings::load({"收件人", "手机"})->value("收件人手机"), "2");
}

} // namespace
