#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// The calibration page of "打印机校准", printed on plain paper and laid over
// the courier's form against the light: a millimetre grid with numbered
// marks every centimetre, counted from a cross at the template's origin, so
// the distance by which the printer misses the form can be read off.
class CalibrationPage {
public:
    // Draws the page onto `painter`, whose coordinates are device pixels at
    // `dpi` with (0, 0) `printableCorner` pixels from the paper's corner (the
    // printable area's corner, as a printer's painter has it). `paperMm` is
    // the paper's size, `originMm` the template's origin on it.
    static void draw(QPainter& painter, double dpi, QPointF printableCorner, QSizeF paperMm,
                     QPointF originMm, const QString& caption);

    // Prints the page on `printer` with the paper of the template `code`,
    // without any calibration, so what is read off is the printer's own
    // error. False when it could not be printed (the user has been told).
    static bool print(const QString& printer, const QString& code);
};
