#include "printing/render/PrintFonts.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

struct Placed {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    bool operator==(const Placed&) const = default;
};

Placed placed(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Placed result;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        result.glyphs << run.glyphIndexes();
        result.positions << run.positions();
    }
    return result;
}

// A print font may leave out text shaping to save time, but never where it
// would move a glyph: waybill texts land where fully shaped text lands, in
// faces with kerning and ligatures (DejaVu Sans) as in those without.
TEST(PrintFonts, TextsLandWhereShapedTextLands) {
    const char* const faces[] = {"宋体", "黑体", "Arial", "DejaVu Sans", "WenQuanYi Zen Hei"};
    const char* const texts[] = {
        "收件人：王伟 Tel. 139-1000-0001",
        "地址：北京市海淀区中关村大街27号 Office 5th Ave.",
        "AVAWAY Tiffany WAVE To Yo fi fl ffi office",
        "SF1000000001 ¥1,234.50 （到付）",
    };
    int unshaped = 0;
    for (const char* face : faces) {
        for (const int style : {0, 1}) {
            const QFont font = PrintFont(QString::fromUtf8(face), -14, style, 300 / 96.0);
            QFont shaped = font;
            shaped.setStyleStrategy(
                QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
            if (font.styleStrategy() & QFont::PreferNoShaping)
                ++unshaped;
            for (const char* t : texts) {
                const QString text = QString::fromUtf8(t);
                EXPECT_TRUE(placed(text, font) == placed(text, shaped)) << face << " " << t;
            }
        }
    }
    // The Chinese faces are the ones that save the time.
    EXPECT_GT(unshaped, 0);
}

} // namespace
