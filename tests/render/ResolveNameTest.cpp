/*
 * Checks how TfrmVchFmt turns a name and an optional format into printable text. Text results
 * carry a leading apostrophe and numeric fields come back bare. Sources are the form's page and
 * clock variables, the current record's fields by name or display label, and item values parsed
 * from a bar-separated string. A variable named like a field (页号) wins over the field. A formula
 * test evaluates against the current record. The last test round-trips item values that contain
 * bars and at signs through PrintItemText::join.
 */
#include "RenderFixture.h"

#include "printing/print/PrintItemText.h"

#include <gtest/gtest.h>

namespace {

TEST(ResolveName, VariablesFieldsAndItemValues) {
    RenderDb db;
    auto data = db.table(
        QStringLiteral("wb"),
        QStringLiteral("ID INTEGER, 运费 DOUBLE, rcv TEXT, 日期 TEXT, 页号 TEXT, 备注 TEXT"),
        {{7, 12.5, QStringLiteral("张三"), QStringLiteral("2024-05-01 08:30:00"),
          QStringLiteral("字段页号"), QStringLiteral("0012")}});
    // The field can now be found by this label, and also by its own name matched without regard to
    // case ("RCV").
    data->field(data->fieldIndex("rcv")).displayLabel = QStringLiteral("收件人姓名");
    data->first();

    TfrmVchFmt form;
    form.dataSet = data.get();
    form.FUserOrg = QStringLiteral("某某快递");
    form.pageNumber = 3;
    form.pageCount = 9;
    form.classPageNumber = 2;
    form.classPageCount = 4;
    // A fixed clock makes the 打印日期 results reproducible.
    form.clock = [] { return QDateTime(QDate(2024, 6, 2), QTime(14, 5, 9)); };
    form.setItemValues(QStringLiteral("|寄件人@李四|金额@1234.5|寄出@2024-05-01|空@"));

    struct Case {
        QString name, format, expected;
    };
    // 备注 keeps its leading zeros because its column is TEXT. A name with a trailing space, or an
    // unknown name, comes back as its own text. An empty item value gives just the apostrophe.
    const QList<Case> cases = {
        {"页号", "", "'3"},
        {"页数", "", "'9"},
        {"分类页号", "", "'2"},
        {"分类页数", "", "'4"},
        {"打印日期", "yyyy年mm月dd日 hh:nn", "'2024年06月02日 14:05"},
        {"打印日期", "", "'2024-06-02 14:05:09"},
        {"软件使用单位", "", "'某某快递"},
        {"ID", "", "7"},
        {"运费", "", "12.5"},
        {"收件人姓名", "", "'张三"},
        {"RCV", "", "'张三"},
        {"收件人姓名 ", "", "'收件人姓名 "},
        {"日期", "yyyy/m/d", "'2024/5/1"},
        {"日期", "", "'2024-05-01 08:30:00"},
        {"备注", "", "'0012"},
        {"寄件人", "", "'李四"},
        {"金额", "", "'1234.5"},
        {"金额", "#,##0.00", "'1,234.50"},
        {"寄出", "yyyy年m月d日", "'2024年5月1日"},
        {"空", "", "'"},
        {"不存在", "", "'不存在"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(form.ResolveName(c.name, c.format), c.expected)
            << c.name.toStdString() << " / " << c.format.toStdString();

    // Item names are kept in their order of appearance and joined with ';'.
    EXPECT_EQ(form.FPrintItems, QStringLiteral("寄件人;金额;寄出;空"));
    form.FFmtCode = QStringLiteral("EXPRESS_SIGN_USER_3");
    EXPECT_EQ(form.caption(), QStringLiteral("Morrowin软件打印系统[EXPRESS_SIGN_USER_3]"));
}

TEST(ResolveName, FormulasSeeTheCurrentRecord) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), QStringLiteral("ID INTEGER, 运费 DOUBLE"),
                         {{1, 2.0}, {2, 3.5}});
    TfrmVchFmt form;
    form.dataSet = data.get();
    data->moveTo(1);
    // moveTo(1) selects the second row, so 运费*2 is 3.5*2 = 7.
    EXPECT_EQ(form.evaluate(QStringLiteral("运费*2"), QString()).toDouble(), 7.0);
    // A formula with a dangling operator yields the #语法 marker instead of throwing.
    EXPECT_EQ(form.evaluate(QStringLiteral("运费+"), QString()), QStringLiteral("#语法"));
}

TEST(ResolveName, ValuesWithBarsAndAtSignsKeepTheirEntry) {
    const QList<PrintItemText::Item> items = {
        {"收件人地址", "北京|朝阳区 3号@楼"},
        {"邮箱@", "a@b.cn"},
        {"备注", R"(C:\temp\|x)"},
        {"空", ""},
        {"单号", "SF1"},
    };
    TfrmVchFmt form;
    form.setItemValues(PrintItemText::join(items));
    // One entry per item shows that bars and at signs inside names or values did not split
    // entries.
    ASSERT_EQ(form.FItemValues.size(), items.size());
    for (const PrintItemText::Item& item : items)
        EXPECT_EQ(form.ResolveName(item.first, QString()), "'" + item.second)
            << item.first.toStdString();
    EXPECT_EQ(form.FPrintItems, QStringLiteral("收件人地址;邮箱@;备注;空;单号"));

    // A text written by hand keeps its old reading, backslashes included.
    form.setItemValues(QStringLiteral(R"(|路径@D:\图片\a.jpg|金额@5)"));
    EXPECT_EQ(form.ResolveName("路径", QString()), QStringLiteral(R"('D:\图片\a.jpg)"));
    EXPECT_EQ(form.ResolveName("金额", QString()), QStringLiteral("'5"));
}

} // namespace
