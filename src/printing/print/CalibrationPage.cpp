/*
 * Draws and prints a calibration sheet laid out in millimetres. draw shifts the painter's origin
 * to the paper's corner and scales one unit to a millimetre. It then draws the grid, the
 * centimetre numbers, the cross at the template origin and the caption, each over the one before.
 * print refuses while a template job runs, sets the printer up from the template's page settings
 * and takes the printable corner and paper size from the device's page layout. It shows any
 * AppError to the user instead of passing it on.
 */
#include "printing/print/CalibrationPage.h"

#include "core/AppError.h"
#include "core/Prompter.h"
#include "printing/print/TemplateJob.h"
#include "printing/template/Template.h"
#include "printing/template/TemplateStore.h"

#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <cmath>

namespace {

const QString Caption = QStringLiteral("系统提示");

// Lines every millimetre, darker every 5 and 10, over the whole paper.
void drawGrid(QPainter& p, QSizeF paper, QPointF origin) {
    // Pens go by the distance from the cross, so the dark lines fall on whole centimetres from the
    // template origin, on both sides. The widths are in millimetres under draw's scale.
    const auto pen = [&](int mm) {
        return mm % 10 == 0  ? QPen(QColor(60, 60, 60), 0.2)
               : mm % 5 == 0 ? QPen(QColor(120, 120, 120), 0.12)
                             : QPen(QColor(190, 190, 190), 0.06);
    };
    // With origin.x at 12.5 on 210 mm paper, mm runs from -13 to 197, giving lines from x = -0.5
    // to 209.5.
    for (int mm = int(std::floor(-origin.x())); mm <= paper.width() - origin.x(); ++mm) {
        p.setPen(pen(std::abs(mm)));
        p.drawLine(QPointF(origin.x() + mm, 0), QPointF(origin.x() + mm, paper.height()));
    }
    for (int mm = int(std::floor(-origin.y())); mm <= paper.height() - origin.y(); ++mm) {
        p.setPen(pen(std::abs(mm)));
        p.drawLine(QPointF(0, origin.y() + mm), QPointF(paper.width(), origin.y() + mm));
    }
}

// Text `heightMm` high in a box given in millimetres. The painter draws in
// millimetres, where a font's point size would be scaled once more: the
// text is drawn in device pixels at the box's place.
void drawText(QPainter& p, const QRectF& boxMm, int flags, const QString& text, double heightMm) {
    const QTransform toDevice = p.transform();
    // m11 is the pixels per millimetre, because draw only translates and scales: at 600 dpi it is
    // about 23.6, so 2.2 mm text is 52 px high.
    const double pxPerMm = toDevice.m11();
    p.save();
    p.resetTransform();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(std::max(1, int(std::lround(heightMm * pxPerMm))));
    p.setFont(font);
    p.setPen(Qt::black);
    // The box is mapped with the transform saved before the reset, so the text lands where the
    // millimetre box lies on the paper.
    p.drawText(toDevice.mapRect(boxMm), flags, text);
    p.restore();
}

// The distance from the cross every centimetre, along the cross's lines.
void drawMarks(QPainter& p, QSizeF paper, QPointF origin) {
    constexpr double HeightMm = 2.2;
    // The first mark is the first multiple of 10 on the paper: with origin.x at 12.5, ceil(-1.25)
    // is -1, so the first mark is -10 at x = 2.5. The 0 mark is skipped because the cross stands
    // there.
    for (int mm = int(std::ceil(-origin.x() / 10)) * 10; mm <= paper.width() - origin.x(); mm += 10)
        if (mm != 0)
            drawText(p, QRectF(origin.x() + mm - 5, origin.y() + 0.5, 10, 3), Qt::AlignCenter,
                     QString::number(mm), HeightMm);
    for (int mm = int(std::ceil(-origin.y() / 10)) * 10; mm <= paper.height() - origin.y();
         mm += 10)
        if (mm != 0)
            drawText(p, QRectF(origin.x() + 0.5, origin.y() + mm - 1.5, 10, 3),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::number(mm), HeightMm);
}

void drawCross(QPainter& p, QPointF origin) {
    p.setPen(QPen(Qt::black, 0.3));
    p.drawLine(origin - QPointF(15, 0), origin + QPointF(15, 0));
    p.drawLine(origin - QPointF(0, 15), origin + QPointF(0, 15));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(origin, 3, 3);
}

} // namespace

void CalibrationPage::draw(QPainter& painter, double dpi, QPointF printableCorner, QSizeF paperMm,
                           QPointF originMm, const QString& caption) {
    painter.save();
    // Translating before scaling makes the shift in device pixels, moving (0, 0) from the
    // printable corner to the paper's corner.
    painter.translate(-printableCorner);
    painter.scale(dpi / 25.4, dpi / 25.4);
    drawGrid(painter, paperMm, originMm);
    drawMarks(painter, paperMm, originMm);
    drawCross(painter, originMm);
    // The caption starts 20 mm right of and below the cross and ends 10 mm short of the paper's
    // right edge, but it is never narrower than 20 mm.
    drawText(painter,
             QRectF(originMm.x() + 20, originMm.y() + 20,
                    std::max(20.0, paperMm.width() - originMm.x() - 30), 30),
             Qt::TextWordWrap, caption, 3.0);
    painter.restore();
}

bool CalibrationPage::print(const QString& printer, const QString& code) {
    if (TemplateJob::jobActive()) {
        Prompter::current().message(Prompter::Icon::Information, Caption,
                                    QStringLiteral("打印作业正在进行，请稍后再操作！"));
        return false;
    }
    QPrinter device(QPrinter::HighResolution);
    const Template stored = TemplateStore::load(code);
    try {
        const TemplatePageSettings settings = TemplateStore::readPageSettings(code);
        TemplateJob::ApplyPageSettings(device, settings, printer);
        if (device.printerName() != printer)
            throw AppError(QStringLiteral("打印机“%1”无法使用").arg(printer));
        device.setDocName(QStringLiteral("打印机校准"));
        // With automatic margins the template origin is the paper's corner; otherwise it is the
        // template's left and top margins.
        const QPointF origin = settings.autoMargins()
                                   ? QPointF()
                                   : QPointF(stored.page.marginLeft, stored.page.marginTop);
        const QPageLayout layout = device.pageLayout();
        const int dpi = device.resolution();
        // The paint corner minus the full corner gives, in device pixels, where the printable area
        // begins on the paper.
        const QRect full = layout.fullRectPixels(dpi);
        const QRect paint = layout.paintRectPixels(dpi);
        QPainter painter;
        if (!painter.begin(&device))
            throw AppError(QStringLiteral("无法开始打印：%1").arg(printer));
        draw(painter, dpi, paint.topLeft() - full.topLeft(),
             layout.fullRect(QPageLayout::Millimeter).size(), origin,
             QStringLiteral("打印机校准页：%1\n模板：%2\n十字为模板原点，刻度单位为毫米。"
                            "把本页叠在快递单上对着光看，读出快递单上应打印的位置"
                            "在十字右方和下方各多少毫米（左、上为负数）。")
                 .arg(printer, TemplateStore::nameOf(code)));
        if (!painter.end())
            throw AppError(QStringLiteral("无法完成打印：%1").arg(printer));
        return true;
    } catch (const AppError& e) {
        Prompter::current().message(Prompter::Icon::Error, Caption,
                                    QStringLiteral("无法打印校准页，以下是错误信息：\r") +
                                        e.text());
        return false;
    }
}
