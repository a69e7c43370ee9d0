#include "PrintFixture.h"

#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "printing/print/PrintWithTemplate.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"
#include "waybills/logic/GoodsLines.h"
#include "waybills/logic/WaybillEditor.h"
#include "waybills/logic/WaybillPrinting.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

TemplateGridColumn Column(const QString& caption, int width) {
    TemplateGridColumn c;
    c.caption = caption;
    c.fml = caption;
    c.width = width;
    return c;
}

} // namespace

// A waybill with user-defined columns and three goods lines, printed from
// the editor through a template whose grid lists the lines by caption and
// whose labels show the waybill's own columns.
TEST(GoodsLinesPrint, LinesFillTheGridAndUserColumnsTheLabels) {
    PrintDb db;
    PrompterGuard prompts;
    const struct {
        const char* table;
        const char* field;
        const char* caption;
        const char* type;
        int kind;
        const char* expression;
    } columns[] = {
        {"expressList", "user_aaaaaa", "包装方式", "VarChar", 1, ""},
        {"expressList", "user_bbbbbb", "保价金额", "Money", 0, ""},
        {"expressList", "user_cccccc", "件数", "Integer", 0, ""},
        {"expressList", "user_dddddd", "运费", "Integer", 3, "iif([user_cccccc]>2,30,12)"},
        {"expressDetail", "user_nnnnnn", "品名", "VarChar", 0, ""},
        {"expressDetail", "user_qqqqqq", "数量", "Integer", 0, ""},
        {"expressDetail", "user_xxxxxx", "小计", "Integer", 3, "[user_qqqqqq]*7"},
    };
    for (const auto& c : columns)
        ExecSQLParams("insert into customField(tableName,fieldName,fieldCaption,dataType,"
                      "fieldType,expression)values(?,?,?,?,?,?)",
                      {c.table, c.field, QString::fromUtf8(c.caption), c.type, c.kind,
                       QString::fromUtf8(c.expression)});
    TdmMain::PrepareDatabase(); // the columns appear at the next start

    const int id = TemplateStore::create(QStringLiteral("明细面单"));
    Template t;
    t.code = TemplateStore::codeFor(id).toUpper();
    int top = 0;
    for (const char* caption : {"收件人姓名", "包装方式", "保价金额", "件数", "运费"}) {
        TemplateLabel label;
        label.setRect(QRect(0, top, 300, 24));
        label.prefixText = QString::fromUtf8(caption) + u'=';
        label.formula = QString::fromUtf8(caption);
        label.font.name = QStringLiteral("宋体");
        t.add(label);
        top += 28;
    }
    TemplateGrid grid;
    grid.top = top + 10;
    grid.bodyRowCount = 5;
    grid.font.name = grid.titleFont.name = QStringLiteral("宋体");
    grid.columns = {Column(QStringLiteral("品名"), 120), Column(QStringLiteral("数量"), 60),
                    Column(QStringLiteral("小计"), 60)};
    grid.recomputeSize();
    t.add(grid);
    TemplateStore::save(t);
    TemplateStore::writePageSettings(t.code, SmallPage());

    WaybillEditor editor;
    editor.prepare();
    GoodsLines lines(editor);
    editor.LoadEditRecord(QString());
    editor.setColumnValues(
        {{"toName", "张三"}, {"包装方式", "木箱"}, {"保价金额", "500"}, {"件数", "3"}});
    const QList<std::pair<const char*, int>> goods = {{"螺丝", 100}, {"螺母", 80}, {"垫片", 5}};
    for (const auto& [name, qty] : goods) {
        lines.qryDetail().append();
        lines.qryDetail().setValue("user_nnnnnn", QString::fromUtf8(name));
        lines.qryDetail().setValue("user_qqqqqq", qty);
    }

    PrintOutput output;
    output.pdfFile = db.dir.path() + QStringLiteral("/lines.pdf");
    ASSERT_TRUE(WaybillPrinting::printEditor(editor, id, PrintMode::Print, output));
    EXPECT_EQ(PdfPageCount(output.pdfFile), 1);
    const QString text = PdfText(output.pdfFile).simplified();
    for (const char* expected : {"收件人姓名=张三", "包装方式=木箱", "保价金额=500", "件数=3",
                                 "运费=30", "螺丝 100 700", "螺母 80 560", "垫片 5 35"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_TRUE(prompts->calls().isEmpty());
}
