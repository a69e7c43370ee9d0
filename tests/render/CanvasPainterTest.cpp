#include "RenderFixture.h"
#include "printing/render/TemplateCanvasPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage paintCanvas(const Template& t, double zoom, QSize size = QSize(400, 300)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TemplateCanvasPainter::paint(p, t, zoom);
    return img;
}

bool isBlue(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80;
}
bool isBlack(QRgb c) {
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}

int countAlongRow(const QImage& img, int y, int x1, int x2, bool (*pred)(QRgb)) {
    int n = 0;
    for (int x = x1; x <= x2; ++x)
        n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

// Sides that do not print stay visible as a blue dash-dot-dot outline; sides
// that print are solid black, at every zoom of the canvas.
TEST(CanvasPainter, LabelOutlineShowsPrintedAndUnprintedSides) {
    for (double zoom : {1.0, 2.0}) {
        Template t;
        TemplateLabel label = MakeLabel(20, 20, 100, 30, QString());
        label.transparent = true;
        label.drawTop = true;
        t.add(label);
        const QImage img = paintCanvas(t, zoom);
        const int left = int(20 * zoom), right = int(119 * zoom);
        const int top = int(20 * zoom), bottom = int(49 * zoom);
        EXPECT_EQ(countAlongRow(img, top, left, right, isBlack), right - left + 1) << zoom;
        const int blue = countAlongRow(img, bottom, left, right, isBlue);
        EXPECT_GT(blue, (right - left) / 3) << zoom;
        EXPECT_LT(blue, right - left + 1) << "dashed, not solid, at zoom " << zoom;
    }
}

// The canvas shows where the data comes from, in grey: a label's text is its
// prefix, formula and suffix, never black ink the paper would show.
TEST(CanvasPainter, LabelTextIsGreyFormula) {
    Template t;
    TemplateLabel label =
        MakeLabel(10, 10, 300, 40, QStringLiteral("收件人"), QStringLiteral("寄:"));
    label.font.height = -24;
    t.add(label);
    const QImage img = paintCanvas(t, 1);
    int grey = 0, black = 0;
    for (int y = 13; y < 48; ++y) {
        for (int x = 16; x < 300; ++x) {
            const QRgb c = img.pixel(x, y);
            if (isBlack(c))
                ++black;
            else if (qGray(c) < 200 && std::abs(qRed(c) - qBlue(c)) < 10)
                ++grey;
        }
    }
    EXPECT_GT(grey, 40);
    EXPECT_EQ(black, 0);
}

// A grid that prints no lines still shows them on the canvas, dotted grey; one
// that prints them shows them black exactly where the print engine puts them.
TEST(CanvasPainter, GridLinesShowWhetherOrNotTheyPrint) {
    for (bool printed : {false, true}) {
        Template t;
        TemplateGrid grid;
        grid.left = 10;
        grid.top = 10;
        grid.printGridLine = printed;
        grid.columns.push_back(MakeColumn(QStringLiteral("品名"), QStringLiteral("品名"), 80));
        grid.recomputeSize();
        t.add(grid);
        const QImage img = paintCanvas(t, 1);
        const int y = 10 + 16 + 8; // inside the first body row
        const QRgb leftEdge = img.pixel(10, y);
        if (printed)
            EXPECT_TRUE(isBlack(leftEdge));
        else
            EXPECT_FALSE(isBlack(leftEdge));
        EXPECT_LT(qGray(img.pixel(10, 10)), 250) << "the top line is drawn, printed " << printed;
    }
}

// What the canvas draws at 96 dpi is where the paper gets it: every line the
// print engine draws for a label's borders and a grid is on the canvas too,
// and texts stand on the same baselines.
TEST(CanvasPainter, LinesAndBaselinesMatchThePrintedPage) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), QStringLiteral("品名 TEXT, 数量 TEXT"),
                         {{QStringLiteral("样品"), QStringLiteral("2")}});
    Template t;
    TemplateLabel label = MakeLabel(40, 30, 200, 24, QStringLiteral("品名"));
    label.drawBottom = true;
    label.drawLeft = true;
    t.add(label);
    TemplateGrid grid;
    grid.left = 40;
    grid.top = 100;
    grid.bodyRowCount = 2;
    grid.printGridLine = true;
    grid.columns.push_back(MakeColumn(QStringLiteral("品名"), QStringLiteral("品名"), 120));
    grid.columns.push_back(MakeColumn(QStringLiteral("数量"), QStringLiteral("数量"), 60));
    grid.recomputeSize();
    t.add(grid);

    const RenderedJob printed = RenderToRecorder(t, data.get());
    RecordingDevice canvas(QSize(794, 1123), 96);
    {
        QPainter p(&canvas);
        TemplateCanvasPainter::paint(p, t, 1.0);
    }
    const auto key = [](const QLineF& l) {
        const QPointF a = l.p1(), b = l.p2();
        return (a.x() < b.x() || (a.x() == b.x() && a.y() <= b.y())) ? QLineF(a, b) : QLineF(b, a);
    };
    QList<QLineF> onCanvas;
    for (const RecordingDevice::Line& l : canvas.strokes())
        onCanvas << key(l.line);
    ASSERT_FALSE(printed.device->strokes().isEmpty());
    for (const RecordingDevice::Line& l : printed.device->strokes())
        EXPECT_TRUE(onCanvas.contains(key(l.line)))
            << l.line.x1() << "," << l.line.y1() << " - " << l.line.x2() << "," << l.line.y2();

    // The label's formula on the canvas and its value on paper share a baseline.
    const auto baselineOf = [](const RecordingDevice& d, const QString& text) {
        for (const RecordingDevice::Text& run : d.lines()) {
            if (run.text == text)
                return run.pos;
        }
        return QPointF(-1, -1);
    };
    EXPECT_EQ(baselineOf(canvas, QStringLiteral("品名")).y(),
              baselineOf(*printed.device, QStringLiteral("样品")).y());
}

// A label's text starts on the canvas where the printer puts it on paper, at
// every resolution of the printer and zoom of the canvas, aligned left, right
// or centred: the shop keeper places it over the form by what the canvas
// shows.
TEST(CanvasPainter, LabelTextStandsWhereThePrinterPutsIt) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), QStringLiteral("ID INTEGER"), {{1}});
    const struct {
        TemplateAlign align;
        TemplateLayout layout;
    } placements[] = {{TemplateAlign::Left, TemplateLayout::Top},
                      {TemplateAlign::Right, TemplateLayout::Bottom},
                      {TemplateAlign::Center, TemplateLayout::Center}};
    for (const auto& placement : placements) {
        Template t;
        // An unknown name prints as its own text, so canvas and paper show
        // the same word.
        TemplateLabel label = MakeLabel(40, 30, 240, 60, QStringLiteral("WAYBILL"));
        label.alignment = placement.align;
        label.layout = placement.layout;
        label.font.name = QStringLiteral("宋体");
        label.font.height = -16;
        t.add(label);
        for (int dpi : {300, 600, 1200}) {
            JobOptions options;
            options.dpi = dpi;
            options.page = QSize(210 * dpi * 10 / 254, 297 * dpi * 10 / 254);
            const RenderedJob printed = RenderToRecorder(t, data.get(), options);
            ASSERT_EQ(printed.device->lines().size(), 1);
            const QPointF onPaper = printed.device->lines()[0].pos * 25.4 / dpi;
            for (double zoom : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << "align " << int(placement.align) << ", " << dpi
                                                << " dpi, zoom " << zoom);
                RecordingDevice canvas(QSize(1600, 1200), 96);
                {
                    QPainter p(&canvas);
                    TemplateCanvasPainter::paint(p, t, zoom);
                }
                ASSERT_EQ(canvas.lines().size(), 1);
                EXPECT_EQ(canvas.lines()[0].text, printed.device->lines()[0].text);
                const QPointF onCanvas = canvas.lines()[0].pos * 25.4 / (96 * zoom);
                // Within 0.2 mm, or a pixel of the canvas where that is more:
                // a font's metrics at screen size come in whole pixels.
                const double ToleranceMm = std::max(0.2, 25.4 / (96 * zoom));
                EXPECT_NEAR(onCanvas.x(), onPaper.x(), ToleranceMm);
                EXPECT_NEAR(onCanvas.y(), onPaper.y(), ToleranceMm);
            }
        }
    }
}
