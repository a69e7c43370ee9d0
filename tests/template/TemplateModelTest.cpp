/*
 * Pins down the in-memory template model. It covers how a grid derives its size from its columns
 * and rows, and how a header point finds a column border. It also covers how text flags, enum
 * numbers, paper sizes and stored colours are read, and how a Template hands out element ids and
 * finds grids by name. The grid helper calls recomputeSize last, because width and height stay
 * stale until it runs.
 */
#include "printing/template/Template.h"

#include <gtest/gtest.h>

namespace {

TemplateGridColumn column(int width, ColumnKind kind = ColumnKind::SingleTitle) {
    TemplateGridColumn c;
    c.width = width;
    c.clmFlag = kind;
    return c;
}

// Title rows are 16 and body rows 20 pixels high, so each expected height reads as header rows
// times 16 plus body rows times 20.
TemplateGrid grid(std::vector<TemplateGridColumn> columns, int rows = 5) {
    TemplateGrid g;
    g.columns = std::move(columns);
    g.bodyRowCount = rows;
    g.titleRowHeight = 16;
    g.bodyRowHeight = 20;
    g.recomputeSize();
    return g;
}

using K = ColumnKind;

TEST(TemplateGridRules, WidthAndHeightFollowColumnsAndRows) {
    struct Case {
        const char* what;
        std::vector<TemplateGridColumn> columns;
        int rows;
        int width;
        int height;
    };
    // Expected width is the column sum plus one: 40+30+30 gives 101. With no columns, or only
    // zero-width ones, the width falls back to 120. A group or double-title column adds a second
    // title row, and 0 body rows leaves only the header.
    const Case cases[] = {
        {"no column", {}, 5, 120, 16 + 5 * 20},
        {"one single-title column", {column(80)}, 5, 81, 16 + 5 * 20},
        {"zero widths", {column(0), column(0)}, 5, 120, 16 + 5 * 20},
        {"group of three",
         {column(40, K::GroupStart), column(30, K::GroupMember), column(30, K::GroupMember)},
         5,
         101,
         2 * 16 + 5 * 20},
        {"double title among singles",
         {column(50), column(50, K::DoubleTitle)},
         3,
         101,
         2 * 16 + 3 * 20},
        {"two header rows, automatic rows", {column(50, K::GroupMember)}, 0, 51, 2 * 16},
    };
    for (const auto& c : cases) {
        const TemplateGrid g = grid(c.columns, c.rows);
        EXPECT_EQ(g.width, c.width) << c.what;
        EXPECT_EQ(g.height, c.height) << c.what;
    }
}

TEST(TemplateGridRules, ColumnBorderIsFoundWithinThreePixelsInTheHeader) {
    // Borders at 40 and 70 (the empty column between has no border of its own).
    const TemplateGrid one = grid({column(40), column(0), column(30)});
    const TemplateGrid two =
        grid({column(40, K::GroupStart), column(0), column(30, K::GroupMember)});
    // A point at y equal to the header height is already outside, so (40,18) and (70,35) find no
    // border.
    ASSERT_EQ(one.headerHeight(), 16 + 2);
    ASSERT_EQ(two.headerHeight(), 2 * 16 + 3);
    struct Case {
        const TemplateGrid* g;
        int x, y, expected;
    };
    // A hit lies within three pixels of a border: 37 and 43 find column 0, while 36 and 44 find
    // nothing. The border at 40 ends both column 0 and the zero-width column 1, and column 0 is
    // the one returned.
    const Case cases[] = {
        {&one, 40, 5, 0},   {&one, 37, 5, 0}, {&one, 43, 5, 0},  {&one, 36, 5, -1},
        {&one, 44, 5, -1},  {&one, 67, 0, 2}, {&one, 73, 17, 2}, {&one, 74, 5, -1},
        {&one, 40, 18, -1}, {&one, 5, 5, -1}, {&two, 70, 34, 2}, {&two, 70, 35, -1},
        {&two, 40, 20, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.g->columnBorderAt(c.x, c.y), c.expected) << "x=" << c.x << " y=" << c.y;
}

TEST(TemplateValues, FlagsClampsAndPaperFallBack) {
    // Only a leading T or Y in either case reads as true here; " T" and "1" are false, so the text
    // is neither trimmed nor read as a number.
    for (const char* on : {"T", "t", "Y", "yes", "True"})
        EXPECT_TRUE(TemplateFlagValue(on)) << on;
    for (const char* off : {"F", "", "N", " T", "1"})
        EXPECT_FALSE(TemplateFlagValue(off)) << off;

    EXPECT_EQ(ClampAlign(-1), TemplateAlign::Left);
    EXPECT_EQ(ClampAlign(7), TemplateAlign::Center);
    EXPECT_EQ(ClampLayout(3), TemplateLayout::Bottom);
    EXPECT_EQ(ClampColumnKind(9), ColumnKind::GroupMember);
    EXPECT_EQ(ClampColumnKind(-4), ColumnKind::SingleTitle);

    struct Paper {
        QString width, length;
        QSize expected;
    };
    // A width or length under 101, or text that is not a number, makes the whole size fall back to
    // 2100x2970, even a good width beside a bad length. 101x101 is kept.
    const Paper papers[] = {
        {"2300", "1270", {2300, 1270}}, {"50", "1270", {2100, 2970}}, {"2300", "100", {2100, 2970}},
        {"abc", "1270", {2100, 2970}},  {"101", "101", {101, 101}},
    };
    for (const auto& p : papers) {
        TemplatePageSettings s;
        s.paperWidth = p.width;
        s.paperLength = p.length;
        EXPECT_EQ(s.paperSize01mm(), p.expected)
            << p.width.toStdString() << "x" << p.length.toStdString();
    }
}

TEST(TemplateValues, FontColourReadsBgrAndSystemColours) {
    TemplateFont f;
    f.color = 0x00FF8000; // blue 255, green 128, red 0
    EXPECT_EQ(f.qcolor(), QColor(0, 0x80, 0xFF));
    // With the top bit set, the value is read as a system colour rather than as colour bytes.
    f.color = qint32(0x80000008u); // window text
    EXPECT_EQ(f.qcolor(), QColor(Qt::black));
}

// After the label is removed, a second remove of its id fails and the picture gets a fresh id.
// Meanwhile indexOf reports current positions, so the grid moves to 0. findGrid ignores case and
// spaces.
TEST(TemplateElements, IdsStayStableAndGridsAreFoundByName) {
    Template t;
    TemplateGrid g;
    g.name = "ggd Main";
    const int label = t.add(TemplateLabel{});
    const int gridId = t.add(g);
    const int barcode = t.add(TemplateBarcode{});
    EXPECT_TRUE(t.remove(label));
    EXPECT_FALSE(t.remove(label));
    const int picture = t.add(TemplatePicture{});

    EXPECT_NE(picture, label);
    EXPECT_EQ(t.indexOf(gridId), 0);
    EXPECT_EQ(t.indexOf(barcode), 1);
    EXPECT_EQ(t.find(picture)->kind(), ElementKind::Picture);
    EXPECT_EQ(t.findGrid("GGDMAIN"), t.find(gridId)->grid());
    EXPECT_EQ(t.findGrid(" ggdmain "), t.firstGrid());
    EXPECT_EQ(t.findGrid("other"), nullptr);

    // box() edits the element in place, so the barcode view reports the rect set through it.
    t.find(barcode)->box().setRect(QRect(3, 4, 50, 60));
    EXPECT_EQ(t.find(barcode)->barcode()->rect(), QRect(3, 4, 50, 60));
}

} // namespace
