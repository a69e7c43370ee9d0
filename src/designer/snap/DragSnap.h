#pragma once

#include "designer/TStretchHandle.h"
#include "designer/snap/Snapper.h"

#include <QImage>
#include <QLineF>
#include <QRect>
#include <vector>

class QPainter;
class Template;

// Snapping as the canvas uses it: the snapper with the lines found on the
// form picture, Alt holding it off during a drag, the guide lines of the
// last snap, and the painting of grid, form lines and guides.
class DragSnap {
public:
    Snapper snapper;
    bool formLinesShown = false;

    // Finds the lines of a newly loaded form picture (one picture pixel a
    // template pixel); a null picture has none.
    void findFormLines(const QImage& picture);

    // Alt held down during a drag: the element follows the pointer exactly.
    void setHeldOff(bool heldOff) { m_heldOff = heldOff; }
    bool heldOff() const { return m_heldOff; }

    // The elements' rectangle a drag of the `dragged` elements proposes,
    // snapped; `zone` says which edges move. The reach is a few screen
    // pixels whatever the zoom.
    QRect adjust(const QRect& r, TStretchHandle::Zone zone, const Template& t,
                 const std::vector<int>& dragged, double zoom);
    const std::vector<QLineF>& guides() const { return m_guides; }

    // Painting in widget pixels at the zoom; `paper` in template pixels.
    void paintGrid(QPainter& p, const QSize& paper, double zoom) const;
    void paintFormLines(QPainter& p, double zoom) const;
    void paintGuides(QPainter& p, double zoom) const;

    static constexpr int kReachScreenPx = 6;

private:
    bool m_heldOff = false;
    std::vector<QLineF> m_guides;
};
