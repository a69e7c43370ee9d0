/*
 * Renders a label and a barcode at 96 and 600 dpi and checks the ink. One test reads tab stops and
 * baselines of text runs from a RecordingDevice. The other counts pixel colours of a barcode
 * rendered to an image. Each test takes its resolution from GetParam of the value-parameterised
 * Ink fixture.
 */
#include "RenderFixture.h"

#include "printing/render/PrintFonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class Ink : public ::testing::TestWithParam<int> {};

// A tab in a value moves the text after it to the next tab stop, eight
// average character widths of the label's font apart, on the same line.
TEST_P(Ink, TabsExpandToStopsOfEightAverageCharacters) {
    const int dpi = GetParam();
    // The page is 210 by 100 mm converted to device pixels and truncated, for example 793 by 377
    // at 96 dpi.
    const QSize page(int(210 / 25.4 * dpi), int(100 / 25.4 * dpi));
    RenderDb db;
    auto data =
        db.table(QStringLiteral("wb"), QStringLiteral("v TEXT"), {{QStringLiteral("AB\tCD\t\tE")}});
    Template t;
    TemplateLabel label = MakeLabel(20, 20, 600, 24, QStringLiteral("v"));
    label.font.name = QStringLiteral("Arial");
    label.font.height = -12;
    t.add(label);
    JobOptions options;
    options.page = page;
    options.dpi = dpi;
    const RenderedJob job = RenderToRecorder(t, data.get(), options);

    const double scale = dpi / 96.0;
    const QFont font = PrintFont(label.font.name, label.font.height, 0, scale);
    // The font is built from the label's name and height scaled by dpi/96 and measured on the
    // recording device itself, so the stop width is in device pixels.
    const double stop = 8 * QFontMetricsF(font, job.device.get()).averageCharWidth();
    // At 600 dpi: 20 × 6.25 = 125, plus 5 × 600 / 1200 = 2.5, gives an expected left of 127.5
    // pixels.
    const double left = std::lround(20 * scale) + 5 * dpi / 1200.0; // the padding of 5/1200 inch
    QList<double> starts;
    QList<double> baselines;
    for (const RecordingDevice::Text& run : job.device->texts()) {
        // The renderer may draw the value as one run or several. Each piece's start is therefore
        // its run's pen x plus the advance of the run's text before the piece, and whitespace-only
        // pieces are skipped.
        for (const QString& piece : run.text.split(u'\t', Qt::SkipEmptyParts)) {
            if (piece.trimmed().isEmpty())
                continue;
            starts << run.pos.x() + QFontMetricsF(font, job.device.get())
                                        .horizontalAdvance(run.text.left(run.text.indexOf(piece)));
            baselines << run.pos.y();
        }
    }
    ASSERT_EQ(starts.size(), 3);
    EXPECT_NEAR(starts[0], left, 1.5);
    // The tolerance grows with scale, because a pixel of rounding at 96 dpi is several device
    // pixels at 600 dpi.
    EXPECT_NEAR(starts[1], left + stop, 1.5 * scale);
    EXPECT_NEAR(starts[2], left + 3 * stop, 1.5 * scale);
    EXPECT_EQ(baselines[0], baselines[1]);
    EXPECT_EQ(baselines[0], baselines[2]);
}

// The digits under a barcode take the element's font colour; the bars stay black.
TEST_P(Ink, BarcodeDigitsTakeTheFontColour) {
    const int dpi = GetParam();
    const double s = dpi / 96.0;
    const QSize page(int(400 * s), int(200 * s));
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), QStringLiteral("n TEXT"),
                         {{QStringLiteral("SF1234567890")}});
    Template t;
    TemplateBarcode bc;
    bc.left = 20;
    bc.top = 20;
    bc.width = 300;
    bc.height = 90;
    bc.formula = QStringLiteral("n");
    bc.font.name = QStringLiteral("Arial");
    bc.font.height = -16;
    bc.font.color = 0x0000FF; // red, written as Windows keeps colours
    t.add(bc);
    const QImage img = RenderToImage(t, data.get(), page, dpi);
    int red = 0, black = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Each pixel is counted as clearly red, as near black, or as neither. Antialiased edge
            // pixels between the two fall out of both counts.
            red += c.red() > 160 && c.green() < 90 && c.blue() < 90;
            black += c.red() < 60 && c.green() < 60 && c.blue() < 60;
        }
    }
    // Both thresholds scale with s² because the area of ink grows with the square of the
    // resolution. At 600 dpi, s is 6.25 and red must exceed 781.25 pixels.
    EXPECT_GT(red, 20 * s * s);
    EXPECT_GT(black, 500 * s * s);
}

INSTANTIATE_TEST_SUITE_P(Dpi, Ink, ::testing::Values(96, 600));

} // namespace
