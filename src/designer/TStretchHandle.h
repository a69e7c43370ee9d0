#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>
#include <functional>
#include <optional>
#include <vector>

class Template;

// The designer's selection: the elements it holds, the grab zones of a single
// element, and the move or resize a drag proposes. It works on template
// pixels and owns no widget; the canvas paints it and feeds it the mouse.
class TStretchHandle {
public:
    // 0 moves; 1 to 8 resize by a corner or a side.
    enum Zone {
        Move = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomLeft = 3,
        BottomRight = 4,
        Top = 5,
        Left = 6,
        Bottom = 7,
        Right = 8
    };
    // Elements never shrink below this many pixels either way.
    static constexpr int kMinSize = 5;

    explicit TStretchHandle(Template& tmpl);

    // Adds an element (ignored when already held or unknown) and fires
    // onStretchChange.
    void Attach(int id);
    // Lets go of every element and fires onStretchChange.
    void Detach();
    // Lets go of one element and fires onStretchChange.
    void Release(int id);
    int ChildCount() const { return int(m_children.size()); }
    // The id of the i-th element in attach order, 0 when out of range.
    int Children(int index) const;
    const std::vector<int>& children() const { return m_children; }
    bool holds(int id) const;
    bool empty() const { return m_children.empty(); }
    // Forgets elements no longer in the template (after an undo).
    void dropMissing();

    // The handle's rectangle: the union of the elements, 2 pixels more to the
    // left and top and 3 more to the right and bottom. Null when empty.
    QRect bounds() const;
    // Moves and resizes every element by the change from bounds() to `r`.
    void setBounds(const QRect& r);
    // Arrow keys: every element moves by (dx, dy).
    void moveBy(int dx, int dy);

    // True when `p` (surface pixels) lies on an element's grab area, where a
    // press starts a drag; elsewhere a press belongs to the surface.
    bool hitsChild(const QPoint& p) const;
    // The grab zone under `p` (surface pixels): resizing zones only with one
    // element; Move elsewhere.
    Zone zoneAt(const QPoint& p) const;
    static Qt::CursorShape cursorFor(Zone zone);

    // A drag from `p`: starts when `p` hits an element.
    bool press(const QPoint& p);
    bool dragging() const { return m_dragging; }
    Zone dragZone() const { return m_zone; }
    // The bounds the drag proposes with the pointer at `p`, clamped to
    // `area`: the dragged edges move exactly as far as the pointer did.
    QRect proposed(const QPoint& p) const;
    // Outline of the proposed element rectangle while dragging, for painting.
    std::optional<QRect> outline() const { return m_outline; }
    void dragTo(const QPoint& p);
    // Ends the drag at `p`; true when the elements moved or changed size.
    bool release(const QPoint& p);
    void cancelDrag();

    // The surface the pointer is kept inside while dragging.
    void setArea(const QRect& area) { m_area = area; }

    std::function<void()> onStretchChange;
    // Adjusts the elements' rectangle a drag proposes, e.g. to snap it to
    // its neighbours; `zone` tells which edges the drag moves.
    std::function<QRect(const QRect& elements, Zone zone)> snap;

private:
    QPoint clamp(const QPoint& p) const;
    QRect snapped(const QRect& handleRect) const;

    Template& m_tmpl;
    std::vector<int> m_children;
    bool m_dragging = false;
    Zone m_zone = Move;
    QPoint m_press;
    QRect m_pressBounds;
    QRect m_area = QRect(0, 0, 1 << 20, 1 << 20);
    std::optional<QRect> m_outline;
};
