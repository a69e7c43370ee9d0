/*
 * Snaps each axis of a dragged or resized rectangle separately. snapAxis offers every candidate
 * target (form lines, other elements' edges and centres, grid lines) to Axis::offer, which keeps
 * the closest one within reach and uses small biases to break ties. snap then shifts the moving
 * edges by the winning delta, drops a result narrower than 5 pixels, and returns guide lines for
 * what each axis met. Form lines must be set beforehand with setFormLines, and all positions are
 * template pixels.
 */
#include "designer/snap/Snapper.h"

#include <algorithm>
#include <cmath>
#include <limits>

// One axis of the snap: positions along it (x for the horizontal axis), the
// rectangle's span on the other axis, and the best target offered so far.
struct Snapper::Axis {
    enum Source { Lo, Mid, Hi };

    bool horizontal;
    int lo, hi; // hi exclusive
    int crossLo, crossHi;
    // moveLo and moveHi tell which edges of this axis the drag moves. best stays infinite until
    // some offer is accepted, and snap treats infinity as no snap.
    bool moveLo, moveHi;

    double best = std::numeric_limits<double>::infinity();
    Source source = Lo;
    int delta = 0;
    int target = 0;
    const QRect* other = nullptr;
    const FormLine* line = nullptr;

    // The centre is kept as a double, so lo 10 and hi 21 give 15.5.
    double at(Source s) const { return s == Lo ? lo : (s == Hi ? hi : (lo + hi) / 2.0); }
    // Only when both edges move is the rectangle translated, and only then may its centre snap.
    bool moves() const { return moveLo && moveHi; }

    // Ties go to the form's lines, then to elements, then to the grid.
    void offer(Source s, double to, double reach, double bias, const QRect* o, const FormLine* l) {
        const double d = std::abs(to - at(s));
        // The bias is added before the comparison and the test is >=, so at equal distance the
        // lower bias wins. For example, an element edge 3 px away scores 3.01, and a grid line
        // also 3 px away scores 3.02 and is rejected; between equal scores the first offer stays.
        if (d > reach || d + bias >= best)
            return;
        best = d + bias;
        source = s;
        // delta is the whole-pixel shift that snap applies, and target is the rounded landing
        // position used to draw the guide.
        delta = int(std::lround(to - at(s)));
        target = int(std::lround(to));
        other = o;
        line = l;
    }
};

namespace {

struct Span {
    int lo, hi;
};

Span along(const QRect& r, bool horizontal) {
    // hi is left plus width, one past QRect::right(), so a span compares as half-open.
    return horizontal ? Span{r.left(), r.left() + r.width()} : Span{r.top(), r.top() + r.height()};
}

Span across(const QRect& r, bool horizontal) {
    return along(r, !horizontal);
}

} // namespace

void Snapper::snapAxis(Axis& a, const std::vector<QRect>& others, double reach) const {
    std::vector<Axis::Source> sources;
    // A move tries the low edge, the centre and the high edge; a resize tries only its moving
    // edge. When neither edge moves, the list stays empty and the axis never snaps.
    if (a.moves())
        sources = {Axis::Lo, Axis::Mid, Axis::Hi};
    else if (a.moveLo)
        sources = {Axis::Lo};
    else if (a.moveHi)
        sources = {Axis::Hi};
    // 0.8 mm at 96 dpi is about 3.02 px.
    const double inset = kInsetMm * pxPerMm();
    // A line across this axis: vertical lines give x positions.
    const Qt::Orientation crossing = a.horizontal ? Qt::Vertical : Qt::Horizontal;
    const double crossMid = (a.crossLo + a.crossHi) / 2.0;
    for (const Axis::Source s : sources) {
        for (const FormLine& l : m_formLines) {
            // Centres never snap to form lines. A line is skipped unless it runs across this axis
            // and overlaps the rectangle's cross span widened by reach on both sides.
            if (s == Axis::Mid || l.orientation != crossing || l.end() < a.crossLo - reach ||
                l.start() > a.crossHi + reach)
                continue;
            const double pos = l.across(crossMid);
            // The low edge lands just past the line and the high edge just before it, so the
            // element sits inside the box that the line bounds.
            a.offer(s, s == Axis::Lo ? pos + inset : pos - inset, reach, 0, nullptr, &l);
        }
        for (const QRect& o : others) {
            const Span sp = along(o, a.horizontal);
            // Every source is compared with all three of the other element's positions, so a high
            // edge can meet another element's low edge and the two sit flush.
            for (const double to : {double(sp.lo), (sp.lo + sp.hi) / 2.0, double(sp.hi)})
                a.offer(s, to, reach, 0.01, &o, nullptr);
        }
        if (gridShown && gridMm > 0 && s != Axis::Mid) {
            const double step = gridMm * pxPerMm();
            // Offers the nearest grid multiple. With 5 mm the step is about 18.9 px, so an edge at
            // 40 px rounds to 2 steps (37.8 px), 2.2 px away.
            a.offer(s, std::round(a.at(s) / step) * step, reach, 0.02, nullptr, nullptr);
        }
    }
}

Snapper::Result Snapper::snap(const QRect& r, Edges edges, const std::vector<QRect>& others,
                              double reach) const {
    Result result{r, {}};
    // When snapping is disabled or the rectangle is empty, the proposal comes back unchanged and
    // with no guides.
    if (!enabled || r.isEmpty())
        return result;
    const auto axis = [&](bool horizontal, bool moveLo, bool moveHi) {
        const Span a = along(r, horizontal), c = across(r, horizontal);
        return Axis{horizontal, a.lo, a.hi, c.lo, c.hi, moveLo, moveHi};
    };
    Axis x = axis(true, edges.left, edges.right);
    Axis y = axis(false, edges.top, edges.bottom);
    snapAxis(x, others, reach);
    snapAxis(y, others, reach);
    // rr and b are exclusive ends, like Span::hi.
    int l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
    const auto apply = [](const Axis& a, int& lo, int& hi) {
        if (a.best == std::numeric_limits<double>::infinity())
            return;
        const bool whole = a.moves();
        // A move shifts both edges by delta; a resize shifts only the edge that won.
        const int newLo = lo + (whole || a.source == Axis::Lo ? a.delta : 0);
        const int newHi = hi + (whole || a.source == Axis::Hi ? a.delta : 0);
        // If the snap would leave the axis narrower than 5 px, that axis keeps its proposed edges.
        if (newHi - newLo >= 5) {
            lo = newLo;
            hi = newHi;
        }
    };
    apply(x, l, rr);
    apply(y, t, b);
    result.rect = QRect(l, t, rr - l, b - t);
    // A form line is drawn as it is. An element match draws a line at the target position,
    // spanning both rectangles on the other axis.
    for (const Axis* a : {&x, &y}) {
        if (a->line) {
            result.guides.push_back(a->line->line);
        } else if (a->other) {
            const Span c1 = across(result.rect, a->horizontal),
                       c2 = across(*a->other, a->horizontal);
            // Cross spans 10–30 and 50–80, for example, give a guide from 10 to 80.
            const double from = std::min(c1.lo, c2.lo), to = std::max(c1.hi, c2.hi);
            result.guides.push_back(a->horizontal ? QLineF(a->target, from, a->target, to)
                                                  : QLineF(from, a->target, to, a->target));
        }
    }
    return result;
}
