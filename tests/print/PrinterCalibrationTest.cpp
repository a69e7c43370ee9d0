#include "PrintFixture.h"

#include "core/AppPaths.h"
#include "core/TdmMain.h"
#include "printing/print/CalibrationPage.h"
#include "printing/print/PrinterCalibration.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include <QFile>
#include <gtest/gtest.h>

namespace {

std::string text(const std::optional<PrintOffset>& o) {
    return o ? std::to_string(o->x01mm) + "," + std::to_string(o->y01mm) : "none";
}

} // namespace

// A template's own correction on a printer wins over the printer's; another
// template, or the template on another printer, follows the printer. Names
// that would break a profile file keep their own corrections.
TEST(PrinterCalibration, TheTemplateOnAPrinterThenThePrinterThenNothing) {
    TempAppDir dir;
    const QString odd = QStringLiteral("仓库[2]%打印机");
    ASSERT_TRUE(PrinterCalibration::store("HP-1020", {}, PrintOffset{20, 10}));
    ASSERT_TRUE(PrinterCalibration::store("HP-1020", "fmt_3", PrintOffset{-5, 3}));
    ASSERT_TRUE(PrinterCalibration::store(odd, {}, PrintOffset{7, -7}));
    ASSERT_TRUE(PrinterCalibration::store(QStringLiteral("仓库[2]"), {}, PrintOffset{1, 1}));
    EXPECT_TRUE(PrinterCalibration::fileName().startsWith(ConfigDir));
    EXPECT_TRUE(QFile::exists(PrinterCalibration::fileName()));

    const struct {
        const char* printer;
        const char* templateCode;
        PrintOffset expected;
    } cases[] = {
        {"HP-1020", "", {20, 10}},
        {"HP-1020", "FMT_3", {-5, 3}},
        {"HP-1020", "fmt_4", {20, 10}},
        {"Epson", "fmt_3", {0, 0}},
        {"", "", {0, 0}},
        {"仓库[2]%打印机", "", {7, -7}},
        {"仓库[2]", "fmt_3", {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " / " + c.templateCode);
        EXPECT_EQ(PrinterCalibration::offsetFor(QString::fromUtf8(c.printer),
                                                QString::fromUtf8(c.templateCode)),
                  c.expected);
    }

    // Forgetting the template's own puts it back under the printer's.
    ASSERT_TRUE(PrinterCalibration::store("HP-1020", "fmt_3", std::nullopt));
    EXPECT_EQ(text(PrinterCalibration::stored("HP-1020", "fmt_3")), "none");
    EXPECT_EQ(PrinterCalibration::offsetFor("HP-1020", "fmt_3"), (PrintOffset{20, 10}));
}

TEST(PrinterCalibration, OffsetTextIsTwoMillimetreNumbers) {
    const struct {
        const char* text;
        std::optional<PrintOffset> expected;
    } cases[] = {
        {"2,1", PrintOffset{20, 10}},
        {"2.0,-1.5", PrintOffset{20, -15}},
        {" -0.3 , 12.25", PrintOffset{-3, 123}},
        {"0,0", PrintOffset{0, 0}},
        {"100,-100", PrintOffset{1000, -1000}},
        {"100.1,0", std::nullopt},
        {"2", std::nullopt},
        {"1,2,3", std::nullopt},
        {"x,1", std::nullopt},
        {"1,", std::nullopt},
        {"nan,0", std::nullopt},
        {"inf,0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text(PrinterCalibration::parseMm(QString::fromUtf8(c.text))), text(c.expected));
    }
}

// A PDF file is never moved by a printer's calibration, not even that of
// the template's own printer; a job's --offset moves every word by exactly
// its millimetres.
TEST(PrinterCalibration, APdfTakesOnlyTheJobsOwnOffset) {
    PrintDb db;
    TemplatePageSettings page = SmallPage();
    page.printerName = QStringLiteral("PDF");
    db.storeTemplate(QStringLiteral("面单"), {QStringLiteral("'LEFT'"), QStringLiteral("单号")},
                     page);
    db.addWaybill("SF001", "2026-01-01", "张三");
    db.addWaybill("SF002", "2026-01-02", "李四");
    TdmMain::closeConnection();

    const auto words = [&](const QString& name, const QStringList& extra) {
        const QString pdf = db.dir.file(name);
        const CliResult r =
            RunCli(db.dir.path(), "print",
                   QStringList{"--template", "面单", "--all", "--pdf", pdf} + extra);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return PdfLines(pdf);
    };
    // The reference: no calibration stored at all.
    const QList<PdfWord> plain = words("plain.pdf", {});
    ASSERT_EQ(plain.size(), 4);
    ASSERT_TRUE(PrinterCalibration::store(QStringLiteral("PDF"), {}, PrintOffset{30, 30}));

    const struct {
        QStringList args;
        QPointF movedMm;
    } cases[] = {{{}, {0, 0}},
                 {{"--offset", "2.0,1.0"}, {2.0, 1.0}},
                 {{"--offset", "-0.7,-2"}, {-0.7, -2.0}}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QList<PdfWord> moved = words(QStringLiteral("job%1.pdf").arg(n++), c.args);
        ASSERT_EQ(moved.size(), plain.size());
        for (qsizetype i = 0; i < moved.size(); ++i) {
            SCOPED_TRACE(plain[i].text.toStdString());
            EXPECT_EQ(moved[i].text, plain[i].text);
            EXPECT_NEAR((moved[i].box.left() - plain[i].box.left()) * MmPerPoint, c.movedMm.x(),
                        0.05);
            EXPECT_NEAR((moved[i].box.top() - plain[i].box.top()) * MmPerPoint, c.movedMm.y(),
                        0.05);
        }
    }
}

// The cross of the calibration page marks the template's origin on the
// paper, wherever the printable area begins; the grid has a line every
// millimetre from it.
TEST(PrinterCalibration, ThePageCrossesAtTheTemplatesOrigin) {
    constexpr int Dpi = 300;
    const double pxPerMm = Dpi / 25.4;
    const QSizeF paper(100, 150);
    const QPointF origin(20, 18);
    const QPoint corner(40, 25); // an unprintable border, in device pixels
    QImage image((paper * pxPerMm).toSize() - QSize(2 * corner.x(), 2 * corner.y()),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    // A device of that resolution, as a printer is.
    image.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
    {
        QPainter painter(&image);
        CalibrationPage::draw(painter, Dpi, corner, paper, origin, QStringLiteral("校准"));
    }
    const auto black = [&](QPointF mm) {
        const QPoint px = (mm * pxPerMm).toPoint() - corner;
        EXPECT_TRUE(image.valid(px)) << px.x() << "," << px.y();
        return image.valid(px) && qGray(image.pixel(px)) < 100;
    };
    // The cross's arms: black along them, 15 mm each way, and its ring.
    for (double d : {-14.0, -7.0, -2.0, 2.0, 7.0, 14.0}) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(black(origin + QPointF(d, 0)));
        EXPECT_TRUE(black(origin + QPointF(0, d)));
    }
    EXPECT_TRUE(black(origin + QPointF(3, 0)));
    // Beside a centimetre line of the grid, half way between two
    // millimetre lines, there is paper.
    EXPECT_FALSE(black(origin + QPointF(30.5, 40.5)));
    // The numbers beside the cross are small: between "10" and "20" there
    // is paper too.
    EXPECT_FALSE(black(origin + QPointF(15.5, 2.5)));
    EXPECT_TRUE(black(origin + QPointF(30, 40.5)));
}
