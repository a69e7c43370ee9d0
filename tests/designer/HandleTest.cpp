/*
 * Checks TStretchHandle, which is attached to Template elements by id and turns a pointer press,
 * drag and release into a move or resize. The result is written back to the template. Where a
 * press lands picks a zone, either a corner, a side or the middle (a move). During the drag,
 * outline() shows where the bounds will land. For one 60 x 40 element at (100, 100), the handle
 * spans (98, 98, 65, 45): two pixels before the element and three past it.
 */
#include "designer/TStretchHandle.h"
#include "printing/template/Template.h"

#include <gtest/gtest.h>

namespace {

// A grab offset of -1 or one past the size lands on the handle's frame outside the element, where
// the resize zones are.
struct Case {
    const char* name;
    QPoint grab;    // offset from the element's top-left corner
    QPoint drag;    // pointer displacement
    QRect expected; // element bounds after release
};

// Builds a bare label occupying r, ready to add to a template.
TemplateLabel labelAt(const QRect& r) {
    TemplateLabel l;
    l.setRect(r);
    return l;
}

} // namespace

// The element's edge lands exactly where the pointer puts it: a move by
// (dx, dy) moves by (dx, dy), a resize moves only the grabbed edges by the
// pointer's displacement.
TEST(StretchHandle, DragLandsExactlyWhereThePointerGoes) {
    const QRect start(100, 100, 60, 40);
    // In the last case the left edge is dragged 300 to the right, but it stops at the right edge
    // 160 minus 5. That gives left 155 and width 5.
    const Case cases[] = {
        {"move 1 right", {30, 20}, {1, 0}, QRect(101, 100, 60, 40)},
        {"move (10,10)", {30, 20}, {10, 10}, QRect(110, 110, 60, 40)},
        {"move up-left", {5, 5}, {-7, -3}, QRect(93, 97, 60, 40)},
        {"bottom-right corner", {61, 41}, {10, 5}, QRect(100, 100, 70, 45)},
        {"right side", {61, 20}, {-20, 0}, QRect(100, 100, 40, 40)},
        {"bottom side", {30, 41}, {0, 9}, QRect(100, 100, 60, 49)},
        {"top-left corner", {-1, -1}, {4, 6}, QRect(104, 106, 56, 34)},
        {"left side", {-1, 20}, {-10, 0}, QRect(90, 100, 70, 40)},
        {"top side", {30, -1}, {0, 5}, QRect(100, 105, 60, 35)},
        {"top-right corner", {61, -1}, {3, -3}, QRect(100, 97, 63, 43)},
        {"bottom-left corner", {-1, 41}, {2, 2}, QRect(102, 100, 58, 42)},
        {"never below 5 x 5", {61, 41}, {-200, -200}, QRect(100, 100, 5, 5)},
        {"left edge stops 5 short of the right", {-1, 20}, {300, 0}, QRect(155, 100, 5, 40)},
    };
    for (const Case& c : cases) {
        Template t;
        // A new template for each case, so every drag starts from the same bounds.
        const int id = t.add(labelAt(start));
        TStretchHandle h(t);
        h.Attach(id);
        const QPoint p = start.topLeft() + c.grab;
        // press succeeds only when the point is on the handle.
        ASSERT_TRUE(h.press(p)) << c.name;
        h.dragTo(p + c.drag);
        ASSERT_TRUE(h.outline().has_value()) << c.name;
        EXPECT_EQ(*h.outline(), c.expected) << c.name << ": the outline shows the landing";
        // release reports true here because the bounds changed. With no movement it returns false,
        // as the next test shows.
        EXPECT_TRUE(h.release(p + c.drag)) << c.name;
        EXPECT_EQ(t.find(id)->box().rect(), c.expected) << c.name;
    }
}

TEST(StretchHandle, ClickWithoutMovementAndClampingToTheSurface) {
    Template t;
    const int id = t.add(labelAt(QRect(20, 20, 50, 20)));
    TStretchHandle h(t);
    // The area holds the pointer inside (0, 0, 200, 100).
    h.setArea(QRect(0, 0, 200, 100));
    h.Attach(id);
    // The press grabs the element 10 right of and 5 below its corner.
    ASSERT_TRUE(h.press(QPoint(30, 25)));
    EXPECT_FALSE(h.release(QPoint(30, 25)));
    EXPECT_EQ(t.find(id)->box().rect(), QRect(20, 20, 50, 20));

    // The pointer is held inside the surface: far left and up stops at 0.
    ASSERT_TRUE(h.press(QPoint(30, 25)));
    // The pointer is clamped to (0, 0), so the corner lands at (-10, -5) and keeps the grab
    // offset.
    h.release(QPoint(-500, -500));
    EXPECT_EQ(t.find(id)->box().rect(), QRect(-10, -5, 50, 20));
}

TEST(StretchHandle, SeveralElementsOnlyMoveTogether) {
    Template t;
    const int a = t.add(labelAt(QRect(10, 10, 40, 20)));
    const int b = t.add(labelAt(QRect(100, 50, 40, 20)));
    TStretchHandle h(t);
    int changes = 0;
    h.onStretchChange = [&] { ++changes; };
    h.Attach(a);
    h.Attach(b);
    // Attaching b a second time does not fire onStretchChange again, so the count stays 2.
    h.Attach(b);
    EXPECT_EQ(changes, 2);
    // The union (10, 10)-(140, 70) widened by 2 before and 3 after gives (8, 8, 135, 65).
    EXPECT_EQ(h.bounds(), QRect(8, 8, 135, 65));
    // The corner that would resize one element is a move for two.
    EXPECT_EQ(h.zoneAt(QPoint(141, 71)), TStretchHandle::Move);
    // Between the two elements the press is not the handle's.
    EXPECT_FALSE(h.hitsChild(QPoint(70, 40)));
    ASSERT_TRUE(h.press(QPoint(141, 71)));
    // Dragging by (5, 2) moves both elements by that amount and resizes neither.
    h.release(QPoint(146, 73));
    EXPECT_EQ(t.find(a)->box().rect(), QRect(15, 12, 40, 20));
    EXPECT_EQ(t.find(b)->box().rect(), QRect(105, 52, 40, 20));
    // moveBy shifts every attached element, one pixel left here.
    h.moveBy(-1, 0);
    EXPECT_EQ(t.find(a)->box().left, 14);
    EXPECT_EQ(t.find(b)->box().left, 104);
}

TEST(StretchHandle, GrabZonesOfOneElement) {
    Template t;
    const int id = t.add(labelAt(QRect(100, 100, 60, 40)));
    TStretchHandle h(t);
    h.Attach(id);
    // Handle bounds: (98, 98, 65, 45).
    const struct {
        QPoint p;
        TStretchHandle::Zone zone;
    } cases[] = {
        {{99, 99}, TStretchHandle::TopLeft},   {{162, 142}, TStretchHandle::BottomRight},
        {{162, 99}, TStretchHandle::TopRight}, {{99, 142}, TStretchHandle::BottomLeft},
        {{130, 99}, TStretchHandle::Top},      {{130, 142}, TStretchHandle::Bottom},
        {{99, 120}, TStretchHandle::Left},     {{162, 120}, TStretchHandle::Right},
        {{130, 120}, TStretchHandle::Move},
    };
    // Each point sits inside the handle bounds (98, 98, 65, 45) and is classified by which border
    // band it falls in.
    for (const auto& c : cases)
        EXPECT_EQ(h.zoneAt(c.p), c.zone) << c.p.x() << "," << c.p.y();
}
