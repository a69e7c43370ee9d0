/*
 * Drives DesignController on templates built in memory, without any window. Mouse down, move and
 * up select elements, draw a selection band, move elements and resize grids. handle() holds the
 * ids of selected labels, and selGrid a grid selected alone. Each finished gesture or tool is one
 * step on undoStack, which also decides modified(). The helpers build labels and grids and read
 * back positions in element order, which is the order the elements were added. Arrange tools take
 * the first selected element as reference, and adds past TemplateStore::MaxRows rows are refused.
 */
#include "designer/DesignController.h"

#include "core/AppError.h"
#include "printing/template/TemplateStore.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

TemplateLabel labelAt(const QRect& r, const QString& formula = QString()) {
    TemplateLabel l;
    l.setRect(r);
    l.formula = formula;
    return l;
}

// Grid sizes follow from recomputeSize as the assertions show: height is a 16-pixel header plus
// rows times row height (3 rows: 16 + 48 = 64), and width is the column widths plus one ({50, 60}:
// 111).
TemplateGrid gridAt(int left, int top, int rows, std::vector<int> widths) {
    TemplateGrid g;
    g.name = QStringLiteral("grid_1");
    g.left = left;
    g.top = top;
    g.bodyRowCount = rows;
    g.bodyRowHeight = 16;
    for (int w : widths) {
        TemplateGridColumn c;
        c.width = w;
        g.columns.push_back(c);
    }
    g.recomputeSize();
    return g;
}

// Positions come back in element order, which is the order of Template::add, so expected vectors
// list the elements as the test added them.
std::vector<int> lefts(const Template& t) {
    std::vector<int> v;
    for (const TemplateElement& e : t.elements())
        v.push_back(e.box().left);
    return v;
}
std::vector<int> tops(const Template& t) {
    std::vector<int> v;
    for (const TemplateElement& e : t.elements())
        v.push_back(e.box().top);
    return v;
}

// Fills the controller with the given labels, all of them selected in order.
void withSelected(DesignController& c, const std::vector<QRect>& rects) {
    // Every element is attached in element order, so the first rect is the first selected, and the
    // arrange tools use it as reference.
    Template t;
    for (const QRect& r : rects)
        t.add(labelAt(r));
    c.setTemplate(t);
    for (const TemplateElement& e : c.tmpl().elements())
        c.handle().Attach(e.id);
}

} // namespace

TEST(DesignController, ClickSelectsTopmostAndDragIsOneUndoStep) {
    DesignController c;
    Template t;
    const int below = t.add(labelAt(QRect(10, 10, 100, 30)));
    const int above = t.add(labelAt(QRect(50, 20, 100, 30)));
    c.setTemplate(t);
    // (60, 25) lies inside both labels; the one added later is drawn above and is the one
    // selected.
    c.mouseDown(QPoint(60, 25));
    ASSERT_EQ(c.handle().ChildCount(), 1);
    EXPECT_EQ(c.handle().Children(0), above);
    // Ten moves from 61 to 70 shift the label by 10 (50 to 60), yet together they leave a single
    // undo step.
    for (int x = 61; x <= 70; ++x)
        c.mouseMove(QPoint(x, 25), true);
    c.mouseUp(QPoint(70, 25));
    EXPECT_EQ(c.tmpl().find(above)->box().left, 60);
    EXPECT_TRUE(c.modified());
    EXPECT_EQ(c.undoStack().count(), 1);
    c.undoStack().undo();
    EXPECT_EQ(c.tmpl().find(above)->box().left, 50);
    // Undoing the only step brings the template back to its saved state, so modified() is false
    // again.
    EXPECT_FALSE(c.modified());
    c.undoStack().redo();
    EXPECT_EQ(c.tmpl().find(above)->box().left, 60);

    // A click without movement changes nothing.
    c.mouseDown(QPoint(20, 15));
    c.mouseUp(QPoint(20, 15));
    EXPECT_EQ(c.handle().Children(0), below);
    EXPECT_EQ(c.undoStack().count(), 1);
}

TEST(DesignController, BandTakesLabelsTouchedByItsEllipseOnly) {
    DesignController c;
    Template t;
    const int inside = t.add(labelAt(QRect(90, 40, 20, 10)));
    // In the band's corner, outside its inscribed ellipse.
    t.add(labelAt(QRect(3, 3, 12, 6)));
    TemplateBarcode barcode;
    barcode.setRect(QRect(60, 45, 20, 10));
    t.add(barcode);
    const int edge = t.add(labelAt(QRect(195, 45, 30, 10)));
    c.setTemplate(t);
    // The band spans (0, 0) to (200, 100), so its ellipse is centred at (100, 50) with half-axes
    // 100 and 50. The first label holds the centre, the edge label touches the ellipse at (200,
    // 50), the corner label stays outside, and the barcode lies inside but is not a label and is
    // not taken.
    c.mouseDown(QPoint(0, 0));
    c.mouseMove(QPoint(100, 50), true);
    ASSERT_TRUE(c.band().has_value());
    c.mouseUp(QPoint(200, 100));
    EXPECT_FALSE(c.band().has_value());
    EXPECT_EQ(c.handle().children(), (std::vector<int>{inside, edge}));

    // A band without area selects nothing.
    c.mouseDown(QPoint(300, 300));
    // A band of zero size selects nothing, and it also clears the selection made before.
    c.mouseUp(QPoint(300, 300));
    EXPECT_TRUE(c.handle().empty());
}

TEST(DesignController, GridResizesInWholeRowStepsAndMoves) {
    DesignController c;
    Template t;
    const int id = t.add(gridAt(100, 100, 3, {50, 60}));
    c.setTemplate(t);
    const auto grid = [&] { return *c.tmpl().find(id)->grid(); };
    ASSERT_EQ(grid().height, 16 + 3 * 16);
    // With the grid at top 100 and 64 pixels high, its bottom row of pixels is 163.
    const int bottom = 100 + grid().height - 1;

    // Bottom edge: only steps of three pixels (one per row) are taken.
    c.mouseDown(QPoint(150, bottom));
    EXPECT_EQ(c.gridDrag(), DesignController::GridDrag::MoveResize);
    c.mouseMove(QPoint(150, bottom + 1), true);
    c.mouseMove(QPoint(150, bottom + 2), true);
    EXPECT_EQ(grid().height, 64);
    c.mouseMove(QPoint(150, bottom + 3), true);
    // Three pixels add one pixel to each of the three rows: 16 + 3 * 17 = 67.
    EXPECT_EQ(grid().height, 67);
    EXPECT_EQ(grid().bodyRowHeight, 17);
    c.mouseMove(QPoint(150, bottom + 7), true);
    EXPECT_EQ(grid().height, 67);
    c.mouseUp(QPoint(150, bottom + 7));

    // Right edge: the last column takes the change.
    const int right = 100 + grid().width - 1;
    c.mouseDown(QPoint(right, 130));
    c.mouseMove(QPoint(right + 10, 130), true);
    c.mouseUp(QPoint(right + 10, 130));
    EXPECT_EQ(grid().columns[0].width, 50);
    EXPECT_EQ(grid().columns[1].width, 70);
    EXPECT_EQ(grid().width, 121);

    // Middle: a move.
    c.mouseDown(QPoint(140, 140));
    c.mouseMove(QPoint(145, 150), true);
    c.mouseUp(QPoint(145, 150));
    EXPECT_EQ(grid().left, 105);
    EXPECT_EQ(grid().top, 110);
    EXPECT_EQ(c.undoStack().count(), 3);
}

TEST(DesignController, ColumnBorderDragInTheHeaderOnly) {
    DesignController c;
    Template t;
    const int id = t.add(gridAt(0, 0, 2, {50, 60}));
    c.setTemplate(t);
    // x = 50 is the border after the first column (50 wide) and y = 5 lies in the 16-pixel header,
    // so the press grabs that border.
    c.mouseDown(QPoint(50, 5));
    EXPECT_EQ(c.gridDrag(), DesignController::GridDrag::Column);
    c.mouseMove(QPoint(30, 5), true);
    // This move to -50 is not taken, and the width stays at the 30 set by the move before, giving
    // 30 + 60 + 1 = 91.
    c.mouseMove(QPoint(-50, 5), true);
    c.mouseUp(QPoint(-50, 5));
    const TemplateGrid& g = *c.tmpl().find(id)->grid();
    EXPECT_EQ(g.columns[0].width, 30);
    EXPECT_EQ(g.width, 91);
    // Below the header the same x is a move zone, not a border.
    c.mouseDown(QPoint(30, 25));
    EXPECT_EQ(c.gridDrag(), DesignController::GridDrag::MoveResize);
    c.mouseUp(QPoint(30, 25));
}

TEST(DesignController, NudgeMovesSelectionOrEverything) {
    DesignController c;
    Template t;
    const int a = t.add(labelAt(QRect(10, 10, 20, 10)));
    const int b = t.add(gridAt(50, 50, 1, {40}));
    c.setTemplate(t);
    // With nothing selected every element moves; once a label or the grid is selected, only that
    // element moves.
    c.nudge(1, 0);
    EXPECT_EQ(lefts(c.tmpl()), (std::vector<int>{11, 51}));
    c.handle().Attach(a);
    c.nudge(0, -1);
    EXPECT_EQ(tops(c.tmpl()), (std::vector<int>{9, 50}));
    c.deselectAll();
    c.SelectGrid(b);
    c.nudge(0, 1);
    EXPECT_EQ(tops(c.tmpl()), (std::vector<int>{9, 51}));
}

TEST(DesignController, AlignCases) {
    const std::vector<QRect> rects = {QRect(10, 10, 50, 20), QRect(0, 40, 30, 10),
                                      QRect(31, 80, 40, 30)};
    struct Case {
        const char* name;
        int h, v;
        std::vector<int> lefts, tops;
    } cases[] = {
        {"nothing", 0, 0, {10, 0, 31}, {10, 40, 80}},
        {"left", 1, 0, {10, 10, 10}, {10, 40, 80}},
        {"right and bottom", 2, 2, {10, 30, 20}, {10, 20, 0}},
        {"top", 0, 1, {10, 0, 31}, {10, 10, 10}},
        {"spread both", 3, 3, {15, 0, 31}, {10, 45, 80}},
    };
    for (const Case& k : cases) {
        DesignController c;
        withSelected(c, rects);
        // h and v pick the tool: 0 leaves that axis alone, 1 aligns left or top, 2 aligns right or
        // bottom edges to the first rect (its right is 10 + 50 = 60, so widths 30 and 40 give
        // lefts 30 and 20), and 3 spreads the elements evenly.
        c.align(k.h, k.v);
        EXPECT_EQ(lefts(c.tmpl()), k.lefts) << k.name;
        EXPECT_EQ(tops(c.tmpl()), k.tops) << k.name;
    }
    // Spreading from 0 to 31 over three: the gap is 31 div 2 = 15.
    DesignController c;
    // In left order (0, 10, 31) only the middle element moves, to 0 + 15.
    withSelected(c, {QRect(0, 0, 5, 5), QRect(31, 0, 5, 5), QRect(10, 0, 5, 5)});
    c.align(3, 0);
    EXPECT_EQ(lefts(c.tmpl()), (std::vector<int>{0, 31, 15}));
}

TEST(DesignController, DistributeCases) {
    {
        DesignController c;
        withSelected(c, {QRect(100, 0, 50, 10), QRect(400, 0, 50, 10), QRect(300, 0, 50, 10)});
        // In left order each element starts where the one before starts plus its width minus one,
        // so neighbours share an edge pixel: 100, 149, 198.
        c.distribute(1, 0, 0);
        EXPECT_EQ(lefts(c.tmpl()), (std::vector<int>{100, 198, 149}));
    }
    {
        DesignController c;
        withSelected(c, {QRect(0, 0, 20, 10), QRect(0, 100, 20, 30), QRect(0, 50, 20, 20)});
        // All heights become the largest, 30, and the elements stack in top order at 0, 29 and 58,
        // one pixel shared between neighbours.
        c.distribute(2, 2, 0);
        EXPECT_EQ(tops(c.tmpl()), (std::vector<int>{0, 58, 29}));
        for (const TemplateElement& e : c.tmpl().elements())
            EXPECT_EQ(e.box().height, 30);
    }
    {
        DesignController c;
        withSelected(c, {QRect(0, 0, 20, 10), QRect(5, 9, 40, 30)});
        // Both elements end at 40 by 10, the width of the wider one and the height of the shorter
        // one.
        c.distribute(0, 1, 2);
        for (const TemplateElement& e : c.tmpl().elements())
            EXPECT_EQ(e.box().rect().size(), QSize(40, 10));
    }
}

TEST(DesignController, SortByValueKeepsEqualValuesInOrder) {
    std::vector<int> elements, values;
    // Pairs (value, element) sort to (0,13), (1,11), (5,10), (5,12); the two 5s keep 10 before 12
    // as in the input.
    DesignController::SortByValue({5, 1, 5, 0}, {10, 11, 12, 13}, elements, values);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 5, 5}));
    EXPECT_EQ(elements, (std::vector<int>{13, 11, 10, 12}));
}

TEST(DesignController, CopyPasteOffsetsAndRules) {
    DesignController c;
    Template t;
    TemplateLabel label = labelAt(QRect(10, 20, 80, 15), QStringLiteral("收件人"));
    label.prefixText = QStringLiteral("收:");
    label.followGrid = true;
    label.drawTop = true;
    const int a = t.add(label);
    TemplateBarcode barcode;
    const int b = t.add(barcode);
    c.setTemplate(t);

    c.handle().Attach(b);
    // A barcode cannot be copied, so copying it leaves nothing to paste.
    EXPECT_FALSE(c.canCopy());
    c.copy();
    EXPECT_FALSE(c.canPaste());

    c.deselectAll();
    c.handle().Attach(a);
    c.copy();
    // Each paste is offset by 20 from the copied label, (10, 20) to (30, 40), so both copies land
    // at the same place; followGrid is cleared and the other properties stay.
    c.paste();
    c.paste();
    ASSERT_EQ(c.tmpl().elements().size(), 4u);
    for (size_t i : {2u, 3u}) {
        const TemplateLabel& copy = *c.tmpl().elements()[i].label();
        EXPECT_EQ(copy.rect(), QRect(30, 40, 80, 15));
        EXPECT_EQ(copy.prefixText, QStringLiteral("收:"));
        EXPECT_TRUE(copy.drawTop);
        EXPECT_FALSE(copy.followGrid);
    }
    EXPECT_EQ(c.handle().ChildCount(), 1);
    c.undoStack().undo();
    EXPECT_EQ(c.tmpl().elements().size(), 3u);
    EXPECT_TRUE(c.handle().empty()) << "the undone copy left the selection";

    // A delete forgets what was copied.
    c.handle().Attach(a);
    // A delete clears what was copied, so nothing is left to paste.
    c.deleteSelection();
    EXPECT_FALSE(c.canPaste());
}

TEST(DesignController, PrintableItemsAddAndRemoveLabels) {
    DesignController c;
    c.setPaperSize(QSize(869, 480));
    // On 869 by 480 paper the new label must start between 10 and 303 across and between 10 and
    // 167 down.
    const int id = c.addItemLabel(QStringLiteral("收件人"));
    const TemplateLabel& l = *c.tmpl().find(id)->label();
    EXPECT_EQ(l.formula, QStringLiteral("收件人"));
    EXPECT_GE(l.left, 10);
    EXPECT_LT(l.left, 304);
    EXPECT_GE(l.top, 10);
    EXPECT_LT(l.top, 168);
    c.nudge(5, 5);
    // The label is found by its formula even after being moved, and a formula with no label gives
    // 0.
    EXPECT_EQ(c.removeItemLabel(QStringLiteral("收件人")), id);
    EXPECT_TRUE(c.tmpl().elements().empty());
    EXPECT_EQ(c.removeItemLabel(QStringLiteral("寄件人")), 0);
}

// Loading refuses a template of more than 2 000 rows; the designer does not
// make one, whichever way an element is added, and a smaller edit still goes.
TEST(DesignController, AddingPastTheRowLimitSaysSoAndAddsNothing) {
    Template t;
    // The page row, 1 997 labels and a grid of one column: 2 000 rows.
    for (int i = 0; i < TemplateStore::MaxRows - 3; ++i)
        t.add(labelAt(QRect(i % 500, i / 500 * 20, 10, 10)));
    t.add(gridAt(0, 200, 2, {40}));
    DesignController c;
    c.setTemplate(t);
    ASSERT_EQ(TemplateStore::rowCount(c.tmpl()), TemplateStore::MaxRows);
    const QString tooLarge = TemplateStore::tooLargeText(TemplateStore::MaxRows + 1);
    // Each way of adding one more row must throw the too-large text, leave the template equal to
    // t, and add no undo step.
    const std::function<void()> adds[] = {
        [&] { c.addElement(DesignController::NewKind::Label, QPoint(5, 5)); },
        [&] { c.addItemLabel(QStringLiteral("收件人")); },
        [&] {
            c.handle().Attach(c.tmpl().elements().front().id);
            c.copy();
            c.paste();
        },
        [&] { c.edit("栏目", [](Template& m) { m.firstGrid()->columns.emplace_back(); }); },
    };
    for (const auto& add : adds) {
        try {
            add();
            ADD_FAILURE() << "added past the limit";
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), tooLarge);
        }
        EXPECT_EQ(c.tmpl(), t);
        EXPECT_FALSE(c.undoStack().canUndo());
    }
    // A move keeps the row count and is allowed; after a delete drops it to MaxRows - 1, one new
    // label fits again.
    c.edit("移动", [](Template& m) { m.elements().front().box().left = 300; });
    EXPECT_TRUE(c.undoStack().canUndo());
    c.edit("删除", [](Template& m) { m.remove(m.elements().front().id); });
    EXPECT_EQ(TemplateStore::rowCount(c.tmpl()), TemplateStore::MaxRows - 1);
    c.addElement(DesignController::NewKind::Label, QPoint(5, 5));
    EXPECT_EQ(TemplateStore::rowCount(c.tmpl()), TemplateStore::MaxRows);
}

TEST(DesignController, ArrangeToolsTakeTheFirstSelectedAsReference) {
    const std::vector<QRect> rects = {QRect(100, 100, 40, 20), QRect(10, 200, 20, 10),
                                      QRect(300, 50, 60, 40)};
    using Edge = DesignController::Edge;
    struct Case {
        const char* name;
        std::function<void(DesignController&)> run;
        std::vector<QRect> expected;
    } cases[] = {
        {"left",
         [](DesignController& c) { c.alignTo(Edge::Left); },
         {QRect(100, 100, 40, 20), QRect(100, 200, 20, 10), QRect(100, 50, 60, 40)}},
        {"right",
         [](DesignController& c) { c.alignTo(Edge::Right); },
         {QRect(100, 100, 40, 20), QRect(120, 200, 20, 10), QRect(80, 50, 60, 40)}},
        {"bottom",
         [](DesignController& c) { c.alignTo(Edge::Bottom); },
         {QRect(100, 100, 40, 20), QRect(10, 110, 20, 10), QRect(300, 80, 60, 40)}},
        {"centres across",
         [](DesignController& c) { c.alignTo(Edge::HCenter); },
         {QRect(100, 100, 40, 20), QRect(110, 200, 20, 10), QRect(90, 50, 60, 40)}},
        {"centres down",
         [](DesignController& c) { c.alignTo(Edge::VCenter); },
         {QRect(100, 100, 40, 20), QRect(10, 105, 20, 10), QRect(300, 90, 60, 40)}},
        {"same size",
         [](DesignController& c) { c.sameSize(true, true); },
         {QRect(100, 100, 40, 20), QRect(10, 200, 40, 20), QRect(300, 50, 40, 20)}},
        {"same height",
         [](DesignController& c) { c.sameSize(false, true); },
         {QRect(100, 100, 40, 20), QRect(10, 200, 20, 20), QRect(300, 50, 60, 20)}},
        // From 10 to 360 hold 120 pixels of elements: two gaps of 115.
        {"equal gaps across",
         [](DesignController& c) { c.spaceEvenly(Qt::Horizontal); },
         {QRect(145, 100, 40, 20), QRect(10, 200, 20, 10), QRect(300, 50, 60, 40)}},
        // From 50 to 210 hold 70: two gaps of 45.
        {"equal gaps down",
         [](DesignController& c) { c.spaceEvenly(Qt::Vertical); },
         {QRect(100, 135, 40, 20), QRect(10, 200, 20, 10), QRect(300, 50, 60, 40)}},
    };
    // Each tool runs on a fresh controller with the three rects selected in order, and must leave
    // exactly one undo step.
    for (const Case& k : cases) {
        DesignController c;
        withSelected(c, rects);
        k.run(c);
        std::vector<QRect> got;
        for (const TemplateElement& e : c.tmpl().elements())
            got.push_back(e.box().rect());
        EXPECT_EQ(got, k.expected) << k.name;
        EXPECT_EQ(c.undoStack().count(), 1) << k.name;
    }
}

TEST(DesignController, GridsJoinASelectionButKeepTheirSize) {
    DesignController c;
    Template t;
    const int a = t.add(labelAt(QRect(10, 10, 50, 30)));
    const int g = t.add(gridAt(100, 100, 2, {40, 40}));
    c.setTemplate(t);
    const QSize gridSize = c.tmpl().find(g)->box().rect().size();
    // A grid toggled on alone becomes selGrid with handle() empty, and toggling the label on moves
    // both into selectedElements, grid first.
    c.toggleSelected(g);
    EXPECT_EQ(c.selGrid(), g) << "a grid alone keeps its own frame";
    c.toggleSelected(a);
    EXPECT_EQ(c.selectedElements(), (std::vector<int>{g, a}));
    c.sameSize(true, true);
    c.resizeBy(5, 5);
    // The grid keeps its size, and the label's 50 by 30 becomes 55 by 35 only through resizeBy, so
    // sameSize with the grid first changed no size.
    EXPECT_EQ(c.tmpl().find(g)->box().rect().size(), gridSize);
    EXPECT_EQ(c.tmpl().find(a)->box().rect().size(), QSize(55, 35));
    c.alignTo(DesignController::Edge::Top);
    // The label aligns to the grid's top of 100.
    EXPECT_EQ(c.tmpl().find(a)->box().top, 100);
    c.toggleSelected(a);
    EXPECT_EQ(c.selGrid(), g);
    EXPECT_TRUE(c.handle().empty());
}

TEST(DesignController, MillimetreStepsLandOnWholeMillimetres) {
    const struct {
        int px, dir, expected;
    } cases[] = {
        {0, 1, 4},    // 1 mm
        {38, 1, 42},  // 10 mm to 11 mm
        {42, -1, 38}, // and back
        {40, 1, 42},  // 10.6 mm goes on to 11 mm, not to 11.6 mm
        {40, -1, 38}, // and back to 10 mm
        {4, -1, 0},
    };
    // Each step lands on the next whole millimetre in the given direction instead of adding a
    // fixed number of pixels, so a position between millimetres first snaps to a whole one.
    for (const auto& k : cases)
        EXPECT_EQ(DesignController::mmStep(k.px, k.dir), k.expected) << k.px << " " << k.dir;
}
