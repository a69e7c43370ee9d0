#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <functional>
#include <optional>

// The device a job draws on, in its own pixels. The painter's origin is the
// top-left corner of the printable area (as QPrinter places it); a QImage or
// a full-page PDF simply has a printable area equal to the page.
struct PrintTarget {
    int dpiX = 96;
    int dpiY = 96;
    QSize pageSize;      // physical page in device pixels
    QSize printableSize; // printable area in device pixels
    // Offset of the printable area on the page when the device reports it;
    // without it the unprintable border is taken as equal on both sides.
    std::optional<QPoint> printableOffset;
    // The printer's calibration in millimetres, right and down: everything
    // the template places moves by it, so a form lands where the designer
    // shows it on a printer that feeds the paper a little off.
    QPointF shiftMm;
    // Ends the current page and starts the next one on the device.
    std::function<void()> newPage;

    // A target for an image or a PDF page of the given size: no unprintable border.
    static PrintTarget forPage(const QSize& pagePixels, int dpiX, int dpiY,
                               std::function<void()> newPage = {}) {
        PrintTarget t;
        t.dpiX = dpiX;
        t.dpiY = dpiY;
        t.pageSize = pagePixels;
        t.printableSize = pagePixels;
        t.newPage = std::move(newPage);
        return t;
    }
};
