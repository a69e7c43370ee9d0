/*
 * Snaps a dragged rectangle against every element not being dragged, keeps the guide lines of that
 * snap, and paints grid, form lines and guides scaled by the zoom. Form lines are found once per
 * loaded picture and held in the snapper, which adjust() and paintFormLines() both read.
 */
#include "designer/snap/DragSnap.h"

#include "printing/template/FormLineFinder.h"
#include "printing/template/Template.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QColor kGrid(120, 150, 200, 90);
const QColor kFormLine(0, 170, 80, 200);
const QColor kGuide(230, 0, 200);

// Maps a handle zone to its moving edges: a corner sets two, e.g. TopLeft sets left and top, and a
// side sets one. Move returns a default-constructed Edges and leaves its meaning to the snapper.
Snapper::Edges edgesOf(TStretchHandle::Zone zone) {
    using Z = TStretchHandle;
    Snapper::Edges e{false, false, false, false};
    if (zone == Z::Move)
        return Snapper::Edges();
    e.left = zone == Z::TopLeft || zone == Z::BottomLeft || zone == Z::Left;
    e.right = zone == Z::TopRight || zone == Z::BottomRight || zone == Z::Right;
    e.top = zone == Z::TopLeft || zone == Z::TopRight || zone == Z::Top;
    e.bottom = zone == Z::BottomLeft || zone == Z::BottomRight || zone == Z::Bottom;
    return e;
}

} // namespace

void DragSnap::findFormLines(const QImage& picture) {
    snapper.setFormLines(FormLineFinder::find(picture));
}

QRect DragSnap::adjust(const QRect& r, TStretchHandle::Zone zone, const Template& t,
                       const std::vector<int>& dragged, double zoom) {
    // Clearing first means a held-off drag shows no guides left over from an earlier snap.
    m_guides.clear();
    if (m_heldOff)
        return r;
    std::vector<QRect> others;
    // Elements whose id is in `dragged` are left out, so a moved group never snaps to itself.
    for (const TemplateElement& e : t.elements()) {
        if (std::find(dragged.begin(), dragged.end(), e.id) == dragged.end())
            others.push_back(e.box().rect());
    }
    // The reach in template pixels shrinks as the zoom grows: at zoom 2 the six screen pixels
    // become 3.
    Snapper::Result s = snapper.snap(r, edgesOf(zone), others, kReachScreenPx / zoom);
    m_guides = std::move(s.guides);
    return s.rect;
}

void DragSnap::paintGrid(QPainter& p, const QSize& paper, double zoom) const {
    if (!snapper.gridShown || snapper.gridMm <= 0)
        return;
    // Spacing in widget pixels: grid millimetres, converted to template pixels, times the zoom.
    const double step = snapper.gridMm * Snapper::pxPerMm() * zoom;
    // Lines closer than a few screen pixels would only grey the paper.
    if (step < 4)
        return;
    const double w = paper.width() * zoom, h = paper.height() * zoom;
    p.save();
    p.setPen(QPen(kGrid, 1));
    // Lines start one step in, so none is drawn on the paper's left or top edge; coordinates are
    // rounded to whole pixels so the 1-pixel lines stay sharp.
    for (double x = step; x < w; x += step)
        p.drawLine(QLineF(std::round(x), 0, std::round(x), h));
    for (double y = step; y < h; y += step)
        p.drawLine(QLineF(0, std::round(y), w, std::round(y)));
    p.restore();
}

void DragSnap::paintFormLines(QPainter& p, double zoom) const {
    if (!formLinesShown)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kFormLine, 2));
    for (const FormLine& l : snapper.formLines())
        p.drawLine(QLineF(l.line.p1() * zoom, l.line.p2() * zoom));
    p.restore();
}

// Paints whatever adjust() left; when the snap is held off, that is nothing.
void DragSnap::paintGuides(QPainter& p, double zoom) const {
    p.save();
    p.setPen(QPen(kGuide, 1, Qt::DashLine));
    for (const QLineF& g : m_guides)
        p.drawLine(QLineF(g.p1() * zoom, g.p2() * zoom));
    p.restore();
}
