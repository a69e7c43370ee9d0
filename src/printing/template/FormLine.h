#pragma once

#include <QLineF>
#include <Qt>
#include <cmath>

// One printed line of a scanned form, in picture pixels. A scan is seldom
// square to the paper, so the line keeps its slope: `line` runs from the
// smaller end to the larger along its orientation.
struct FormLine {
    Qt::Orientation orientation = Qt::Horizontal;
    QLineF line;

    // The coordinate across the line (y of a horizontal one) at `along`
    // (its x), extended past the ends along the same slope.
    double across(double along) const {
        const bool h = orientation == Qt::Horizontal;
        const double a1 = h ? line.x1() : line.y1(), a2 = h ? line.x2() : line.y2();
        const double c1 = h ? line.y1() : line.x1(), c2 = h ? line.y2() : line.x2();
        if (std::abs(a2 - a1) < 1e-9)
            return c1;
        return c1 + (c2 - c1) * (along - a1) / (a2 - a1);
    }
    double start() const { return orientation == Qt::Horizontal ? line.x1() : line.y1(); }
    double end() const { return orientation == Qt::Horizontal ? line.x2() : line.y2(); }
    double length() const { return line.length(); }
};
