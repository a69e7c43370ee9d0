/*
 * Draws a millimetre scale along its widget: for each even millimetre from 0, the tick sits at the
 * origin plus that distance at 96 pixels per inch times the zoom, and the loop ends at the first
 * tick past the widget's far end.
 */
#include "designer/TRuler.h"

#include <QPainter>
#include <cmath>

TRuler::TRuler(TRulerOrientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation) {
    const int thickness = 18;
    if (orientation == TRulerOrientation::roHorizontal)
        setFixedHeight(thickness);
    else
        setFixedWidth(thickness + 8);
}

void TRuler::setOrigin(int origin) {
    if (origin != m_origin) {
        m_origin = origin;
        update();
    }
}

void TRuler::setScale(double scale) {
    m_scale = scale;
    update();
}

void TRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), BodyColor);
    p.setPen(MarkColor);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const bool horizontal = m_orientation == TRulerOrientation::roHorizontal;
    const int length = horizontal ? width() : height();
    const int thickness = horizontal ? height() : width();
    // At zoom 1 this is about 3.78 pixels per millimetre, so the 10 mm tick lands 38 pixels from
    // the origin and is labelled 1.
    const double pxPerMm = kDpi / 25.4 * m_scale;
    for (int mm = 0;; mm += 2) {
        const int at = m_origin + int(std::lround(mm * pxPerMm));
        if (at > length)
            break;
        // A negative origin puts the first ticks before the widget's start; they are skipped, but
        // the count goes on.
        if (at < 0)
            continue;
        const bool major = mm % 10 == 0;
        const int from = major ? thickness / 6 : 2 * thickness / 3;
        if (horizontal) {
            p.drawLine(at, from, at, thickness);
            if (major)
                p.drawText(at + 1, 0, 30, thickness / 2 + 4, Qt::AlignLeft | Qt::AlignTop,
                           QString::number(mm / 10));
        } else {
            p.drawLine(from, at, thickness, at);
            if (major)
                p.drawText(0, at + 1, thickness, 12, Qt::AlignLeft | Qt::AlignTop,
                           QString::number(mm / 10));
        }
    }
}
