#include "printing/render/PrintFonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QPaintDevice>
#include <QStringList>
#include <QTextLayout>
#include <cmath>
#include <vector>

namespace {

// Installed CJK families in order of preference; the first one present wins
// at match time, so the list may name fonts a machine does not have.
const QStringList& cjkFamilies() {
    static const QStringList families = {
        QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
        QStringLiteral("AR PL UKai CN"),     QStringLiteral("WenQuanYi Micro Hei")};
    return families;
}

const QStringList& windowsCjkNames() {
    static const QStringList names = {QStringLiteral("宋体"),
                                      QStringLiteral("新宋体"),
                                      QStringLiteral("黑体"),
                                      QStringLiteral("楷体"),
                                      QStringLiteral("楷体_GB2312"),
                                      QStringLiteral("仿宋"),
                                      QStringLiteral("仿宋_GB2312"),
                                      QStringLiteral("隶书"),
                                      QStringLiteral("幼圆"),
                                      QStringLiteral("微软雅黑"),
                                      QStringLiteral("华文细黑"),
                                      QStringLiteral("华文宋体"),
                                      QStringLiteral("华文楷体"),
                                      QStringLiteral("SimSun"),
                                      QStringLiteral("NSimSun"),
                                      QStringLiteral("SimHei"),
                                      QStringLiteral("KaiTi"),
                                      QStringLiteral("KaiTi_GB2312"),
                                      QStringLiteral("FangSong"),
                                      QStringLiteral("FangSong_GB2312"),
                                      QStringLiteral("Microsoft YaHei"),
                                      QStringLiteral("MS Song"),
                                      QStringLiteral("@宋体")};
    return names;
}

} // namespace

void InstallPrintFontSubstitutions() {
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const QString& name : windowsCjkNames())
        QFont::insertSubstitutions(name, cjkFamilies());
    // Western faces of old templates still need Han glyphs for mixed text.
    for (const char* latin : {"Arial", "Times New Roman", "Courier New", "Tahoma", "MS Sans Serif"})
        QFont::insertSubstitutions(QString::fromLatin1(latin), cjkFamilies());
}

namespace {

// The glyphs and their places of a probe text laid out in `font`.
QList<qreal> probeLayout(const QFont& font) {
    // Kerning pairs, ligatures and the marks and digits waybills carry.
    static const QString probe = QStringLiteral(
        "AVAWAYATAVLTLVLWLYPAFAT.Y.V,W,TaTeToTrVaVeVoWaWeWoYaYeYoKOffifflffifflfjst "
        "Th 1/2 1-2 3.4 (A) \"A\" 'A' r. y, f) -- \u2014 \u00bd 收件人：（北京）《书》，。！");
    QTextLayout layout(probe, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<qreal> result;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes())
            result << glyph;
        for (const QPointF& p : run.positions())
            result << p.x() << p.y();
    }
    return result;
}

// Shaping (OpenType kerning, ligatures) takes about a sixth of a batch's
// time, and the faces waybills print in mostly have nothing for it to do on
// such texts. It is left out only where the probe lands glyph for glyph the
// same without it, so no text moves.
void skipShapingWhereAlike(QFont& font) {
    QFont unshaped = font;
    unshaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    if (probeLayout(unshaped) == probeLayout(font))
        font = unshaped;
}

QFont makePrintFont(const QString& name, int height, int style, double scale) {
    QFont font;
    QStringList families;
    const QString face = name.trimmed();
    if (!face.isEmpty())
        families << face;
    families << cjkFamilies();
    font.setFamilies(families);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    // A negative height is the character (em) height; a positive one the
    // whole cell, so the em is what remains after the font's own leading.
    double em = std::abs(height) > 0 ? std::abs(height) : 12.0;
    if (height > 0) {
        QFont probe = font;
        probe.setPixelSize(100);
        const QFontMetricsF fm(probe);
        const double cell = fm.ascent() + fm.descent();
        if (cell > 0)
            em = height * 100.0 / cell;
    }
    font.setPixelSize(std::max(1, int(std::lround(em * scale))));
    skipShapingWhereAlike(font);
    return font;
}

} // namespace

QFont PrintFont(const QString& name, int height, int style, double scale,
                const QPaintDevice* device) {
    InstallPrintFontSubstitutions();
    // A batch job asks for the same few fonts on every page. Handing out the
    // same QFont keeps its resolved font engines, where a new one would repeat
    // the family and fallback search each time.
    struct Key {
        QString name;
        int height;
        int style;
        double scale;
        int dpi; // of the device the font is bound to, 0 for none
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        QFont font;
    };
    thread_local std::vector<Entry> fonts;
    const Key key{name, height, style, scale, device ? device->logicalDpiY() : 0};
    for (const Entry& e : fonts) {
        if (e.key == key)
            return e.font;
    }
    // Templates use a handful of fonts; a bound keeps a pathological one small.
    if (fonts.size() >= 64)
        fonts.clear();
    const QFont font = makePrintFont(name, height, style, scale);
    fonts.push_back({key, device ? QFont(font, device) : font});
    return fonts.back().font;
}
