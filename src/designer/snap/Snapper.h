#pragma once

#include "printing/template/FormLine.h"

#include <QLineF>
#include <QRect>
#include <vector>

// Where a dragged element lands when snapping is on: an edge or the centre
// near another element's edge or centre lines up with it, an edge near a
// line of the scanned form lands a little inside the box it bounds, and,
// while the grid is shown, an edge near a grid line lands on it. Works on
// template pixels (96 a inch) and knows no widget.
class Snapper {
public:
    // Which edges of the rectangle the drag moves; all four for a move.
    struct Edges {
        bool left = true, top = true, right = true, bottom = true;
        bool move() const { return left && top && right && bottom; }
    };
    struct Result {
        QRect rect;
        // Lines to draw while dragging: what the rectangle lined up with.
        std::vector<QLineF> guides;
    };

    // How far inside a form's box an element lands, in millimetres.
    static constexpr double kInsetMm = 0.8;

    bool enabled = true;
    bool gridShown = false;
    double gridMm = 5;

    void setFormLines(std::vector<FormLine> lines) { m_formLines = std::move(lines); }
    const std::vector<FormLine>& formLines() const { return m_formLines; }

    // The rectangle `r` the drag proposes, moved (or, for a resize, its
    // moving edges moved) to the nearest target within `reach` pixels on
    // each axis. `others` are the elements not being dragged.
    Result snap(const QRect& r, Edges edges, const std::vector<QRect>& others, double reach) const;

    static double pxPerMm() { return 96 / 25.4; }

private:
    struct Axis;
    void snapAxis(Axis& axis, const std::vector<QRect>& others, double reach) const;

    std::vector<FormLine> m_formLines;
};
