#include "RenderFixture.h"
#include "printing/render/TemplateCanvasPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A grid of 100 000 narrow columns, the first two showing the records' fields
// and every other one a text of its own, with double titles in groups.
Template wideGrid() {
    TemplateGrid grid;
    grid.left = 10;
    grid.top = 10;
    grid.titleRowHeight = 20;
    grid.bodyRowHeight = 20;
    grid.bodyRowCount = 2;
    grid.printGridLine = true;
    grid.columns.push_back(MakeColumn(QStringLiteral("单号"), QStringLiteral("单号"), 80));
    grid.columns.push_back(MakeColumn(QStringLiteral("收件人"), QStringLiteral("收件人"), 80));
    for (int i = 2; i < 100000; ++i) {
        grid.columns.push_back(MakeColumn(QString::number(i), QStringLiteral("'x'"), 8,
                                          i % 2 ? ColumnKind::GroupMember : ColumnKind::GroupStart,
                                          QStringLiteral("组")));
    }
    grid.recomputeSize();
    Template t;
    t.add(grid);
    return t;
}

} // namespace

// A grid far wider than any paper still prints its records, and the designer
// draws it, without taking minutes over the columns off the paper.
TEST(WideGrid, AHundredThousandColumnsPrintAndShowOnTheCanvas) {
    const Template t = wideGrid();
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), QStringLiteral("ID INTEGER, 单号 TEXT, 收件人 TEXT"),
                         {{1, QStringLiteral("SF1"), QStringLiteral("张三")},
                          {2, QStringLiteral("SF2"), QStringLiteral("李四")}});
    const RenderedJob job = RenderToRecorder(t, data.get());
    EXPECT_EQ(job.copies, 1);
    // Group titles, the single titles, the lower titles, then the records
    // with every one of their columns.
    const QStringList texts = job.device->pageTexts(0);
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[1], QStringLiteral("单号收件人"));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("2345678910")));
    EXPECT_EQ(texts[3], QStringLiteral("SF1张三") + QString(99998, u'x'));
    EXPECT_EQ(texts[4], QStringLiteral("SF2李四") + QString(99998, u'x'));

    QImage canvas(QSize(600, 200), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    TemplateCanvasPainter::paint(painter, t, 1.0);
    painter.end();
    EXPECT_LT(qGray(canvas.pixel(10, 30)), 100) << "the grid's left line";
}
