/*
 * Checks how a print job treats a label that reaches past its paper. An interactive job asks once,
 * naming the label, and prints only when told yes. The command line fails with the reason on
 * standard error instead. Each case builds a fresh database and template, so nothing from one case
 * reaches the next.
 */
#include "PrintFixture.h"

#include "core/TdmMain.h"
#include "printing/print/PrintWithTemplate.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A 100 x 150 mm page (378 x 567 template pixels) with one label; margins
// set by hand move it 10 mm right and down.
QString storeLabel(const QRect& rect, bool autoMargins) {
    const int id = TemplateStore::create(QStringLiteral("窄纸"));
    Template t;
    t.code = TemplateStore::codeFor(id).toUpper();
    // These hand-set margins only count when the page settings written below turn automatic
    // margins off ("F"). The fourth case relies on them: 10 mm is about 38 pixels, which moves a
    // 370-pixel label's right edge to about 408, past the 378-pixel page.
    t.page.marginLeft = t.page.marginTop = 10;
    TemplateLabel label;
    label.setRect(rect);
    label.prefixText = QStringLiteral("收件人：");
    label.formula = QStringLiteral("收件人姓名");
    label.font.name = QStringLiteral("宋体");
    t.add(label);
    TemplateStore::save(t);
    // The page settings are written after the template is saved, under the same code, and they
    // decide whether the margins above apply.
    TemplatePageSettings page = SmallPage();
    page.autoPageMargin = autoMargins ? QStringLiteral("T") : QStringLiteral("F");
    TemplateStore::writePageSettings(t.code, page);
    return t.code;
}

} // namespace

// A job whose elements reach past the paper asks before it cuts them; a
// declined question prints nothing and leaves no file.
TEST(PaperEdge, AJobThatWouldCutAnElementAsksFirst) {
    // Worked edges on the 378 x 567 page: 100 + 300 = 400 passes the right edge and 550 + 30 = 580
    // passes the bottom, while a label 370 wide and 30 high fits.
    const struct {
        const char* name;
        QRect rect;
        bool autoMargins;
        bool cut;
    } cases[] = {
        {"inside the paper", {0, 0, 370, 30}, true, false},
        {"past the right edge", {100, 0, 300, 30}, true, true},
        {"past the bottom edge", {0, 550, 200, 30}, true, true},
        {"inside, but moved out by a margin", {0, 0, 370, 30}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintDb db;
        db.addWaybill("SF001", "2026-01-01", "张三");
        const QString code = storeLabel(c.rect, c.autoMargins);
        auto ds = db.waybills();
        // Each cut case runs twice, declining first and then accepting; the no-cut case leaves
        // after its first pass.
        for (const bool yes : {false, true}) {
            // A fresh prompter for each pass, so calls() counts only this run's questions; without
            // answerYes the question is declined, as the printed == yes check shows.
            PrompterGuard prompts;
            if (yes)
                prompts->answerYes();
            PrintOutput output;
            output.pdfFile = db.dir.file(QStringLiteral("cut%1.pdf").arg(yes));
            const bool printed =
                PrintWithTemplate(code, PrintMode::Print, ds.get(), "ID", QString(), output);
            if (!c.cut) {
                EXPECT_TRUE(printed);
                EXPECT_TRUE(prompts->calls().isEmpty()) << prompts->texts().join('|').toStdString();
                break;
            }
            ASSERT_EQ(prompts->calls().size(), 1);
            EXPECT_EQ(prompts->last().kind, "ask");
            EXPECT_TRUE(prompts->last().text.contains(QStringLiteral("超出纸张")));
            EXPECT_TRUE(prompts->last().text.contains(QStringLiteral("标签“收件人：收件人姓名”")))
                << prompts->last().text.toStdString();
            EXPECT_EQ(printed, yes);
            EXPECT_EQ(QFile::exists(output.pdfFile), yes);
        }
    }
}

// The command line never asks: the job fails with the reason on standard
// error and writes no file.
TEST(PaperEdge, TheCommandLineRefusesToCutWithAnError) {
    PrintDb db;
    db.addWaybill("SF001", "2026-01-01", "张三");
    storeLabel({100, 0, 300, 30}, true);
    TdmMain::closeConnection();
    const QString pdf = db.dir.file(QStringLiteral("cut.pdf"));
    const CliResult r =
        RunCli(db.dir.path(), "print", {"--template", "窄纸", "--all", "--pdf", pdf});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("超出纸张"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}
