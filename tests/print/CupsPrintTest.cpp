#include "PrintFixture.h"

#include "core/TdmMain.h"
#include "printing/print/PrintWithTemplate.h"
#include "printing/print/PrinterCalibration.h"
#include "printing/print/TemplateJob.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString Queue = QStringLiteral("PDF");
// Queues whose driver files declare no unprintable border and one of 5 mm
// (tests/print/ppd, added by scripts/start-cups).
const QString NoMarginQueue = QStringLiteral("PDF-NoMargin");
const QString Margin5Queue = QStringLiteral("PDF-Margin5");

bool schedulerRunning() {
    QProcess p;
    p.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
    if (!p.waitForFinished(10000))
        return false;
    return QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("is running"));
}

// cups-pdf writes the jobs of root to $HOME/PDF.
QDir outputFolder() {
    return QDir(QDir::homePath() + QStringLiteral("/PDF"));
}

// The PDF files in the output folder, each with the time it was last
// written: cups-pdf names a file after its job's title and writes the next
// job of that title over it.
QSet<QString> pdfsNow() {
    QSet<QString> files;
    for (const QFileInfo& f : outputFolder().entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        files.insert(f.fileName() + u'|' + QString::number(f.lastModified().toMSecsSinceEpoch()));
    return files;
}

// What the scheduler says of its queues and jobs, for a job that never
// arrived.
std::string cupsState() {
    QProcess p;
    p.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("-W"),
                                       QStringLiteral("all"), QStringLiteral("-o")});
    p.waitForFinished(10000);
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

QString fileOf(const QString& entry) {
    return outputFolder().filePath(entry.section(u'|', 0, 0));
}

// Waits in the event loop for a new, complete PDF in the output folder.
QString waitForNewPdf(const QSet<QString>& before, int pages) {
    QString found;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        for (const QString& entry : pdfsNow() - before) {
            if (PdfPageCount(fileOf(entry)) == pages) {
                found = fileOf(entry);
                loop.quit();
            }
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    check.start(100);
    loop.exec();
    return found;
}

// The queues without a border name their files after the job's title
// alone, so a job of one test would write over the file another test is
// reading: the tests that print on them take turns (ctest runs them side
// by side).
std::unique_ptr<QLockFile> unlabelledQueues() {
    auto lock = std::make_unique<QLockFile>(
        QDir::temp().filePath(QStringLiteral("tovenmark-cups-unlabelled-queues.lock")));
    lock->setStaleLockTime(0);
    EXPECT_TRUE(lock->lock());
    return lock;
}

} // namespace

// A two-waybill job through the system's print queue (cups-pdf) arrives as
// a two-page PDF.
TEST(CupsPrint, TwoWaybillsReachThePdfQueueAsTwoPages) {
    if (!schedulerRunning())
        GTEST_SKIP() << "no CUPS scheduler reachable: run scripts/start-cups to test real printing";
    ASSERT_TRUE(TemplateJob::installedPrinters()().contains(Queue))
        << "CUPS runs but has no queue \"PDF\" (scripts/start-cups creates it)";

    PrintDb db;
    PrompterGuard prompts;
    TemplatePageSettings page = SmallPage();
    page.printerName = Queue;
    const QString code = db.storeTemplate(
        QStringLiteral("快递单"), {QStringLiteral("单号"), QStringLiteral("收件人姓名")}, page);
    db.addWaybill("SF001", "2026-01-01", "张三");
    db.addWaybill("SF002", "2026-01-02", "李四");
    auto ds = db.waybills();

    const QSet<QString> before = pdfsNow();
    ASSERT_TRUE(PrintWithTemplate(code, PrintMode::Print, ds.get(), "ID", QString()))
        << prompts->texts().join('|').toStdString();
    EXPECT_TRUE(prompts->calls().isEmpty());
    const QString pdf = waitForNewPdf(before, 2);
    ASSERT_FALSE(pdf.isEmpty()) << "no two-page PDF arrived in "
                                << outputFolder().path().toStdString() << "\n"
                                << cupsState();
    // The 100 x 150 mm page comes through the driver.
    EXPECT_EQ(PdfPageSize(pdf).left(7), "283 x 4");
    QFile::remove(pdf);
}

// With automatic margins every word lands on the paper where the PDF file has
// it, on a printer without an unprintable border and on one with 5 mm, and the
// margins written back into the template are the printer's real border.
TEST(CupsPrint, AutomaticMarginsPrintWhereThePdfFileHasIt) {
    if (!schedulerRunning())
        GTEST_SKIP() << "no CUPS scheduler reachable: run scripts/start-cups to test real printing";
    for (const QString& queue : {NoMarginQueue, Margin5Queue})
        ASSERT_TRUE(TemplateJob::installedPrinters()().contains(queue))
            << "CUPS runs but has no queue " << queue.toStdString()
            << " (scripts/start-cups creates it)";
    const auto lock = unlabelledQueues();

    PrintDb db;
    Template t;
    t.code = TemplateStore::codeFor(TemplateStore::create(QStringLiteral("边距"))).toUpper();
    const struct {
        QRect rect;
        const char* text;
    } labels[] = {{{60, 50, 200, 30}, "'ATOP'"},
                  {{150, 260, 180, 30}, "'MIDDLE'"},
                  {{40, 480, 200, 30}, "'LOWER'"},
                  {{220, 500, 140, 30}, "单号"}};
    for (const auto& l : labels) {
        TemplateLabel label;
        label.setRect(l.rect);
        label.formula = QString::fromUtf8(l.text);
        label.font.name = QStringLiteral("宋体");
        t.add(label);
    }
    TemplateStore::save(t);
    TemplatePageSettings page = SmallPage();
    page.autoPageMargin = QStringLiteral("T");
    TemplateStore::writePageSettings(t.code, page);
    db.addWaybill("SF001", "2026-01-01", "张三");
    TdmMain::closeConnection();
    const auto margins = [&] {
        TdmMain::PrepareDatabase();
        const Template stored = TemplateStore::load(t.code);
        TdmMain::closeConnection();
        return QPointF(stored.page.marginLeft, stored.page.marginTop);
    };

    const QString pdf = db.dir.file(QStringLiteral("file.pdf"));
    const CliResult direct =
        RunCli(db.dir.path(), "print", {"--template", "边距", "--all", "--pdf", pdf});
    ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    const QList<PdfWord> expected = PdfLines(pdf);
    ASSERT_EQ(expected.size(), 4) << PdfWordBoxes(pdf).toStdString();
    EXPECT_EQ(margins(), QPointF(0, 0));

    const struct {
        QString queue;
        double borderMm;
    } printers[] = {{NoMarginQueue, 0}, {Margin5Queue, 5}};
    for (const auto& printer : printers) {
        SCOPED_TRACE(printer.queue.toStdString());
        const QSet<QString> before = pdfsNow();
        const CliResult r = RunCli(db.dir.path(), "print",
                                   {"--template", "边距", "--all", "--printer", printer.queue});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString printed = waitForNewPdf(before, 1);
        ASSERT_FALSE(printed.isEmpty())
            << "nothing arrived from " << printer.queue.toStdString() << "\n"
            << cupsState();
        const QList<PdfWord> words = PdfLines(printed);
        // Only the file of this job: ctest runs the other print test beside
        // this one, and its job lands in the same folder.
        QFile::remove(printed);
        // The print service's PDF writer keeps the glyphs but not their
        // characters (its first glyph reads as nothing) and gives its font
        // taller boxes: the lines are matched in reading order by their right
        // edges and their middles.
        ASSERT_EQ(words.size(), expected.size()) << PdfWordBoxes(printed).toStdString();
        constexpr double ToleranceMm = 0.2;
        for (qsizetype i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(expected[i].text.toStdString());
            EXPECT_EQ(words[i].page, expected[i].page);
            EXPECT_NEAR(words[i].box.right() * MmPerPoint, expected[i].box.right() * MmPerPoint,
                        ToleranceMm);
            EXPECT_NEAR(words[i].box.center().y() * MmPerPoint,
                        expected[i].box.center().y() * MmPerPoint, ToleranceMm);
        }
        // The command line only reads the database: the template keeps its
        // margins whatever border the printer has.
        EXPECT_EQ(margins(), QPointF(0, 0));
    }
}

// A printer's calibration moves every label of every page by exactly its
// millimetres on the paper that comes out of the print service; a job's own
// --offset takes its place.
TEST(CupsPrint, CalibrationMovesEveryLabelByItsMillimetres) {
    if (!schedulerRunning())
        GTEST_SKIP() << "no CUPS scheduler reachable: run scripts/start-cups to test real printing";
    ASSERT_TRUE(TemplateJob::installedPrinters()().contains(NoMarginQueue))
        << "CUPS runs but has no queue " << NoMarginQueue.toStdString();
    const auto lock = unlabelledQueues();

    PrintDb db;
    db.storeTemplate(
        QStringLiteral("校准"),
        {QStringLiteral("'TOP'"), QStringLiteral("单号"), QStringLiteral("收件人姓名")},
        SmallPage());
    // Three pages: the other print tests' jobs have one or two.
    db.addWaybill("SF001", "2026-01-01", "张三");
    db.addWaybill("SF002", "2026-01-02", "李四");
    db.addWaybill("SF003", "2026-01-03", "王五");
    TdmMain::closeConnection();
    const auto printed = [&](const QStringList& extra) {
        const QSet<QString> before = pdfsNow();
        const CliResult r =
            RunCli(db.dir.path(), "print",
                   QStringList{"--template", "校准", "--all", "--printer", NoMarginQueue} + extra);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString pdf = waitForNewPdf(before, 3);
        EXPECT_FALSE(pdf.isEmpty()) << "nothing arrived\n" << cupsState();
        const QList<PdfWord> words = PdfLines(pdf);
        QFile::remove(pdf);
        return words;
    };
    const QList<PdfWord> plain = printed({});
    ASSERT_EQ(plain.size(), 9);

    ASSERT_TRUE(PrinterCalibration::store(NoMarginQueue, QString(), PrintOffset{20, 10}));
    const struct {
        QStringList args;
        QPointF movedMm;
    } cases[] = {{{}, {2.0, 1.0}}, {{"--offset", "-1.5,0.5"}, {-1.5, 0.5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QList<PdfWord> moved = printed(c.args);
        ASSERT_EQ(moved.size(), plain.size());
        // Matched by right edges and middles: the print service's PDF keeps
        // the glyphs but not every character, and gives its font taller boxes.
        for (qsizetype i = 0; i < moved.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(moved[i].page, plain[i].page);
            EXPECT_NEAR((moved[i].box.right() - plain[i].box.right()) * MmPerPoint, c.movedMm.x(),
                        0.1);
            EXPECT_NEAR((moved[i].box.center().y() - plain[i].box.center().y()) * MmPerPoint,
                        c.movedMm.y(), 0.1);
        }
    }
}
