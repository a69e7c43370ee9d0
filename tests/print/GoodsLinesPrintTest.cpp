/*
 * Tests that goods lines and user-defined columns print, both from the waybill editor and from the
 * command line. The fixture registers user columns in customField, reruns PrepareDatabase so they
 * exist, and stores a template with one label per caption plus a five-row grid of goods columns.
 * Tests fill the editor with setColumnValues and the detail query of GoodsLines, then either print
 * with WaybillPrinting::printEditor or save and run the print verb. The resulting PDF text and
 * word boxes are then compared; the connection is closed before RunCli.
 */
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

// A grid column whose formula is its caption, so each cell shows the line's column of that
// caption.
TemplateGridColumn Column(const QString& caption, int width) {
    TemplateGridColumn c;
    c.caption = caption;
    c.fml = caption;
    c.width = width;
    return c;
}

// A program folder with user-defined waybill and line columns and a
// template whose grid lists the goods lines by caption and whose labels show
// the waybill's own columns.
class GoodsLinesPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // The columns with kind 3 carry an expression over other columns: 运费 is 30 when 件数 exceeds
        // 2 and 12 otherwise, and 小计 is 数量 times 7.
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

        templateId = TemplateStore::create(QStringLiteral("明细面单"));
        Template t;
        t.code = TemplateStore::codeFor(templateId).toUpper();
        int top = 0;
        // Labels are 24 high and 28 apart, and each shows its caption followed by "=" and the
        // value, e.g. 件数=3.
        for (const char* caption : {"收件人姓名", "包装方式", "保价金额", "件数", "运费", "页号"}) {
            TemplateLabel label;
            label.setRect(QRect(0, top, 300, 24));
            label.prefixText = QString::fromUtf8(caption) + u'=';
            label.formula = QString::fromUtf8(caption);
            label.font.name = QStringLiteral("宋体");
            t.add(label);
            top += 28;
        }
        TemplateGrid grid;
        // The grid starts 10 below the last label; top has already been advanced past the last
        // one.
        grid.top = top + 10;
        grid.bodyRowCount = 5;
        grid.font.name = grid.titleFont.name = QStringLiteral("宋体");
        grid.columns = {Column(QStringLiteral("品名"), 120), Column(QStringLiteral("数量"), 60),
                        Column(QStringLiteral("小计"), 60)};
        grid.recomputeSize();
        t.add(grid);
        TemplateStore::save(t);
        TemplateStore::writePageSettings(t.code, SmallPage());
    }

    // Enters a waybill with its goods lines in the editor and saves it.
    void enter(WaybillEditor& editor, GoodsLines& lines,
               const QList<QPair<QString, QString>>& values,
               const QList<std::pair<const char*, int>>& goods) {
        // An empty ID starts a new record; after save, the editor's LastSavedID holds the ID it
        // got.
        editor.LoadEditRecord(QString());
        editor.setColumnValues(values);
        for (const auto& [name, qty] : goods) {
            lines.qryDetail().append();
            lines.qryDetail().setValue("user_nnnnnn", QString::fromUtf8(name));
            lines.qryDetail().setValue("user_qqqqqq", qty);
        }
        ASSERT_TRUE(editor.save(false));
    }

    PrintDb db;
    PrompterGuard prompts;
    int templateId = 0;
};

} // namespace

// A waybill printed from the editor: the lines fill the grid, the waybill's
// own and user-defined columns the labels.
TEST_F(GoodsLinesPrint, LinesFillTheGridAndUserColumnsTheLabels) {
    WaybillEditor editor;
    editor.prepare();
    GoodsLines lines(editor);
    editor.LoadEditRecord(QString());
    // Values are given by field name (toName) or by a user column's caption.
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
    // The editor prints its unsaved record. 运费=30 follows from 件数 3 being above 2, and each 小计 is
    // quantity times 7, e.g. 螺丝 100 gives 700.
    ASSERT_TRUE(WaybillPrinting::printEditor(editor, templateId, PrintMode::Print, output));
    EXPECT_EQ(PdfPageCount(output.pdfFile), 1);
    const QString text = PdfText(output.pdfFile).simplified();
    for (const char* expected : {"收件人姓名=张三", "包装方式=木箱", "保价金额=500", "件数=3",
                                 "运费=30", "螺丝 100 700", "螺母 80 560", "垫片 5 35"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    // A clean print raises no prompt.
    EXPECT_TRUE(prompts->calls().isEmpty());
}

// The command line prints stored waybills through a grid template as the
// editor prints each of them: its lines in the grid (never the column
// captions), its columns in the labels, the same words at the same places,
// every waybill on pages of its own.
TEST_F(GoodsLinesPrint, TheCommandLinePrintsEachWaybillAsTheEditorDoes) {
    QList<int> ids;
    QStringList fromEditor;
    {
        WaybillEditor editor;
        editor.prepare();
        GoodsLines lines(editor);
        enter(editor, lines, {{"toName", "张三"}, {"包装方式", "木箱"}, {"件数", "3"}},
              {{"螺丝", 100}, {"螺母", 80}});
        ids << editor.LastSavedID.toInt();
        enter(editor, lines, {{"toName", "李四"}, {"保价金额", "12.5"}, {"件数", "1"}},
              {{"垫片", 5}});
        ids << editor.LastSavedID.toInt();
        // The third waybill has no lines, which is why 品名 is expected only twice below.
        enter(editor, lines, {{"toName", "王五"}}, {});
        ids << editor.LastSavedID.toInt();
        for (int id : ids) {
            // Each waybill is reloaded from the database, so the editor prints what was stored.
            editor.LoadEditRecord(QString::number(id));
            PrintOutput output;
            output.pdfFile = db.dir.file(QStringLiteral("editor%1.pdf").arg(id));
            ASSERT_TRUE(WaybillPrinting::printEditor(editor, templateId, PrintMode::Print, output));
            ASSERT_EQ(PdfPageCount(output.pdfFile), 1);
            fromEditor << PdfWordBoxes(output.pdfFile);
        }
    }
    // The connection is closed before the program runs in its own process.
    TdmMain::closeConnection();

    const QString pdf = db.dir.file(QStringLiteral("cli.pdf"));
    const CliResult r =
        RunCli(db.dir.path(), "print",
               {"--template", "明细面单", "--order", "number", "--pdf", pdf, "--ids",
                QStringLiteral("%1,%2,%3").arg(ids[0]).arg(ids[1]).arg(ids[2])});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("已打印3张运单到") + pdf);
    ASSERT_EQ(PdfPageCount(pdf), 3);
    const QString text = PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("螺丝 100 700"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("垫片 5 35"))) << text.toStdString();
    // The captions stand in the titles only, of the two waybills with lines.
    EXPECT_EQ(text.count(QStringLiteral("品名")), 2) << text.toStdString();
    // Page by page the words of the editor's print, at its places.
    const QStringList pages = PdfWordBoxes(pdf).split(QStringLiteral("<page "));
    // Splitting on "<page " leaves the text before the first page as element 0, so three pages
    // give four parts.
    ASSERT_EQ(pages.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QStringList editorPage = fromEditor[i].split(QStringLiteral("<page "));
        ASSERT_EQ(editorPage.size(), 2);
        // Only the content before each </page> is compared, so the word positions must match the
        // editor's print exactly.
        EXPECT_EQ(pages[i + 1].section(QStringLiteral("</page>"), 0, 0).toStdString(),
                  editorPage[1].section(QStringLiteral("</page>"), 0, 0).toStdString());
    }
}
