/*
 * Tests grid printing: the date footer text, no preview for an empty grid, a preview titled with
 * the list name, and PDF pages that each carry the title, the shown column titles and the footer.
 * PreviewWatch queues a zero-delay timer, which runs on the next event-loop pass. It records the
 * title of any visible preview dialog and rejects the dialog so the test does not block.
 * PagesCarryTitleRowsAndDateFooter renders the grid to an A5 PDF and reads it back with pdftotext.
 */
#include "GridFixture.h"

#include "widgets/GridContent.h"
#include "widgets/PrintGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Closes a preview the moment it is up and tells whether one came.
struct PreviewWatch {
    bool seen = false;
    QString title;
    PreviewWatch() {
        QTimer::singleShot(0, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QPrintPreviewDialog*>(w); d && d->isVisible()) {
                    seen = true;
                    title = d->windowTitle();
                    d->reject();
                }
            }
        });
    }
};

} // namespace

TEST(PrintGrid, FooterDate) {
    EXPECT_EQ(PrintDateFooter(QDate(2024, 3, 5)), QStringLiteral("打印日期：2024年03月05日"));
}

TEST(PrintGrid, EmptyGridNeitherPreviewsNorPrints) {
    QStandardItemModel empty(0, 3);
    QTableView view;
    view.setModel(&empty);
    // Both modes are tried, and processEvents lets the watch's timer run even though no dialog
    // loop started.
    for (bool print : {false, true}) {
        PreviewWatch watch;
        PrintGrid(&view, QStringLiteral("快递单列表"), print);
        QApplication::processEvents();
        EXPECT_FALSE(watch.seen);
    }
}

TEST(PrintGrid, PreviewOpensForRows) {
    GridFixture grid;
    PreviewWatch watch;
    PrintGrid(&grid.view, QStringLiteral("快递单列表"), false);
    EXPECT_TRUE(watch.seen);
    EXPECT_EQ(watch.title, QStringLiteral("快递单列表"));
}

TEST(PrintGrid, PagesCarryTitleRowsAndDateFooter) {
    // pdftotext is needed to read the PDF's text, so the test is skipped without it.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    GridFixture grid;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    int pages = 0;
    {
        // The writer lives in its own block, so the PDF is complete before pdftotext reads it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A5));
        pages = RenderGridPages(&writer, GridContent::of(&grid.view), QStringLiteral("快递单列表"),
                                PrintDateFooter(QDate(2024, 3, 5)));
    }
    ASSERT_GT(pages, 1) << "60 rows do not fit on one A5 page";
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(-1));
    // Some CJK fonts map 人 or 大 to Kangxi radicals in the PDF text layer;
    // NFKC folds them back.
    const QString out =
        QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // pdftotext ends each page with a form feed, so the split gives one text per page.
    const QStringList pageTexts = out.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (const QString& page : pageTexts) {
        EXPECT_TRUE(page.contains(QStringLiteral("快递单列表")));
        EXPECT_TRUE(page.contains(QStringLiteral("城市")));
        // NFKC also turns the full-width colon into ":" on both sides.
        EXPECT_TRUE(page.contains(
            PrintDateFooter(QDate(2024, 3, 5)).normalized(QString::NormalizationForm_KC)))
            << page.toStdString();
    }
    // Names are searched in the whole output because the rows span several pages.
    for (int r = 0; r < GridFixture::Rows; ++r)
        EXPECT_TRUE(out.contains(GridFixture::name(r))) << r;
    // Column 1 is hidden, so none of its values may be printed.
    EXPECT_FALSE(out.contains(QStringLiteral("secret")));
}
