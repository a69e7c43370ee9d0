/*
 * Checks Snapper::snap on resizes against one neighbour, passing 6 as the last argument. Each case
 * gives the proposed rectangle, which edges are grabbed, and the rectangle expected back.
 * Afterwards, enabled is turned off to show nothing moves.
 */
#include "designer/snap/Snapper.h"

#include <gtest/gtest.h>

// A resize moves only the grabbed edges onto a target, never the opposite
// ones, and never squeezes the element below its least size.
TEST(Snapper, ResizeSnapsOnlyTheGrabbedEdges) {
    const std::vector<QRect> others = {QRect(100, 100, 60, 20)}; // edges 100, 160; 100, 120
    const struct {
        const char* name;
        QRect proposed;
        Snapper::Edges edges;
        QRect expected;
    } cases[] = {
        {"right side to the neighbour's right",
         QRect(20, 200, 137, 20),
         {false, false, true, false},
         QRect(20, 200, 140, 20)},
        {"left side to the neighbour's left",
         QRect(104, 200, 80, 20),
         {true, false, false, false},
         QRect(100, 200, 84, 20)},
        {"bottom to the neighbour's top",
         QRect(300, 40, 20, 58),
         {false, false, false, true},
         QRect(300, 40, 20, 60)},
        {"a right side grabbed leaves the left edge near a target alone",
         QRect(102, 200, 50, 20),
         {false, false, true, false},
         QRect(102, 200, 50, 20)},
        {"never below five pixels",
         QRect(156, 200, 6, 20),
         {true, false, false, false},
         QRect(156, 200, 6, 20)},
    };
    Snapper s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For example, the right edge at 20 + 137 = 157 goes to 160, giving width 140. In the last
        // case, moving the left edge from 156 to 160 would leave width 2, so the rectangle is
        // kept.
        EXPECT_EQ(s.snap(c.proposed, c.edges, others, 6).rect, c.expected);
    }
    s.enabled = false;
    // With snapping off, a left edge 4 px from 100 stays at 104.
    EXPECT_EQ(s.snap(QRect(104, 200, 80, 20), {}, others, 6).rect, QRect(104, 200, 80, 20));
}
