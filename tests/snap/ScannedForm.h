#pragma once

#include "printing/template/FormLine.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <vector>

// A made-up scan of a courier form, drawn for the line finder's tests: the
// printed lines in millimetres, the ink, the tilt of the scan, text and
// dots that must not come out as lines. It keeps where each line truly
// lies in the picture.
struct ScannedForm {
    struct Text {
        QPointF atMm;
        QString text;
        double pointSize;
        QColor colour;
    };
    struct Band {
        QRectF rectMm; // a filled area, e.g. a dark title bar
        QColor colour;
    };

    QSizeF paperMm;
    double dpi = 96;
    double tiltDegrees = 0;
    QColor ink = Qt::black;
    double penMm = 0.3;
    std::vector<QLineF> linesMm; // each horizontal or vertical
    std::vector<Text> texts;
    std::vector<Band> bands;
    int noise = 12;     // grey grain of the paper, in levels either way
    int dots = 1500;    // dark dots
    int scratches = 40; // short dark strokes up to 4 mm
    unsigned seed = 1;

    QImage draw() const;
    // Where the lines lie in the picture, in pixels.
    std::vector<FormLine> truth() const;
    double pxPerMm() const { return dpi / 25.4; }
};
