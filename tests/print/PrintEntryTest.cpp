/*
 * Tests the PrintWithTemplate entry point and the TemplateJob beneath it. It covers what is
 * refused before anything is written, how rows become pages, and how missing printers, busy
 * printers and unwritable files are reported through the prompter. It also covers how page
 * settings reach the printer, how design mode reaches a registered designer and how automatic
 * margins are stored back. The fixture gives each test a database, a scripted prompter, an output
 * folder and a stored template of four fields on the small page; outputs go to PDF files whose
 * text and pages are read back.
 */
#include "PrintFixture.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "printing/print/PrintPreview.h"
#include "printing/print/PrintWithTemplate.h"
#include "printing/print/TemplateDesigner.h"
#include "printing/print/TemplateJob.h"
#include "printing/render/TfrmVchFmt.h"
#include "printing/template/TemplateStore.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString Busy = QStringLiteral("打印作业正在进行，请稍后再操作！");
const QString Unsaved = QStringLiteral("请先保存数据后再打印或预览！");
const QString NoData = QStringLiteral("当前没有任何数据，不能打印或预览！");
const QString NoDriver = QStringLiteral("系统没有安装任何打印机驱动。请先安装打印机驱动！");
// The error details follow the carriage return, so failures are checked with startsWith and a
// longer length.
const QString Failed = QStringLiteral("无法完成打印或预览，以下是错误信息：\r");

// Pretends the machine has the given printers for as long as it lives.
class FakePrinters {
public:
    // installedPrinters() hands back the stored function by reference. The old one is kept and put
    // back in the destructor, so later tests see the real list again.
    explicit FakePrinters(QStringList names) : m_old(TemplateJob::installedPrinters()) {
        TemplateJob::installedPrinters() = [names] { return names; };
    }
    ~FakePrinters() { TemplateJob::installedPrinters() = m_old; }

private:
    std::function<QStringList()> m_old;
};

class PrintEntry : public ::testing::Test {
protected:
    QString pdf(const QString& name) const { return out.filePath(name); }
    QString textOf(const QString& file) const { return PdfText(file); }

    PrintDb db;
    PrompterGuard prompts;
    QTemporaryDir out;
    // Members are built in declaration order, so db exists before storeTemplate runs against it.
    QString code = db.storeTemplate(QStringLiteral("运单"),
                                    {QStringLiteral("单号"), QStringLiteral("收件人姓名"),
                                     QStringLiteral("寄件人姓名"), QStringLiteral("页号")},
                                    SmallPage());
};

// Closes the preview window once its pages are rendered, saving a picture of
// it; reports how many pages it showed.
int runPreviewAndClose(const std::function<bool()>& start, const QString& screenshot) {
    int pages = -1;
    QTimer poll;
    // start() blocks in the preview's modal loop, so the timer, started first, checks from inside
    // that loop every 20 ms until the preview widget reports pages.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* view = dialog->findChild<QPrintPreviewWidget*>();
        if (!view || view->pageCount() == 0)
            return;
        pages = view->pageCount();
        dialog->grab().save(screenshot);
        poll.stop();
        // Rejecting ends the modal loop and lets start() return; pages stays -1 if no preview ever
        // showed.
        dialog->reject();
    });
    poll.start(20);
    EXPECT_TRUE(start());
    return pages;
}

} // namespace

TEST_F(PrintEntry, RefusalsComeBeforeAnyOutput) {
    struct Case {
        const char* what;
        bool editing;
        bool withRows;
        PrintMode mode;
        QString itemValues;
        QString refusal; // empty: the job runs
    };
    const Case cases[] = {
        {"row being edited", true, true, PrintMode::Print, "", Unsaved},
        {"row being edited, preview", true, true, PrintMode::Preview, "", Unsaved},
        {"empty data", false, false, PrintMode::Print, "", NoData},
        {"empty data, blank variables", false, false, PrintMode::Preview, "  ", NoData},
        {"empty data with variables", false, false, PrintMode::Print, "|寄件人姓名@李四", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is emptied for each case so that rows from a previous case never count.
        ExecSQLParams(QStringLiteral("delete from expressList"), {});
        if (c.withRows)
            db.addWaybill("SF100", "2026-01-01", "张三");
        auto ds = db.waybills();
        ds->setTableName(QStringLiteral("expressList"));
        ds->setKeyField(QStringLiteral("ID"));
        // Putting the dataset into edit mode is what makes it unsaved.
        if (c.editing)
            ds->edit();
        const QString file = pdf(QStringLiteral("refusal%1.pdf").arg(n++));
        PrintOutput output;
        output.pdfFile = file;
        // The one running case has no rows but does have a variable value, which is enough for it
        // to print; blank variables, as in the case before it, are not enough.
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(PrintWithTemplate(code, c.mode, ds.get(), "ID", c.itemValues, output));
            EXPECT_TRUE(textOf(file).contains(QStringLiteral("李四")));
            continue;
        }
        try {
            PrintWithTemplate(code, c.mode, ds.get(), "ID", c.itemValues, output);
            ADD_FAILURE() << "not refused";
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), c.refusal);
        }
        EXPECT_FALSE(QFile::exists(file));
    }
    // Refusals arrive as AppError exceptions, never as prompts.
    EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(PrintEntry, TwoWaybillsBecomeTwoPagesAndTheCurrentRowStays) {
    db.addWaybill("SF001", "2026-01-01", "张三");
    db.addWaybill("SF002", "2026-01-02", "李四");
    auto ds = db.waybills();
    // The current row is set to index 1 before the job, so the check after two printed pages shows
    // it stayed there.
    ds->moveTo(1);
    PrintOutput output;
    output.pdfFile = pdf("two.pdf");
    ASSERT_TRUE(PrintWithTemplate(code, PrintMode::Print, ds.get(), "ID", QString(), output));
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_EQ(PdfPageCount(output.pdfFile), 2);
    const QString text = textOf(output.pdfFile);
    const qsizetype first = text.indexOf("SF001");
    const qsizetype second = text.indexOf("SF002");
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_GT(text.indexOf("李四"), text.indexOf("张三"));
    // 100 x 150 mm in points.
    EXPECT_EQ(PdfPageSize(output.pdfFile).left(3), "283");
    EXPECT_TRUE(prompts->calls().isEmpty());
}

// Only printing needs an installed printer; preview and PDF work without.
TEST_F(PrintEntry, WithoutPrintersOnlyPrintingIsRefused) {
    db.addWaybill("SF001", "2026-01-01", "张三");
    db.addWaybill("SF002", "2026-01-02", "李四");
    auto ds = db.waybills();
    // The printer list is empty. The first call has no PDF target, so it needs a real printer and
    // is refused, while the PDF and preview calls below still work.
    FakePrinters none({});
    try {
        PrintWithTemplate(code, PrintMode::Print, ds.get(), "ID", QString());
        ADD_FAILURE() << "printing without a printer was not refused";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), NoDriver);
    }
    PrintOutput output;
    output.pdfFile = pdf("noprinter.pdf");
    EXPECT_TRUE(PrintWithTemplate(code, PrintMode::Print, ds.get(), "ID", QString(), output));
    EXPECT_EQ(PdfPageCount(output.pdfFile), 2);

    const QString shot = QDir::temp().filePath("tovenmark_print_preview.png");
    const int pages = runPreviewAndClose(
        [&] { return PrintWithTemplate(code, PrintMode::Preview, ds.get(), "ID", QString()); },
        shot);
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(prompts->calls().isEmpty()) << prompts->texts().join('|').toStdString();
}

TEST_F(PrintEntry, BusyPrinterIsRefusedWithAMessage) {
    db.addWaybill("SF001", "2026-01-01", "张三");
    TfrmVchFmt form;
    form.setTemplate(std::make_shared<Template>(TemplateStore::load(code)));
    PrintOutput output;
    output.pdfFile = pdf("busy.pdf");
    // The job is tried while another painter is active on a printer. Both the preparing step and
    // the running step refuse, each with one information prompt, and no copies are counted.
    TemplateJob job(form, output);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf("other.pdf"));
    QPainter running(&printer);
    EXPECT_FALSE(job.PreparePrinter(printer, code));
    EXPECT_FALSE(job.RunJob(printer, 1, "ID"));
    EXPECT_EQ(job.copiesPrinted(), 0);
    ASSERT_EQ(prompts->calls().size(), 2);
    for (const ScriptedPrompter::Call& call : prompts->calls()) {
        EXPECT_EQ(call.text, Busy);
        EXPECT_EQ(call.caption, QStringLiteral("系统提示"));
        EXPECT_EQ(call.icon, Prompter::Icon::Information);
    }
    // Ending the other painter here closes its printer after the checks.
    running.end();
}

TEST_F(PrintEntry, AFailingPrinterIsReportedAndNothingPrinted) {
    db.addWaybill("SF001", "2026-01-01", "张三");
    auto ds = db.waybills();
    PrintOutput output;
    // An output file in a folder that does not exist makes the job return false, and the reason
    // comes as a single error prompt rather than an exception.
    output.pdfFile = QStringLiteral("/nonexistent-folder/out.pdf");
    EXPECT_FALSE(PrintWithTemplate(code, PrintMode::Print, ds.get(), "ID", QString(), output));
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->last().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(prompts->last().icon, Prompter::Icon::Error);
    EXPECT_TRUE(prompts->last().text.startsWith(Failed)) << prompts->last().text.toStdString();
    EXPECT_GT(prompts->last().text.size(), Failed.size());
}

// Printing into a file from the preview's print dialog: a file that cannot
// be written is reported with the reason and nothing is left at its name.
TEST_F(PrintEntry, PrintingToAFileFromThePreviewSaysWhenTheFileCannotBeWritten) {
    db.addWaybill("SF001", "2026-01-01", "张三");
    auto ds = db.waybills();
    QString target;
    // Saves the registered preview window and reinstalls it when the test ends, even when an
    // ASSERT returns early.
    struct Restore {
        PrintPreviewWindow window = RegisteredPrintPreview();
        ~Restore() { RegisterPrintPreview(window); }
    } restore;
    // What the print dialog does when the user chooses a PDF file.
    RegisterPrintPreview([&](QPrinter& printer, const QString&, const PrintPreviewPaint& paint) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        paint(printer);
    });
    struct Case {
        const char* what;
        QString file;
        rlim_t limit; // 0: none
        QString reason;
    };
    // A null reason marks the only case expected to succeed. The others expect one error prompt
    // whose text starts with the failed-file message followed by the given reason.
    const Case cases[] = {
        {"written", pdf("预览.pdf"), 0, QString()},
        {"missing folder", pdf("没有/预览.pdf"), 0, QStringLiteral("文件夹“")},
        {"the disk fills up midway", pdf("满.pdf"), 2048, QStringLiteral("")},
    };
    // Nothing else of the test's is written meanwhile.
    PrintOutput readOnly;
    // With storeFollowedMargins off, the folder listing at the end can expect the successful PDF
    // alone.
    readOnly.storeFollowedMargins = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts->clear();
        target = c.file;
        bool done = false;
        {
            // The size limit lives only for the print call; leaving the block drops it before the
            // checks read any files.
            std::optional<FileSizeLimit> limit;
            if (c.limit > 0)
                limit.emplace(c.limit);
            done = PrintWithTemplate(code, PrintMode::Preview, ds.get(), "ID", QString(), readOnly);
        }
        if (c.reason.isNull()) {
            EXPECT_TRUE(done);
            EXPECT_TRUE(textOf(c.file).contains(QStringLiteral("张三")));
            EXPECT_TRUE(prompts->calls().isEmpty());
            continue;
        }
        EXPECT_FALSE(done);
        ASSERT_EQ(prompts->calls().size(), 1);
        EXPECT_EQ(prompts->last().icon, Prompter::Icon::Error);
        EXPECT_TRUE(prompts->last().text.startsWith(
            Failed + QStringLiteral("无法写入文件“%1”：").arg(c.file) + c.reason))
            << prompts->last().text.toStdString();
        // A failed write must leave no partial file at the target name.
        EXPECT_FALSE(QFile::exists(c.file));
    }
    // Hidden files are listed too, so a leftover temporary file would also fail the test.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("预览.pdf")});
}

// The page settings reach the printer: paper code, custom size in 0.1 mm
// with its A4 fall-back, orientation.
TEST(PrintPaper, PageSettingsSetPaperAndOrientation) {
    // Custom sizes (code 256) are in 0.1 mm, so 1000 x 1500 is 100 x 150 mm. Too small values (50
    // is 5 mm, 100 is 10 mm) and non-numeric ones fall back to A4, and a non-zero orientation
    // swaps the sides.
    struct Case {
        QString size, width, length, orientation;
        QSizeF mm;
    };
    const Case cases[] = {
        {"256", "1000", "1500", "0", {100, 150}},
        {"256", "2300", "1270", "0", {230, 127}},
        {"256", "2300", "1270", "1", {127, 230}},
        {"256", "50", "2970", "0", {210, 297}},
        {"256", "2100", "100", "0", {210, 297}},
        {"256", "abc", "1500", "0", {210, 297}},
        {"9", "", "", "0", {210, 297}},             // A4
        {"11", "", "", "0", {148, 210}},            // A5
        {"9", "", "", "2", {297, 210}},             // any non-zero orientation is landscape
        {"x", "1000", "1000", "0", {215.9, 279.4}}, // unknown code: the printer's paper stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.size + " " + c.width + "x" + c.length + " " + c.orientation).toStdString());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Letter is set first so the unknown-code case can show the printer's paper left as it
        // was.
        printer.setPageSize(QPageSize(QPageSize::Letter));
        TemplatePageSettings s;
        s.paperSize = c.size;
        s.paperWidth = c.width;
        s.paperLength = c.length;
        s.orientation = c.orientation;
        TemplateJob::ApplyPageSettings(printer, s, QString());
        // fullRect in millimetres gives the oriented page size including margins; the 0.5 mm
        // tolerance covers unit rounding.
        const QSizeF got = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        EXPECT_NEAR(got.width(), c.mm.width(), 0.5);
        EXPECT_NEAR(got.height(), c.mm.height(), 0.5);
    }
}

TEST_F(PrintEntry, DesignModeNeedsARegisteredDesigner) {
    db.addWaybill("SF001", "2026-01-01", "张三");
    auto ds = db.waybills();
    ds->setTableName(QStringLiteral("expressList"));
    ds->setKeyField(QStringLiteral("ID"));
    ds->edit(); // design mode does not mind unsaved data

    // With an empty designer, design mode returns false with one system prompt and throws no
    // exception.
    RegisterTemplateDesigner({});
    EXPECT_FALSE(PrintWithTemplate(code, PrintMode::Design, ds.get(), "ID", "|寄件人姓名@李四"));
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->last().caption, QStringLiteral("系统提示"));

    PrintMode mode{};
    qsizetype labels = 0;
    QString items, caption;
    // The registered designer only records what the form was given: its mode, element count, print
    // items and caption.
    RegisterTemplateDesigner([&](TfrmVchFmt& form) {
        mode = form.FMode;
        labels = form.tmpl() ? form.tmpl()->elements().size() : -1;
        items = form.FPrintItems;
        caption = form.caption();
    });
    EXPECT_TRUE(PrintWithTemplate(code, PrintMode::Design, ds.get(), "ID", "|寄件人姓名@李四"));
    // Unregistered at once so later tests meet no designer.
    RegisterTemplateDesigner({});
    EXPECT_EQ(mode, PrintMode::Design);
    // Four elements, one for each field of the fixture's template; the print items hold the
    // variable's name without its value.
    EXPECT_EQ(labels, 4);
    EXPECT_EQ(items, QStringLiteral("寄件人姓名"));
    // The caption names the template as the template list does.
    EXPECT_EQ(caption, QStringLiteral("Morrowin软件打印系统[运单]"));
    // Still only the earlier prompt, so a registered designer raises none.
    EXPECT_EQ(prompts->calls().size(), 1);
}

// With automatic margins the top and left margins follow the device's
// unprintable border, which a PDF page does not have: the template's page
// record ends with zero top and left margins and keeps the others.
TEST_F(PrintEntry, AutomaticMarginsAreWrittenBackToTheTemplate) {
    TemplatePageSettings s = SmallPage();
    s.autoPageMargin = QStringLiteral("T");
    TemplateStore::writePageSettings(code, s);
    db.addWaybill("SF001", "2026-01-01", "张三");
    auto ds = db.waybills();
    PrintOutput output;
    output.pdfFile = pdf("auto.pdf");
    ASSERT_TRUE(PrintWithTemplate(code, PrintMode::Print, ds.get(), "ID", QString(), output));
    const Template stored = TemplateStore::load(code);
    EXPECT_EQ(stored.page.marginTop, 0);
    EXPECT_EQ(stored.page.marginLeft, 0);
    EXPECT_EQ(stored.page.marginRight, 5.25);
}
