#include "PrintFixture.h"

#include "printing/print/PrintWithTemplate.h"
#include "printing/print/TemplateJob.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString Queue = QStringLiteral("PDF");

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

QSet<QString> pdfsNow() {
    const QStringList names = outputFolder().entryList({QStringLiteral("*.pdf")}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

// Waits in the event loop for a new, complete PDF in the output folder.
QString waitForNewPdf(const QSet<QString>& before, int pages) {
    QString found;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        for (const QString& name : pdfsNow() - before) {
            const QString path = outputFolder().filePath(name);
            if (PdfPageCount(path) == pages) {
                found = path;
                loop.quit();
            }
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    check.start(100);
    loop.exec();
    return found;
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
                                << outputFolder().path().toStdString();
    // The 100 x 150 mm page comes through the driver.
    EXPECT_EQ(PdfPageSize(pdf).left(7), "283 x 4");
    QFile::remove(pdf);
}
