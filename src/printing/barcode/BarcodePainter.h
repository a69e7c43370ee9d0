#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "printing/barcode/BarcodeType.h"

class QPainter;

// The options of one barcode element. Defaults are those of a new barcode.
struct BarcodeOptions {
    BarcodeType type = BarcodeType::UPC_A;
    bool checkChar = true;      // "检验和"
    bool showCode = true;       // "目读数字": digits under the bars
    bool tallGuardBars = false; // EAN/UPC guard bars reach into the digits
};

// One encoded symbol in the encoder's own units (one module = 2 units),
// replayed onto any painter at any size.
struct BarcodeSymbol {
    struct Text {
        double x = 0;     // anchor: centre, left or right edge as `align` says
        double width = 0; // room the encoder gave the text (0: unknown)
        int align = 0;    // 0 centre, 1 left, 2 right
        QString text;
    };
    QString code;            // the data actually encoded
    bool usedSample = false; // the given data was blank or rejected
    QString humanText;       // all text under the bars, in order ("" without showCode)
    double width = 0;        // whole symbol incl. quiet zones
    double barHeight = 0;    // height of the ordinary bars (of the whole symbol when 2-D)
    bool matrix = false;     // a 2-D symbol: `bars` are its dark modules
    std::vector<QRectF> bars;
    std::vector<Text> texts;
};

// Encodes barcodes with libzint and paints them. Encoded symbols are cached
// by (symbology, data, flags) in a bounded cache, so repainting a canvas or
// printing the same code on many pages encodes once.
class BarcodePainter {
public:
    // Printed when the data is blank or the symbology rejects it.
    static QString sampleCode() { return QStringLiteral("123456789012"); }

    // The symbol for `data`; blank or rejected data gives the sample code
    // (shaped for symbologies that cannot take "123456789012" as it stands).
    static std::shared_ptr<const BarcodeSymbol> encode(const BarcodeOptions& options,
                                                       const QString& data);

    // Paints the symbol of `data` stretched into `rect` (device units of the
    // painter): the bars fill the width, the digits (with showCode) are drawn
    // under them with `font` in `textColour`; the font must already be sized
    // for the device. A 2-D symbol keeps square modules, centred in `rect`.
    // The bars are always black, so that scanners read them. Returns the code
    // that was painted.
    static QString paint(QPainter& painter, const QRectF& rect, const BarcodeOptions& options,
                         const QString& data, const QFont& font,
                         const QColor& textColour = Qt::black);

    static void clearCache();
};
