/*
 * Renders a framed label, a three-column ruled grid and a Code 128 barcode at 96, 300 and 600 dpi.
 * It then finds where dark pixels fall to check that each element lands at its template position
 * in millimetres. A position converts as page margin plus template pixels × 25.4/96. InkRun holds
 * a stretch of consecutive dark pixels along one row or column, and nearestMm measures how far the
 * closest run's centre lies from an expected position.
 */
#include "RenderFixture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Template pixels are 1/96 inch.
constexpr double kTemplateMm = 25.4 / 96;
// These equal the template's page margins set below, so millimetre expectations are measured from
// the image's corner.
constexpr double kLeftMm = 10;
constexpr double kTopMm = 5;
constexpr double kToleranceMm = 0.1;

struct InkRun {
    // Both ends are inclusive, so a one-pixel line has first == last and its centre is that index.
    int first, last; // dark pixel indices, inclusive
    double centre() const { return (first + last) / 2.0; }
};

bool dark(QRgb c) {
    // Darker than mid grey. Faint antialiased fringes do not count, which keeps runs to the line's
    // core.
    return qGray(c) < 128;
}

QList<InkRun> runsAlongRow(const QImage& img, int y) {
    QList<InkRun> runs;
    for (int x = 0; x < img.width(); ++x) {
        if (!dark(img.pixel(x, y)))
            continue;
        // A dark pixel right after the previous run's last pixel extends that run. Any gap starts
        // a new one.
        if (!runs.isEmpty() && runs.back().last == x - 1)
            runs.back().last = x;
        else
            runs << InkRun{x, x};
    }
    return runs;
}

QList<InkRun> runsAlongColumn(const QImage& img, int x) {
    QList<InkRun> runs;
    for (int y = 0; y < img.height(); ++y) {
        if (!dark(img.pixel(x, y)))
            continue;
        if (!runs.isEmpty() && runs.back().last == y - 1)
            runs.back().last = y;
        else
            runs << InkRun{y, y};
    }
    return runs;
}

// Distance in millimetres from `expectedMm` to the nearest line run.
double nearestMm(const QList<InkRun>& runs, double expectedMm, double mmPerPx) {
    // 1e9 survives when there are no runs, so an empty scan fails every tolerance check.
    double best = 1e9;
    for (const InkRun& r : runs)
        best = std::min(best, std::abs(r.centre() * mmPerPx - expectedMm));
    return best;
}

class Placement : public ::testing::TestWithParam<int> {};

TEST_P(Placement, FramesGridLinesAndBarcodeLandWhereTheTemplateSays) {
    const int dpi = GetParam();
    const double mmPerPx = 25.4 / dpi;
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), QStringLiteral("ID INTEGER"), {{1}, {2}, {3}});

    Template t;
    TemplateLabel label = MakeLabel(100, 50, 200, 40, QString());
    label.drawTop = label.drawLeft = label.drawBottom = label.drawRight = true;
    t.add(label);
    TemplateGrid grid;
    grid.left = 60;
    grid.top = 150;
    grid.titleRowHeight = 20;
    grid.bodyRowHeight = 25;
    grid.bodyRowCount = 3;
    grid.printGridLine = true;
    // Column widths 80, 120 and 100 from x = 60 put vertical lines at 60, 140, 260 and 360.
    grid.columns = {MakeColumn(QString(), QString(), 80), MakeColumn(QString(), QString(), 120),
                    MakeColumn(QString(), QString(), 100)};
    grid.recomputeSize();
    t.add(grid);
    TemplateBarcode barcode;
    barcode.left = 60;
    barcode.top = 280;
    barcode.width = 300;
    barcode.height = 80;
    barcode.type = BarcodeKind::Code128;
    barcode.showCode = false;
    barcode.formula = QStringLiteral("'TVM2024'");
    t.add(barcode);
    t.page.marginLeft = kLeftMm;
    t.page.marginTop = kTopMm;

    // 120 by 110 mm rounded to device pixels: 472 by 433 at 96 dpi.
    const QSize page(int(std::lround(120 / 25.4 * dpi)), int(std::lround(110 / 25.4 * dpi)));
    const QImage img = RenderToImage(t, data.get(), page, dpi);
    // For example, xMm(100) is 10 + 100 × 0.26458 ≈ 36.46 mm.
    const auto xMm = [](double templateX) { return kLeftMm + templateX * kTemplateMm; };
    const auto yMm = [](double templateY) { return kTopMm + templateY * kTemplateMm; };
    // These turn a template coordinate into the device pixel row or column to scan. At 300 dpi,
    // yMm(70) ≈ 23.52 mm gives row 277.
    const auto rowAt = [&](double templateY) { return int(yMm(templateY) / mmPerPx); };
    const auto columnAt = [&](double templateX) { return int(xMm(templateX) / mmPerPx); };

    // Label frame: left and right sides across its middle, top and bottom down its middle.
    const QList<InkRun> across = runsAlongRow(img, rowAt(70));
    EXPECT_LE(nearestMm(across, xMm(100), mmPerPx), kToleranceMm);
    // 100 + 200 - 1 is the frame's last pixel inside the rectangle, where the right side is
    // expected.
    EXPECT_LE(nearestMm(across, xMm(100 + 200 - 1), mmPerPx), kToleranceMm);
    const QList<InkRun> down = runsAlongColumn(img, columnAt(200));
    EXPECT_LE(nearestMm(down, yMm(50), mmPerPx), kToleranceMm);
    EXPECT_LE(nearestMm(down, yMm(50 + 40 - 1), mmPerPx), kToleranceMm);

    // Grid: column lines across a body row, row lines down the first column.
    const QList<InkRun> gridAcross = runsAlongRow(img, rowAt(150 + 20 + 12));
    for (double x : {60.0, 140.0, 260.0, 360.0})
        EXPECT_LE(nearestMm(gridAcross, xMm(x), mmPerPx), kToleranceMm) << "column line " << x;
    const QList<InkRun> gridDown = runsAlongColumn(img, columnAt(100));
    // Row lines are expected at the top, under the 20-pixel title, after each 25-pixel body row,
    // and on the grid's last pixel, 20 + 3 × 25 = 95 down.
    for (double y : {150.0, 170.0, 195.0, 220.0, 150.0 + 95 - 1})
        EXPECT_LE(nearestMm(gridDown, yMm(y), mmPerPx), kToleranceMm) << "row line " << y;

    // Barcode: bars span its rectangle less the padding of 5/1200 inch.
    const QList<InkRun> bars = runsAlongRow(img, rowAt(320));
    ASSERT_FALSE(bars.isEmpty());
    // The padding is a fraction of a pixel at 96 dpi, where the bars' ends
    // come out to the nearest pixel.
    const double padMm = 5 * 25.4 / 1200;
    const double barToleranceMm = std::max(kToleranceMm, mmPerPx);
    EXPECT_NEAR(bars.front().first * mmPerPx, xMm(60) + padMm, barToleranceMm);
    EXPECT_NEAR(bars.back().last * mmPerPx, xMm(60 + 300 - 1) - padMm, barToleranceMm);
    // Scanning down the first bar's column, the last run is the bar itself, below the label and
    // grid. Top and bottom padding is 1/1200 inch, a fifth of padMm.
    const QList<InkRun> barDown = runsAlongColumn(img, bars.front().first);
    ASSERT_FALSE(barDown.isEmpty());
    EXPECT_NEAR(barDown.back().first * mmPerPx, yMm(280) + padMm / 5, barToleranceMm);
    EXPECT_NEAR(barDown.back().last * mmPerPx, yMm(280 + 80 - 1) - padMm / 5, barToleranceMm);
}

INSTANTIATE_TEST_SUITE_P(Dpi, Placement, ::testing::Values(96, 300, 600));

} // namespace
