/*
 * Keeps a list of element ids as the selection and turns mouse input into changes to those
 * elements' boxes in the template it was given. A press on an element's grown rectangle records
 * the zone, the clamped point and the handle bounds. dragTo only updates the outline for painting,
 * and release writes the proposed rectangle back through setBounds. Every change to the held list
 * fires onStretchChange, and snap, when set, adjusts each proposed rectangle.
 */
#include "designer/TStretchHandle.h"

#include "printing/template/Template.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A rectangle grown by 2 on the left and top and 3 on the right and bottom:
// what the handle covers of one element.
QRect grown(const QRect& r) {
    // For a box at (10,10) sized 20 by 20 this gives (8,8) sized 25 by 25, as QRect's right and
    // bottom are inclusive.
    return r.adjusted(-2, -2, 3, 3);
}

} // namespace

TStretchHandle::TStretchHandle(Template& tmpl) : m_tmpl(tmpl) {}

void TStretchHandle::Attach(int id) {
    if (holds(id) || !m_tmpl.find(id))
        return;
    m_children.push_back(id);
    // A selection that has just grown starts in the Move zone.
    m_zone = Move;
    if (onStretchChange)
        onStretchChange();
}

void TStretchHandle::Detach() {
    cancelDrag();
    m_children.clear();
    if (onStretchChange)
        onStretchChange();
}

void TStretchHandle::Release(int id) {
    const auto it = std::find(m_children.begin(), m_children.end(), id);
    if (it == m_children.end())
        return;
    cancelDrag();
    m_children.erase(it);
    if (onStretchChange)
        onStretchChange();
}

int TStretchHandle::Children(int index) const {
    if (index < 0 || index >= ChildCount())
        return 0;
    return m_children[size_t(index)];
}

bool TStretchHandle::holds(int id) const {
    return std::find(m_children.begin(), m_children.end(), id) != m_children.end();
}

void TStretchHandle::dropMissing() {
    const auto gone = [&](int id) { return !m_tmpl.find(id); };
    // Fires onStretchChange and cancels a drag only when an id was actually removed.
    const auto end = std::remove_if(m_children.begin(), m_children.end(), gone);
    if (end == m_children.end())
        return;
    m_children.erase(end, m_children.end());
    cancelDrag();
    if (onStretchChange)
        onStretchChange();
}

QRect TStretchHandle::bounds() const {
    QRect u;
    for (int id : m_children) {
        if (const TemplateElement* e = m_tmpl.find(id))
            u = u.isNull() ? e->box().rect() : u.united(e->box().rect());
    }
    return u.isNull() ? u : grown(u);
}

void TStretchHandle::setBounds(const QRect& r) {
    const QRect old = bounds();
    if (old.isNull())
        return;
    const int dx = r.left() - old.left(), dy = r.top() - old.top();
    const int dw = r.width() - old.width(), dh = r.height() - old.height();
    for (int id : m_children) {
        if (TemplateElement* e = m_tmpl.find(id)) {
            TemplateBox& b = e->box();
            b.left += dx;
            b.top += dy;
            // Every element gets the same offsets and size change, and each size stays at kMinSize
            // or more; a drag of several elements is always in the Move zone, so only the offsets
            // differ from zero there.
            b.width = std::max(kMinSize, b.width + dw);
            b.height = std::max(kMinSize, b.height + dh);
        }
    }
}

void TStretchHandle::moveBy(int dx, int dy) {
    const QRect b = bounds();
    if (!b.isNull())
        setBounds(b.translated(dx, dy));
}

bool TStretchHandle::hitsChild(const QPoint& p) const {
    for (int id : m_children) {
        if (const TemplateElement* e = m_tmpl.find(id); e && grown(e->box().rect()).contains(p))
            return true;
    }
    return false;
}

TStretchHandle::Zone TStretchHandle::zoneAt(const QPoint& p) const {
    // With several elements there is no resize: any grab point moves them all.
    if (ChildCount() != 1)
        return Move;
    const QRect b = bounds();
    const int x = p.x() - b.left(), y = p.y() - b.top();
    const int w = b.width(), h = b.height();
    const auto near = [](int v, int edge, int reach) { return std::abs(v - edge) < reach; };
    // Later tests win, as the corners overlap the side middles of a small element.
    Zone zone = Move;
    // On a handle 10 wide, the point (4,0) first matches TopLeft and then Top, since 4 is within 3
    // of 10/2 = 5, so Top wins.
    if (x < 5 && y < 5)
        zone = TopLeft;
    if (near(x, w, 5) && near(y, h, 5))
        zone = BottomRight;
    if (near(x, w, 5) && near(y, 0, 5))
        zone = TopRight;
    if (near(x, 0, 5) && near(y, h, 5))
        zone = BottomLeft;
    if (near(x, w / 2, 3) && near(y, 0, 5))
        zone = Top;
    if (near(x, w / 2, 3) && near(y, h, 5))
        zone = Bottom;
    if (near(y, h / 2, 3) && near(x, 0, 5))
        zone = Left;
    if (near(y, h / 2, 3) && near(x, w, 5))
        zone = Right;
    return zone;
}

Qt::CursorShape TStretchHandle::cursorFor(Zone zone) {
    switch (zone) {
    case TopLeft:
    case BottomRight:
        return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool TStretchHandle::press(const QPoint& p) {
    if (!hitsChild(p))
        return false;
    m_zone = zoneAt(p);
    // The press point is clamped like every later point, so a drag's offset is always measured
    // between clamped points.
    m_press = clamp(p);
    m_pressBounds = bounds();
    m_dragging = true;
    m_outline.reset();
    return true;
}

QPoint TStretchHandle::clamp(const QPoint& p) const {
    return QPoint(std::clamp(p.x(), m_area.left(), m_area.right()),
                  std::clamp(p.y(), m_area.top(), m_area.bottom()));
}

QRect TStretchHandle::proposed(const QPoint& p) const {
    const QPoint c = clamp(p);
    const int dx = c.x() - m_press.x(), dy = c.y() - m_press.y();
    int l = m_pressBounds.left(), t = m_pressBounds.top();
    int r = m_pressBounds.right() + 1, b = m_pressBounds.bottom() + 1; // exclusive edges
    // The handle is the element plus 5 pixels; the minimum is the element's.
    const int minSpan = kMinSize + 5;
    switch (m_zone) {
    case Move:
        l += dx;
        r += dx;
        t += dy;
        b += dy;
        break;
    case TopLeft:
        // Dragged edges stop minSpan short of the opposite edge: with l = 8 and r = 33, dragging
        // the right side by -30 leaves r = 18, a handle 10 wide around a 5 pixel element.
        l = std::min(l + dx, r - minSpan);
        t = std::min(t + dy, b - minSpan);
        break;
    case TopRight:
        r = std::max(r + dx, l + minSpan);
        t = std::min(t + dy, b - minSpan);
        break;
    case BottomLeft:
        l = std::min(l + dx, r - minSpan);
        b = std::max(b + dy, t + minSpan);
        break;
    case BottomRight:
        r = std::max(r + dx, l + minSpan);
        b = std::max(b + dy, t + minSpan);
        break;
    case Top:
        t = std::min(t + dy, b - minSpan);
        break;
    case Left:
        l = std::min(l + dx, r - minSpan);
        break;
    case Bottom:
        b = std::max(b + dy, t + minSpan);
        break;
    case Right:
        r = std::max(r + dx, l + minSpan);
        break;
    }
    return snapped(QRect(l, t, r - l, b - t));
}

QRect TStretchHandle::snapped(const QRect& handleRect) const {
    if (!snap)
        return handleRect;
    // snap works on the element rectangle, so the handle margins are taken off before the call and
    // put back after it.
    return grown(snap(handleRect.adjusted(2, 2, -3, -3), m_zone));
}

void TStretchHandle::dragTo(const QPoint& p) {
    if (!m_dragging)
        return;
    const QRect r = proposed(p);
    // Takes the 2 and 3 pixel margins back off, giving the element rectangle; for example, handle
    // (8,8,25,25) becomes (10,10,20,20).
    m_outline = QRect(r.left() + 2, r.top() + 2, r.width() - 5, r.height() - 5);
}

bool TStretchHandle::release(const QPoint& p) {
    if (!m_dragging)
        return false;
    const QPoint c = clamp(p);
    // A pointer that ends where it started, after clamping, changes nothing and reports false.
    const bool moved = c != m_press;
    if (moved)
        setBounds(proposed(p));
    cancelDrag();
    return moved;
}

void TStretchHandle::cancelDrag() {
    m_dragging = false;
    m_outline.reset();
}
