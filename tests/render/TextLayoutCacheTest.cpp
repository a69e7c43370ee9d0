/*
 * Checks that TextLayoutCache draws text exactly as QPainter::drawText does. One test records
 * glyph runs on a RecordingDevice for every text, alignment and box at 96, 300 and 600 dpi, and
 * compares positions. It draws each case twice through one cache, so that the second pass is
 * served from it. The other test paints images at 96 dpi and compares them pixel for pixel,
 * covering clipped overflow and underlined fonts. The helpers scale boxes, fonts and device sizes
 * from their 96 dpi values.
 */
#include "printing/render/TextLayoutCache.h"
#include "RecordingDevice.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Draw = std::function<void(QPainter&, const QRectF&, const QString&, const QTextOption&)>;

struct Box {
    QRectF rect; // at 96 dpi
    const char* name;
};

QTextOption optionFor(Qt::Alignment alignment, int dpi) {
    QTextOption option(alignment);
    // Word wrap is set so the long texts break into lines inside the taller boxes.
    option.setWrapMode(QTextOption::WordWrap);
    option.setTabStopDistance(8 * 7.0 * 96 / dpi);
    return option;
}

QFont fontAt(int dpi, bool underline = false) {
    QFont font(QStringLiteral("宋体"));
    // Integer division truncates: 14 px at 96 dpi becomes 43 at 300 (not 43.75) and 87 at 600.
    font.setPixelSize(14 * dpi / 96);
    font.setUnderline(underline);
    return font;
}

QRectF scaled(const QRectF& r, int dpi) {
    const double s = dpi / 96.0;
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

// The alignment flags print in hex, so a failing case can be read back from the message.
QString describe(const QString& text, Qt::Alignment a, const char* box, int dpi) {
    return QStringLiteral("%1 | align %2 | %3 | %4 dpi")
        .arg(text)
        .arg(int(a), 0, 16)
        .arg(QString::fromLatin1(box))
        .arg(dpi);
}

QVector<RecordingDevice::Text> recorded(const Draw& draw, const QFont& font, const QRectF& rect,
                                        const QString& text, const QTextOption& option, int dpi) {
    // The device is far larger than any box, so every glyph run is recorded rather than falling
    // off the device.
    RecordingDevice device(QSize(2000 * dpi / 96, 400 * dpi / 96), dpi);
    QPainter p(&device);
    p.setFont(font);
    draw(p, rect, text, option);
    p.end();
    return device.texts();
}

QImage painted(const Draw& draw, const QFont& font, const QRectF& rect, const QString& text,
               const QTextOption& option, int dpi) {
    QImage image(QSize(560, 200) * dpi / 96, QImage::Format_ARGB32);
    // Dots per meter is dpi / 0.0254, e.g. about 3780 at 96. This gives the image the resolution
    // the font was scaled for.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    draw(p, rect, text, option);
    return image;
}

const Draw kDrawText = [](QPainter& p, const QRectF& r, const QString& t, const QTextOption& o) {
    p.drawText(r, t, o);
};

const Qt::Alignment kAlignments[] = {
    Qt::AlignLeft | Qt::AlignTop,        Qt::AlignHCenter | Qt::AlignTop,
    Qt::AlignRight | Qt::AlignTop,       Qt::AlignLeft | Qt::AlignVCenter,
    Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
    Qt::AlignLeft | Qt::AlignBottom,     Qt::AlignHCenter | Qt::AlignBottom,
    Qt::AlignRight | Qt::AlignBottom,
};

// The texts cover a short line, long wrapping CJK, tabs, both \n and \r breaks, leading and
// trailing spaces, and a string with no break points.
const char* const kTexts[] = {
    "收件人：王伟",
    "地址：北京市海淀区中关村大街二十七号远航科技股份公司大楼三层东侧办公室",
    "电话：\t010-12345678\t转\t8",
    "第一行\n第二行\r第三行",
    "  Wide open spaces and a long English sentence that wraps over words  ",
    "SF1000000001",
};

// The one-line box makes the longer texts overflow. The last box has fractional edges, off the
// pixel grid.
const Box kBoxes[] = {
    {QRectF(40, 30, 240, 22), "one line high"},
    {QRectF(40, 30, 240, 90), "several lines high"},
    {QRectF(40.5, 30.25, 95.5, 17.5), "narrow, off the pixel grid"},
};

// Every text, alignment and box at three resolutions: the glyph runs land
// where drawText puts them, whether laid out now or taken from the cache.
TEST(TextLayoutCache, PlacesTextsExactlyAsDrawTextDoes) {
    TextLayoutCache cache;
    const Draw fromCache = [&](QPainter& p, const QRectF& r, const QString& t,
                               const QTextOption& o) { cache.draw(p, r, t, o); };
    for (const int dpi : {96, 300, 600}) {
        const QFont font = fontAt(dpi);
        for (const Box& box : kBoxes) {
            const QRectF rect = scaled(box.rect, dpi);
            for (const Qt::Alignment a : kAlignments) {
                const QTextOption option = optionFor(a, dpi);
                for (const char* t : kTexts) {
                    const QString text = QString::fromUtf8(t);
                    const auto expected = recorded(kDrawText, font, rect, text, option, dpi);
                    // Requiring drawText to produce runs keeps the comparisons below from passing
                    // on nothing.
                    ASSERT_FALSE(expected.isEmpty());
                    // Pass 0 lays the text out in the cache and pass 1 reuses that layout. Both
                    // must match drawText.
                    for (int pass = 0; pass < 2; ++pass) {
                        const auto got = recorded(fromCache, font, rect, text, option, dpi);
                        ASSERT_EQ(got.size(), expected.size())
                            << describe(text, a, box.name, dpi).toStdString();
                        for (int i = 0; i < got.size(); ++i) {
                            EXPECT_EQ(got[i].text, expected[i].text);
                            EXPECT_DOUBLE_EQ(got[i].pos.x(), expected[i].pos.x())
                                << describe(text, a, box.name, dpi).toStdString();
                            EXPECT_DOUBLE_EQ(got[i].pos.y(), expected[i].pos.y())
                                << describe(text, a, box.name, dpi).toStdString();
                        }
                    }
                }
            }
        }
    }
    // Each was laid out once and drawn from the cache the second time.
    const int cases = 3 * int(std::size(kBoxes) * std::size(kAlignments) * std::size(kTexts));
    // 3 dpi × 3 boxes × 9 alignments × 6 texts = 486 made and 486 reused. The drawText reference
    // calls do not go through the cache.
    EXPECT_EQ(cache.layoutsMade(), cases);
    EXPECT_EQ(cache.layoutsReused(), cases);
}

// Overflowing text is cut at its box and nothing else is; a text the cache
// does not lay out itself (underlined) still prints as drawText prints it.
TEST(TextLayoutCache, ClipsAndFallsBackLikeDrawText) {
    TextLayoutCache cache;
    const Draw fromCache = [&](QPainter& p, const QRectF& r, const QString& t,
                               const QTextOption& o) { cache.draw(p, r, t, o); };
    const int dpi = 96;
    // Underlined fonts take the path where the cache hands drawing back, which must still match
    // pixel for pixel.
    for (const bool underline : {false, true}) {
        const QFont font = fontAt(dpi, underline);
        for (const Box& box : kBoxes) {
            for (const Qt::Alignment a : kAlignments) {
                const QTextOption option = optionFor(a, dpi);
                for (const char* t : kTexts) {
                    const QString text = QString::fromUtf8(t);
                    const QImage expected = painted(kDrawText, font, box.rect, text, option, dpi);
                    // Exact image equality also checks that text overflowing a box is cut at the
                    // same pixels.
                    EXPECT_EQ(painted(fromCache, font, box.rect, text, option, dpi), expected)
                        << describe(text, a, box.name, dpi).toStdString();
                }
            }
        }
    }
}

} // namespace
