#include "printing/barcode/BarcodePainter.h"

#include <QCache>
#include <QFontMetricsF>
#include <QMutex>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <zint.h>

namespace {

constexpr int CacheSize = 512;

struct ZintSymbol {
    ZintSymbol() : s(ZBarcode_Create()) {}
    ~ZintSymbol() { ZBarcode_Delete(s); }
    ZintSymbol(const ZintSymbol&) = delete;
    ZintSymbol& operator=(const ZintSymbol&) = delete;
    zint_symbol* s;
};

bool allDigits(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool allAscii(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// 2-D codes take any text. Without an ECI a reader takes the bytes as
// Latin-1 (or, for QR, Shift JIS), so text beyond ASCII goes as UTF-8 with
// the ECI that says so; plain ASCII reads the same everywhere without one.
void configureMatrix(zint_symbol* s, BarcodeType type, const QString& data) {
    s->symbology = type == BarcodeType::QRCode       ? BARCODE_QRCODE
                   : type == BarcodeType::DataMatrix ? BARCODE_DATAMATRIX
                                                     : BARCODE_PDF417;
    s->input_mode = UNICODE_MODE;
    s->eci = allAscii(data) ? 0 : 26;
    s->show_hrt = 0;
    if (type == BarcodeType::QRCode)
        s->option_1 = 2; // error correction M: survives a smudged thermal print
    if (type == BarcodeType::DataMatrix)
        s->option_3 = DM_SQUARE;
}

// Chooses the zint symbology and option for the stored type and data; false
// when the data cannot be a code of this type. EAN/UPC lengths are checked
// here because zint would otherwise pad short numbers or read add-ons.
bool configure(zint_symbol* s, const BarcodeOptions& o, const QString& data) {
    const qsizetype n = data.size();
    switch (o.type) {
    case BarcodeType::UPC_A:
        if (!allDigits(data) || (n != 11 && n != 12))
            return false;
        s->symbology = BARCODE_UPCA;
        break;
    case BarcodeType::UPC_E:
        if (!allDigits(data) || n < 6 || n > 8)
            return false;
        s->symbology = BARCODE_UPCE;
        break;
    case BarcodeType::EAN_8:
        // Plain EAN takes 8 digits as a padded EAN-13, so a given check digit
        // needs the checking variant.
        if (!allDigits(data) || (n != 7 && n != 8))
            return false;
        s->symbology = n == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
        break;
    case BarcodeType::EAN_13:
        if (!allDigits(data) || (n != 12 && n != 13))
            return false;
        s->symbology = BARCODE_EANX;
        break;
    case BarcodeType::Interleaved2of5:
        s->symbology = BARCODE_C25INTER;
        s->option_2 = o.checkChar ? 1 : 0;
        break;
    case BarcodeType::Codabar:
        s->symbology = BARCODE_CODABAR;
        s->option_2 = o.checkChar ? 2 : 0;
        break;
    case BarcodeType::Code11:
        s->symbology = BARCODE_CODE11;
        s->option_2 = o.checkChar ? 1 : 2;
        break;
    case BarcodeType::Code39:
        s->symbology = BARCODE_CODE39;
        s->option_2 = o.checkChar ? 1 : 0;
        break;
    case BarcodeType::Code93:
        s->symbology = BARCODE_CODE93;
        s->option_2 = o.checkChar ? 1 : 0;
        break;
    case BarcodeType::Code128:
        s->symbology = BARCODE_CODE128;
        s->input_mode = UNICODE_MODE;
        break;
    case BarcodeType::QRCode:
    case BarcodeType::DataMatrix:
    case BarcodeType::PDF417:
        configureMatrix(s, o.type, data);
        return true;
    }
    const bool eanUpc = o.type <= BarcodeType::EAN_13;
    s->guard_descent = eanUpc && o.tallGuardBars ? 5.0f : 0.0f;
    s->show_hrt = o.showCode ? 1 : 0;
    return true;
}

// The sample in a shape every symbology accepts.
QString sampleFor(BarcodeType type) {
    const QString sample = BarcodePainter::sampleCode();
    switch (type) {
    case BarcodeType::UPC_E:
        return sample.left(6);
    case BarcodeType::EAN_8:
        return sample.left(7);
    case BarcodeType::Codabar:
        return QLatin1Char('A') + sample + QLatin1Char('B');
    default:
        return sample;
    }
}

std::shared_ptr<BarcodeSymbol> tryEncode(const BarcodeOptions& o, const QString& data) {
    if (data.isEmpty())
        return nullptr;
    ZintSymbol z;
    if (!configure(z.s, o, data))
        return nullptr;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode(z.s, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   int(bytes.size()));
    if (rc >= ZINT_ERROR || ZBarcode_Buffer_Vector(z.s, 0) >= ZINT_ERROR || !z.s->vector)
        return nullptr;

    auto sym = std::make_shared<BarcodeSymbol>();
    sym->code = data;
    sym->width = z.s->vector->width;
    sym->matrix = IsMatrixBarcode(o.type);
    if (o.showCode && !sym->matrix)
        sym->humanText = QString::fromUtf8(reinterpret_cast<const char*>(z.s->text));
    double top = 1e30;
    double shortestBottom = 1e30;
    for (const zint_vector_rect* r = z.s->vector->rectangles; r; r = r->next) {
        sym->bars.emplace_back(r->x, r->y, r->width, r->height);
        top = std::min<double>(top, r->y);
        shortestBottom = std::min<double>(shortestBottom, r->y + r->height);
    }
    if (sym->bars.empty())
        return nullptr;
    for (QRectF& b : sym->bars)
        b.translate(0, -top);
    // A 2-D symbol's rows are all "bars": its height is the whole symbol's.
    sym->barHeight = sym->matrix ? z.s->vector->height - top : shortestBottom - top;
    for (const zint_vector_string* t = z.s->vector->strings; t; t = t->next) {
        BarcodeSymbol::Text text;
        text.x = t->x;
        text.width = t->width;
        text.align = t->halign;
        text.text = QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length);
        sym->texts.push_back(std::move(text));
    }
    return sym;
}

QString cacheKey(const BarcodeOptions& o, const QString& data) {
    return QStringLiteral("%1|%2%3%4|")
               .arg(int(o.type))
               .arg(int(o.checkChar))
               .arg(int(o.showCode))
               .arg(int(o.tallGuardBars)) +
           data;
}

QMutex& cacheMutex() {
    static QMutex m;
    return m;
}

QCache<QString, std::shared_ptr<const BarcodeSymbol>>& cache() {
    static QCache<QString, std::shared_ptr<const BarcodeSymbol>> c(CacheSize);
    return c;
}

// Modules must stay square for a reader, so a 2-D symbol keeps its aspect
// and sits in the middle of its rectangle at the largest size that fits.
void paintMatrix(QPainter& painter, const QRectF& rect, const BarcodeSymbol& sym) {
    if (sym.barHeight <= 0)
        return;
    const double scale = std::min(rect.width() / sym.width, rect.height() / sym.barHeight);
    const QPointF origin(rect.left() + (rect.width() - sym.width * scale) / 2,
                         rect.top() + (rect.height() - sym.barHeight * scale) / 2);
    QVarLengthArray<QRectF, 512> modules;
    modules.reserve(qsizetype(sym.bars.size()));
    for (const QRectF& b : sym.bars)
        modules.append(QRectF(origin + b.topLeft() * scale, b.size() * scale));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRects(modules.constData(), int(modules.size()));
    painter.restore();
}

} // namespace

std::shared_ptr<const BarcodeSymbol> BarcodePainter::encode(const BarcodeOptions& options,
                                                            const QString& data) {
    const QString key = cacheKey(options, data);
    {
        QMutexLocker lock(&cacheMutex());
        if (auto* hit = cache().object(key))
            return *hit;
    }
    std::shared_ptr<BarcodeSymbol> sym = tryEncode(options, data);
    if (!sym) {
        sym = tryEncode(options, sampleFor(options.type));
        if (!sym) // cannot happen for the shaped samples; keep painting safe anyway
            sym = std::make_shared<BarcodeSymbol>();
        sym->usedSample = true;
    }
    std::shared_ptr<const BarcodeSymbol> result = std::move(sym);
    QMutexLocker lock(&cacheMutex());
    cache().insert(key, new std::shared_ptr<const BarcodeSymbol>(result));
    return result;
}

void BarcodePainter::clearCache() {
    QMutexLocker lock(&cacheMutex());
    cache().clear();
}

QString BarcodePainter::paint(QPainter& painter, const QRectF& rect, const BarcodeOptions& options,
                              const QString& data, const QFont& font, const QColor& textColour) {
    const std::shared_ptr<const BarcodeSymbol> sym = encode(options, data);
    if (sym->bars.empty() || sym->width <= 0 || rect.width() <= 0 || rect.height() <= 0)
        return sym->code;

    if (sym->matrix) {
        paintMatrix(painter, rect, *sym);
        return sym->code;
    }

    const QFontMetricsF fm(font, painter.device());
    const bool withText = options.showCode && !sym->texts.empty();
    const double textHeight = withText ? std::min(fm.height(), rect.height() / 2) : 0.0;
    const double sx = rect.width() / sym->width;
    const double barsBottom = rect.height() - textHeight;
    const double sy = barsBottom / sym->barHeight;

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // All bars in one call: a fill per bar costs the PDF writer a graphics
    // state of its own for each of them.
    QVarLengthArray<QRectF, 128> bars;
    bars.reserve(qsizetype(sym->bars.size()));
    for (const QRectF& b : sym->bars) {
        double top = b.top() * sy;
        double bottom = std::min(b.top() * sy + sym->barHeight * sy, barsBottom);
        // Guard bars reach down by their own length in modules, scaled like
        // the widths, so they stay proportionate however the symbol is stretched.
        if (b.bottom() > sym->barHeight + 1e-6)
            bottom = std::min(barsBottom + (b.bottom() - sym->barHeight) * sx, rect.height());
        bars.append(
            QRectF(rect.left() + b.left() * sx, rect.top() + top, b.width() * sx, bottom - top));
    }
    painter.drawRects(bars.constData(), int(bars.size()));
    if (withText) {
        painter.setFont(font);
        painter.setPen(textColour);
        const double baseline = rect.bottom() - std::min(fm.descent(), textHeight / 4);
        for (const BarcodeSymbol::Text& t : sym->texts) {
            const double advance = fm.horizontalAdvance(t.text);
            const double room = t.width > 0 ? t.width * sx : rect.width();
            const double squeeze = advance > room && advance > 0 ? room / advance : 1.0;
            const double drawn = advance * squeeze;
            const double anchor = rect.left() + t.x * sx;
            const double left = t.align == 1   ? anchor
                                : t.align == 2 ? anchor - drawn
                                               : anchor - drawn / 2;
            painter.save();
            painter.translate(left, baseline);
            painter.scale(squeeze, 1.0);
            painter.drawText(QPointF(0, 0), t.text);
            painter.restore();
        }
    }
    painter.restore();
    return sym->code;
}
