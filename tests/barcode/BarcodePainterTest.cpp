#include "printing/barcode/BarcodePainter.h"
#include "support/BarcodeScanner.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

constexpr int Dpi = 300;

BarcodeOptions opts(BarcodeType type, bool check = false, bool show = true, bool tall = false) {
    BarcodeOptions o;
    o.type = type;
    o.checkChar = check;
    o.showCode = show;
    o.tallGuardBars = tall;
    return o;
}

double mm(double v) {
    return v * Dpi / 25.4;
}

// The barcode painted at 300 dpi into a rectangle with a white quiet zone
// around it, as a scanner would see it printed.
QImage render(const BarcodeOptions& o, const QString& data, QRectF* where = nullptr,
              double widthMm = 70) {
    QImage img(int(mm(widthMm + 20)), int(mm(40)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(Dpi / 0.0254));
    img.setDotsPerMeterY(int(Dpi / 0.0254));
    img.fill(Qt::white);
    const QRectF rect(mm(10), mm(10), mm(widthMm), mm(20));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    QPainter p(&img);
    BarcodePainter::paint(p, rect, o, data, font);
    p.end();
    if (where)
        *where = rect;
    return img;
}

QStringList scan(const QImage& img) {
    return BarcodeScanner::scanImage(img);
}

bool dark(QRgb c) {
    return qGray(c) < 128;
}

} // namespace

// Every symbology encodes data of its own shape, and a scanner reads back
// what was asked for. zbar cannot read Code 11, so that one is only encoded.
TEST(BarcodePainter, EverySymbologyEncodesAndScansBack) {
    struct Case {
        BarcodeType type;
        QString data;
        QString scanned; // empty: zbar has no decoder for it
    };
    const Case cases[] = {
        {BarcodeType::UPC_A, "03600029145", "UPC-A:036000291452"},
        {BarcodeType::UPC_E, "0123456", "UPC-E:01234565"},
        {BarcodeType::EAN_8, "9638507", "EAN-8:96385074"},
        {BarcodeType::EAN_8, "96385074", "EAN-8:96385074"},
        {BarcodeType::EAN_13, "400638133393", "EAN-13:4006381333931"},
        {BarcodeType::EAN_13, "4006381333931", "EAN-13:4006381333931"},
        {BarcodeType::Interleaved2of5, "12345678", "I2/5:12345678"},
        {BarcodeType::Codabar, "A40156B", "Codabar:A40156B"},
        {BarcodeType::Code11, "123-45", ""},
        {BarcodeType::Code39, "SF12345", "CODE-39:SF12345"},
        {BarcodeType::Code93, "SF12345", "CODE-93:SF12345"},
        {BarcodeType::Code128, "SF1234567890123", "CODE-128:SF1234567890123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(BarcodeTypeNames().at(int(c.type)) + " " + c.data));
        const auto sym = BarcodePainter::encode(opts(c.type), c.data);
        EXPECT_FALSE(sym->usedSample);
        EXPECT_EQ(sym->code, c.data);
        EXPECT_FALSE(sym->bars.empty());
        EXPECT_FALSE(sym->humanText.isEmpty());
        if (c.scanned.isEmpty())
            continue;
        EXPECT_EQ(scan(render(opts(c.type), c.data)).join(u','), c.scanned);
    }
}

// The check character flag adds (and shows) the check character where the
// symbology makes it optional; the data itself stays readable either way.
TEST(BarcodePainter, CheckCharacterChangesTheDigits) {
    struct Case {
        BarcodeType type;
        QString data;
    };
    const Case cases[] = {
        {BarcodeType::Interleaved2of5, "1234567"}, {BarcodeType::Codabar, "A40156B"},
        {BarcodeType::Code11, "123-45"},           {BarcodeType::Code39, "ABC123"},
        {BarcodeType::Code93, "ABC123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(BarcodeTypeNames().at(int(c.type))));
        const auto with = BarcodePainter::encode(opts(c.type, true), c.data);
        const auto without = BarcodePainter::encode(opts(c.type, false), c.data);
        EXPECT_FALSE(with->usedSample);
        EXPECT_FALSE(without->usedSample);
        EXPECT_NE(with->humanText, without->humanText);
        // Without a check character only framing (start/stop, padding) is added.
        EXPECT_TRUE(without->humanText.contains(c.data)) << qPrintable(without->humanText);
    }
    const auto check39 = scan(render(opts(BarcodeType::Code39, true), "ABC123"));
    ASSERT_EQ(check39.size(), 1);
    EXPECT_TRUE(check39.first().startsWith("CODE-39:ABC123")) << qPrintable(check39.first());
}

// Blank data and data a symbology cannot take print the sample code, which
// must itself be a valid code of that symbology.
TEST(BarcodePainter, BlankOrRejectedDataFallsBackToTheSample) {
    struct Case {
        BarcodeType type;
        QString data;
        QString scanned;
    };
    const Case cases[] = {
        {BarcodeType::UPC_A, "", "UPC-A:123456789012"},
        {BarcodeType::UPC_A, "12AB", "UPC-A:123456789012"},
        {BarcodeType::UPC_E, "123456789012", "UPC-E:01234565"},
        {BarcodeType::EAN_8, "12345671", "EAN-8:12345670"},               // wrong check digit
        {BarcodeType::EAN_13, "4006381333932", "EAN-13:1234567890128"},   // wrong check digit
        {BarcodeType::EAN_13, "690123456789+12", "EAN-13:1234567890128"}, // no add-ons
        {BarcodeType::EAN_13, "12345", "EAN-13:1234567890128"},
        {BarcodeType::Interleaved2of5, "12-34", "I2/5:123456789012"},
        {BarcodeType::Codabar, "123456", "Codabar:A123456789012B"},
        {BarcodeType::Code39, "a_b", "CODE-39:123456789012"},
        {BarcodeType::Code128, "顺丰", "CODE-128:123456789012"},
        {BarcodeType::Code128, "", "CODE-128:123456789012"},
        {BarcodeType::QRCode, "", "QR-Code:123456789012"},
        {BarcodeType::QRCode, QString(8000, u'顺'), "QR-Code:123456789012"}, // beyond capacity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(BarcodeTypeNames().at(int(c.type)) + " " + c.data));
        const auto sym = BarcodePainter::encode(opts(c.type), c.data);
        EXPECT_TRUE(sym->usedSample);
        EXPECT_TRUE(BarcodePainter::sampleCode().contains(
            QString(sym->code).remove(QRegularExpression("[A-D]"))))
            << qPrintable(sym->code);
        EXPECT_EQ(scan(render(opts(c.type), c.data)).join(u','), c.scanned);
    }
}

// The bars fill the rectangle they are given: a symbol without quiet zones
// starts and ends within a pixel of its rectangle, at any width.
TEST(BarcodePainter, BarsFillTheirRectangle) {
    for (const double widthMm : {30.0, 55.5, 80.0}) {
        QRectF rect;
        const QImage img =
            render(opts(BarcodeType::Code128, false, false), "SF1234567890123", &rect, widthMm);
        const int row = int(rect.center().y());
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            if (dark(img.pixel(x, row))) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_NEAR(first, rect.left(), 1.0) << widthMm;
        EXPECT_NEAR(last + 1, rect.right(), 1.0) << widthMm;
        // Without digits the bars reach the bottom of the rectangle.
        EXPECT_TRUE(dark(img.pixel(first, int(rect.bottom()) - 1)));
        EXPECT_FALSE(dark(img.pixel(first, int(rect.bottom()) + 1)));
    }
}

TEST(BarcodePainter, DigitsAndGuardBarsFollowTheirFlags) {
    EXPECT_TRUE(BarcodePainter::encode(opts(BarcodeType::Code128, false, false), "X1")
                    ->humanText.isEmpty());
    EXPECT_EQ(BarcodePainter::encode(opts(BarcodeType::Code128, false, true), "X1")->humanText,
              "X1");
    for (const bool tall : {false, true}) {
        const auto sym =
            BarcodePainter::encode(opts(BarcodeType::EAN_13, true, true, tall), "400638133393");
        const bool anyLonger =
            std::any_of(sym->bars.begin(), sym->bars.end(),
                        [&](const QRectF& b) { return b.bottom() > sym->barHeight + 0.5; });
        EXPECT_EQ(anyLonger, tall);
    }
}

// The 2-D kinds take any text, Chinese included, and a scanner reads back
// exactly that text: UTF-8 marked as such, not Latin-1 or Shift JIS guesses.
TEST(BarcodePainter, TwoDimensionalKindsCarryChineseText) {
    using BarcodeScanner::Reader;
    const QString waybill = QStringLiteral("SF1234567890|李大华|13800138000");
    struct Case {
        BarcodeType type;
        QString data;
        Reader reader;
        QString scanned;
    };
    const Case cases[] = {
        {BarcodeType::QRCode, "SF1234567890", Reader::Zbar, "QR-Code:SF1234567890"},
        {BarcodeType::QRCode, waybill, Reader::Zbar, "QR-Code:" + waybill},
        {BarcodeType::QRCode, waybill, Reader::Zxing, "QRCode:" + waybill},
        {BarcodeType::DataMatrix, "SF1234567890", Reader::Zxing, "DataMatrix:SF1234567890"},
        {BarcodeType::DataMatrix, waybill, Reader::Zxing, "DataMatrix:" + waybill},
        {BarcodeType::PDF417, "SF1234567890", Reader::Zxing, "PDF417:SF1234567890"},
        {BarcodeType::PDF417, waybill, Reader::Zxing, "PDF417:" + waybill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(BarcodeTypeNames().at(int(c.type)) + " " + c.data));
        const auto sym = BarcodePainter::encode(opts(c.type), c.data);
        EXPECT_FALSE(sym->usedSample);
        EXPECT_TRUE(sym->matrix);
        EXPECT_TRUE(sym->humanText.isEmpty()); // no digits under a 2-D code
        EXPECT_EQ(BarcodeScanner::scanImage(render(opts(c.type), c.data), c.reader),
                  QStringList{c.scanned});
    }
}

// Square modules stay square: in a wide rectangle a QR or Data Matrix
// symbol is as tall as the rectangle, as wide as it is tall, and centred.
TEST(BarcodePainter, TwoDimensionalSymbolsKeepTheirShapeInTheMiddle) {
    for (const BarcodeType type : {BarcodeType::QRCode, BarcodeType::DataMatrix}) {
        SCOPED_TRACE(qPrintable(BarcodeTypeNames().at(int(type))));
        QRectF rect;
        const QImage img = render(opts(type), "SF1234567890", &rect);
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (dark(img.pixel(x, y)))
                    ink |= QRect(x, y, 1, 1);
        EXPECT_NEAR(ink.height(), rect.height(), 2.0);
        EXPECT_NEAR(ink.width(), ink.height(), 2.0);
        EXPECT_NEAR(ink.center().x(), rect.center().x(), 2.0);
    }
}
