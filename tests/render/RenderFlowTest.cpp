/*
 * Exercises the print flow end to end. Each test builds a table through RenderDb, assembles a
 * Template in code from labels and grids, renders it with RenderToRecorder, and checks what the
 * recording device captured per sheet: texts with positions, and line strokes. The cases cover how
 * records and group fields map to copies and sheets, how rows share out among column sets and
 * spill into further copies, page and group numbers and sums, rows read a page at a time, labels
 * that follow the grid, data-only printing, title lines of the column kinds, empty data, and a
 * missing group field.
 */
#include "RenderFixture.h"

#include "core/AppError.h"
#include "printing/render/PrintFonts.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

const QString kWaybillColumns = QStringLiteral("ID INTEGER, 收件人 TEXT, 运费 DOUBLE");

// Row i (from 1) holds ID i, the text 收件人i and 10*i. For example, waybills(2) gives {1, 收件人1,
// 10.0} and {2, 收件人2, 20.0}.
QList<QVariantList> waybills(int n) {
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows << QVariantList{i, QStringLiteral("收件人%1").arg(i), 10.0 * i};
    return rows;
}

// Page and copy numbers and the receiver of the copy, one label each.
Template numberedTemplate() {
    Template t;
    // The first label concatenates 页号 and 页数 into one text. The second prints the 收件人 field of the
    // record the copy is on.
    t.add(MakeLabel(20, 20, 300, 20, QStringLiteral("'第'+页号+'/'+页数")));
    t.add(MakeLabel(20, 60, 300, 20, QStringLiteral("收件人")));
    return t;
}

TEST(RenderFlow, CopiesFollowRecordsAndGroups) {
    struct Case {
        const char* name;
        QString groupField;
        int records;
        int copiesPerSheet;
        QList<QStringList> pages; // texts of every sheet, top to bottom
    };
    // In the second case, 3 records at 2 copies per sheet make 2 sheets, and the first number
    // still climbs 1, 2, 3 across copies. In the third case, without a group every record falls
    // into one copy, and the label shows the last record.
    const QList<Case> cases = {
        {"each waybill its own copy",
         QStringLiteral("ID"),
         5,
         1,
         {{"第1/1", "收件人1"},
          {"第2/1", "收件人2"},
          {"第3/1", "收件人3"},
          {"第4/1", "收件人4"},
          {"第5/1", "收件人5"}}},
        {"two copies per sheet count copies, not sheets",
         QStringLiteral("ID"),
         3,
         2,
         {{"第1/1", "收件人1", "第2/1", "收件人2"}, {"第3/1", "收件人3"}}},
        {"no grid and no group: one copy with the last record",
         QString(),
         4,
         1,
         {{"第1/1", "收件人4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh RenderDb, because every case creates a table named wb.
        RenderDb db;
        auto data = db.table(QStringLiteral("wb"), kWaybillColumns, waybills(c.records));
        JobOptions options;
        options.groupField = c.groupField;
        options.copiesPerSheet = c.copiesPerSheet;
        const RenderedJob job = RenderToRecorder(numberedTemplate(), data.get(), options);
        // ASSERT rather than EXPECT, so the loop below never asks for a sheet the device does not
        // have.
        ASSERT_EQ(job.device->pageCount(), c.pages.size());
        for (int p = 0; p < c.pages.size(); ++p)
            EXPECT_EQ(job.device->pageTexts(p), c.pages[p]) << "sheet " << p;
    }
}

TEST(RenderFlow, SecondCopyOfASheetPrintsInItsLowerHalf) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), kWaybillColumns, waybills(2));
    JobOptions options;
    options.groupField = QStringLiteral("ID");
    options.copiesPerSheet = 2;
    const RenderedJob job = RenderToRecorder(numberedTemplate(), data.get(), options);
    // On the default 1123 px page, half is 561.5. Copy 1's 收件人 label at y 60 must stay above it.
    // Copy 2's must fall between 561.5 and 661.5, at the top of the lower half.
    const double half = options.page.height() / 2.0;
    int seen = 0;
    for (const RecordingDevice::Text& t : job.device->lines()) {
        if (t.text == QStringLiteral("收件人1")) {
            EXPECT_LT(t.pos.y(), half);
            ++seen;
        }
        if (t.text == QStringLiteral("收件人2")) {
            EXPECT_GT(t.pos.y(), half);
            EXPECT_LT(t.pos.y(), half + 100);
            ++seen;
        }
    }
    // Two matching labels in total, and all on one sheet.
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(job.sheets, 1);
}

// The grid sits at (50,100) with 20 px titles and 25 px body rows. A bodyRows of 0 lets the row
// count come from the data, as the next test shows. `sets` is the number of column sets placed
// side by side.
TemplateGrid itemGrid(int bodyRows, int sets) {
    TemplateGrid g;
    g.left = 50;
    g.top = 100;
    g.titleRowHeight = 20;
    g.bodyRowHeight = 25;
    g.bodyRowCount = bodyRows;
    g.columnsCount = sets;
    g.printGridLine = true;
    g.columns = {MakeColumn(QStringLiteral("名称"), QStringLiteral("收件人"), 200),
                 MakeColumn(QStringLiteral("运费"), QStringLiteral("运费"), 100)};
    // The grid's size is derived from the rows and columns set above. Tests that replace the
    // columns afterwards call this again.
    g.recomputeSize();
    return g;
}

TEST(RenderFlow, AutomaticRowsShareRecordsAmongColumnSets) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), kWaybillColumns, waybills(10));
    Template t;
    t.add(itemGrid(0, 2));
    const RenderedJob job = RenderToRecorder(t, data.get());
    ASSERT_EQ(job.copies, 1);
    EXPECT_EQ(job.pageCount, 1);
    // Rows fill across the sets: record i sits in set (i-1) % 2, row (i-1) / 2,
    // with round(10 / 2 + 0.4) = 5 rows.
    QMap<QString, QPointF> at;
    // A later text with the same content would overwrite an earlier one here. Each 收件人i prints
    // once in this test.
    for (const RecordingDevice::Text& t : job.device->texts())
        at[t.text] = t.pos;
    for (int i = 1; i <= 10; ++i) {
        const QString name = QStringLiteral("收件人%1").arg(i);
        ASSERT_TRUE(at.contains(name)) << name.toStdString();
        const int set = (i - 1) % 2;
        const int row = (i - 1) / 2;
        // The expected centre of row r is 100 + 20 + 25*r + 12.5. For example, record 7 is set 0,
        // row 3, centred at 207.5; the check allows ±12.5.
        EXPECT_NEAR(at[name].y(), 100 + 20 + 25 * row + 12.5, 12.5) << i;
        // Sets start 150 px apart, and the text must fall within the first 100 px of its set.
        const double setLeft = 50 + set * 150;
        EXPECT_GT(at[name].x(), setLeft);
        EXPECT_LT(at[name].x(), setLeft + 100);
    }
    // Body row lines: one at the top of each of the 5 rows.
    int rowLines = 0;
    for (const RecordingDevice::Line& l : job.device->strokes()) {
        const double y = l.line.y1();
        // Only horizontal strokes strictly between 110 and 240 count. This skips the grid top at
        // 100 and the bottom at 245, leaving the row tops at 120, 145, 170, 195 and 220.
        if (l.line.y1() == l.line.y2() && y > 100 + 10 && y < 100 + 20 + 5 * 25 - 5)
            ++rowLines;
    }
    EXPECT_EQ(rowLines, 5);
}

TEST(RenderFlow, RowsThatWouldLeaveTheSlotContinueOnTheNextCopy) {
    RenderDb db;
    const int records = 23;
    auto data = db.table(QStringLiteral("wb"), kWaybillColumns, waybills(records));
    Template t;
    t.add(itemGrid(0, 1));
    JobOptions options;
    options.page = QSize(500, 400);
    // Without a group field all 23 records form one run, split only where the slot runs out. That
    // gives 11, 11 and 1 rows over 3 copies.
    options.groupField = QString();
    const RenderedJob job = RenderToRecorder(t, data.get(), options);
    // 400 px hold (400 - 120) / 25 = 11 whole rows below the titles.
    EXPECT_EQ(job.copies, 3);
    // Counting each 收件人 text shows no row was lost or repeated where one copy hands over to the
    // next. The y check keeps every row on the page.
    QMap<QString, int> printed;
    for (const RecordingDevice::Text& text : job.device->texts()) {
        if (text.text.startsWith(QStringLiteral("收件人"))) {
            ++printed[text.text];
            EXPECT_LT(text.pos.y(), options.page.height());
        }
    }
    EXPECT_EQ(printed.size(), records);
    for (auto it = printed.begin(); it != printed.end(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

TEST(RenderFlow, PageSumsRestartPerCopyAndTotalsPerGroup) {
    RenderDb db;
    auto data =
        db.table(QStringLiteral("items"), QStringLiteral("ListID INTEGER, 名称 TEXT, 运费 DOUBLE"),
                 {{1, "a", 1.0}, {1, "b", 2.0}, {1, "c", 4.0}, {2, "d", 10.0}, {2, "e", 20.0}});
    Template t;
    TemplateGrid g = itemGrid(2, 1);
    g.columns = {MakeColumn(QStringLiteral("名称"), QStringLiteral("名称"), 100)};
    g.recomputeSize();
    t.add(g);
    t.add(MakeLabel(400, 20, 300, 20, QStringLiteral("SumByPage(运费)"), QStringLiteral("页计")));
    t.add(MakeLabel(400, 50, 300, 20, QStringLiteral("SumByTotal(运费)"), QStringLiteral("累计")));
    t.add(MakeLabel(400, 80, 300, 20, QStringLiteral("分类页号+'/'+分类页数"),
                    QStringLiteral("分类")));
    t.add(MakeLabel(400, 110, 300, 20, QStringLiteral("CountByPage()"), QStringLiteral("笔数")));
    JobOptions options;
    options.groupField = QStringLiteral("ListID");
    const RenderedJob job = RenderToRecorder(t, data.get(), options);
    // With 2 rows per copy, group 1 (a, b, c) takes 2 copies and group 2 (d, e) takes 1. 页计 sums
    // each copy: 1+2=3, then 4, then 10+20=30. 累计 runs within the group: 3, then 7, then restarts
    // at 30. 分类 counts copies within the group, and 笔数 counts rows on the copy.
    EXPECT_EQ(job.pageCount, 3);
    const QList<QStringList> expected = {
        {"页计3", "累计3", "分类1/2", "笔数2", "a", "b"},
        {"页计4", "累计7", "分类2/2", "笔数1", "c"},
        {"页计30", "累计30", "分类1/1", "笔数2", "d", "e"},
    };
    ASSERT_EQ(job.device->pageCount(), expected.size());
    for (int p = 0; p < expected.size(); ++p) {
        QStringList texts = job.device->pageTexts(p);
        // The column caption prints on every copy. It is dropped so that only the labels and row
        // values are compared.
        texts.removeAll(QStringLiteral("名称"));
        EXPECT_EQ(texts, expected[p]) << "copy " << p;
    }
}

// Batch printing reads its rows a page at a time; page numbers, group
// counts and sums must come out as when every row is in memory, also where
// a group or a copy spans pages of rows.
TEST(RenderFlow, RowsReadInPagesPrintLikeRowsInMemory) {
    RenderDb db;
    QList<QVariantList> rows;
    for (int i = 0; i < 9; ++i)
        rows << QVariantList{i < 4 ? 1 : (i < 5 ? 2 : 3), QStringLiteral("货%1").arg(i), 1.0 + i};
    Template t;
    TemplateGrid g = itemGrid(2, 1);
    g.columns = {MakeColumn(QStringLiteral("名称"), QStringLiteral("名称"), 100)};
    g.recomputeSize();
    t.add(g);
    t.add(MakeLabel(400, 20, 300, 20, QStringLiteral("页号+'/'+页数+' '+分类页号+'/'+分类页数")));
    t.add(MakeLabel(400, 50, 300, 20, QStringLiteral("SumByPage(运费)+'/'+SumByTotal(运费)")));
    t.add(MakeLabel(400, 80, 300, 20, QStringLiteral("名称")));
    JobOptions options;
    options.groupField = QStringLiteral("ListID");
    // Each call creates its own table (items0, items1, …) on the shared connection. The read-only
    // and page-size settings are applied while the data set is closed, then it is reopened.
    // pageRows 0 is the in-memory baseline.
    const auto render = [&](int pageRows) {
        auto data = db.table(QStringLiteral("items%1").arg(pageRows),
                             QStringLiteral("ListID INTEGER, 名称 TEXT, 运费 DOUBLE"), rows);
        data->close();
        data->setReadOnly(true);
        data->setPageRows(pageRows);
        data->open();
        return RenderToRecorder(t, data.get(), options);
    };
    const RenderedJob whole = render(0);
    ASSERT_EQ(whole.pageCount, 5);
    // With 2 and 3 rows per read, a page boundary falls inside group 1 or group 3. So sums and
    // group page numbers must carry across reads.
    for (int pageRows : {1, 2, 3}) {
        SCOPED_TRACE(pageRows);
        const RenderedJob paged = render(pageRows);
        EXPECT_EQ(paged.pageCount, whole.pageCount);
        ASSERT_EQ(paged.device->pageCount(), whole.device->pageCount());
        for (int p = 0; p < whole.device->pageCount(); ++p)
            EXPECT_EQ(paged.device->pageTexts(p), whole.device->pageTexts(p)) << "copy " << p;
    }
}

TEST(RenderFlow, FollowingLabelMovesBelowTheLastPrintedRow) {
    for (int records : {1, 3}) {
        SCOPED_TRACE(records);
        RenderDb db;
        auto data = db.table(QStringLiteral("wb"), kWaybillColumns, waybills(records));
        Template t;
        t.add(itemGrid(0, 1));
        TemplateLabel follow = MakeLabel(50, 600, 300, 30, QStringLiteral("'合计'"));
        follow.followGrid = true;
        follow.drawTop = true;
        t.add(follow);
        const RenderedJob job = RenderToRecorder(t, data.get());
        // The rows end at 100 + 20 + 25*n: 145 for 1 record and 195 for 3. The label declared at y
        // 600 is expected to move up to that point.
        const double rowsBottom = 100 + 20 + 25 * records;
        bool found = false;
        for (const RecordingDevice::Line& l : job.device->strokes()) {
            // The label's top edge is a horizontal stroke from x 50 to 349 (one short of 50+300).
            // It must lie exactly at rowsBottom in at least one such stroke.
            if (l.line.y1() == l.line.y2() && l.line.x1() == 50 && l.line.x2() == 50 + 300 - 1)
                found = found || l.line.y1() == rowsBottom;
        }
        EXPECT_TRUE(found);
        for (const RecordingDevice::Text& text : job.device->lines()) {
            if (text.text == QStringLiteral("合计")) {
                EXPECT_GT(text.pos.y(), rowsBottom);
                // The label's text must sit inside the 30 px label height below its new top.
                EXPECT_LT(text.pos.y(), rowsBottom + 30);
            }
        }
    }
}

TEST(RenderFlow, DataOnlyPrintsTheValueWhereItStandsAfterThePrefix) {
    Template t;
    TemplateLabel label = MakeLabel(40, 40, 400, 30, QStringLiteral("'Value'"),
                                    QStringLiteral("Prefix: "), QStringLiteral(" kg"));
    label.font.name = QStringLiteral("DejaVu Sans");
    t.add(label);
    JobOptions options;
    options.itemValues = QStringLiteral("|x@1");
    // With no data set, the label resolves from its own formula alone.
    const RenderedJob full = RenderToRecorder(t, nullptr, options);
    options.prePrinted = true;
    const RenderedJob dataOnly = RenderToRecorder(t, nullptr, options);
    ASSERT_EQ(full.device->lines().size(), 1);
    ASSERT_EQ(dataOnly.device->lines().size(), 1);
    EXPECT_EQ(full.device->lines()[0].text, QStringLiteral("Prefix: Value kg"));
    EXPECT_EQ(dataOnly.device->lines()[0].text, QStringLiteral("Value"));
    // The value starts where the full line has it: after the prefix.
    const QFont font = PrintFont(label.font.name, label.font.height, 0, 1.0);
    const double prefix = QFontMetricsF(font, full.device.get()).horizontalAdvance("Prefix: ");
    // The data-only value starts at the full line's x plus the advance of 'Prefix: '. That advance
    // is measured with the same font on the same device, within 1.5 px.
    EXPECT_NEAR(dataOnly.device->lines()[0].pos.x(), full.device->lines()[0].pos.x() + prefix, 1.5);
}

TEST(RenderFlow, TitlesOfAllColumnKindsAndTheirLines) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), kWaybillColumns, waybills(4));
    Template t;
    TemplateGrid g;
    g.left = 50;
    g.top = 100;
    g.titleRowHeight = 20;
    g.bodyRowHeight = 25;
    g.bodyRowCount = 2;
    g.columnsCount = 2;
    g.printGridLine = true;
    g.columns = {MakeColumn(QStringLiteral("序号"), QStringLiteral("ID"), 40),
                 MakeColumn(QStringLiteral("数量"), QString(), 50, ColumnKind::GroupStart,
                            QStringLiteral("货物")),
                 MakeColumn(QStringLiteral("重量"), QString(), 50, ColumnKind::GroupMember),
                 MakeColumn(QStringLiteral("备注"), QString(), 60, ColumnKind::DoubleTitle,
                            QStringLiteral("其他"))};
    g.recomputeSize();
    t.add(g);
    const RenderedJob job = RenderToRecorder(t, data.get());
    // The two title rows split at 120. 189 is the last pixel row: 100 + 40 (two 20 px title rows)
    // + 2*25 body rows − 1.
    const double top = 100, mid = 120, bottom = 100 + 40 + 2 * 25 - 1;

    // Upper-row titles sit above the lower-row ones; single titles between.
    QMap<QString, QList<double>> baselines;
    for (const RecordingDevice::Text& text : job.device->texts())
        baselines[text.text] << text.pos.y();
    for (const char* title : {"货物", "其他", "序号", "数量", "重量", "备注"})
        EXPECT_EQ(baselines[QString::fromUtf8(title)].size(), 2) << title; // once per set
    // 货物 is a GroupStart caption and gives the upper title row. 数量 gives the lower row. 序号, a
    // single title, must sit between the two.
    const double upper = baselines["货物"].value(0), lower = baselines["数量"].value(0);
    EXPECT_LT(upper, mid);
    EXPECT_GT(lower, mid);
    EXPECT_EQ(baselines["其他"].value(0), upper);
    EXPECT_GT(baselines["序号"].value(0), upper);
    EXPECT_LT(baselines["序号"].value(0), lower);

    // Each set is 100 px wide: columns 20, 25, 25, 30 of it.
    struct VLine {
        double x, fromY;
    };
    QList<VLine> expected;
    for (int s = 0; s < 2; ++s) {
        const double left = 50 + 100 * s;
        // Per set, there are full-height lines after 序号 (+20) and after 重量 (+70). The line between
        // 数量 and 重量 (+45) starts only at 120, under their shared caption. The right edge (+100) is
        // added for set 0 only; set 1's right edge is the grid edge at 250, added below. That
        // makes 9 lines in all.
        expected << VLine{left + 20, top} << VLine{left + 45, mid} << VLine{left + 70, top};
        if (s == 0)
            expected << VLine{left + 100, top};
    }
    expected << VLine{50, top} << VLine{250, top};
    QList<VLine> drawn;
    QList<QLineF> groupLines;
    for (const RecordingDevice::Line& l : job.device->strokes()) {
        // Vertical strokes are kept with their upper end. Horizontal strokes at y 120 are the
        // lines under group captions.
        if (l.line.x1() == l.line.x2())
            drawn << VLine{l.line.x1(), std::min(l.line.y1(), l.line.y2())};
        else if (l.line.y1() == mid)
            groupLines << l.line;
    }
    ASSERT_EQ(drawn.size(), expected.size());
    for (const VLine& e : expected) {
        const auto it =
            std::find_if(drawn.begin(), drawn.end(), [&](const VLine& d) { return d.x == e.x; });
        ASSERT_NE(it, drawn.end()) << "no line at x " << e.x;
        EXPECT_EQ(it->fromY, e.fromY) << "line at x " << e.x;
    }
    for (const VLine& d : drawn)
        EXPECT_EQ(std::max(d.fromY, bottom), bottom);
    ASSERT_EQ(groupLines.size(), 2);
    // The group line spans 数量 and 重量 in each set: 70 to 120, and 170 to 220. The 其他 caption of the
    // DoubleTitle column adds no line at 120.
    EXPECT_EQ(groupLines[0], QLineF(70, mid, 120, mid));
    EXPECT_EQ(groupLines[1], QLineF(170, mid, 220, mid));
}

TEST(RenderFlow, EmptyDataPrintsOneCopyFromItemValues) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), kWaybillColumns, {});
    Template t;
    t.add(itemGrid(0, 1));
    t.add(MakeLabel(400, 20, 300, 20, QStringLiteral("寄件人")));
    JobOptions options;
    // The item-value string is bar separated, and each entry is name@value. 寄件人 resolves to 李四.
    options.itemValues = QStringLiteral("|寄件人@李四");
    const RenderedJob job = RenderToRecorder(t, data.get(), options);
    EXPECT_EQ(job.copies, 1);
    // The grid prints no titles or rows when the table is empty. Only the label value is left.
    EXPECT_EQ(job.device->pageTexts(0), QStringList{QStringLiteral("李四")});
    EXPECT_TRUE(job.device->strokes().isEmpty()); // no frame without data
}

TEST(RenderFlow, MissingGroupFieldIsAnError) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), kWaybillColumns, waybills(2));
    JobOptions options;
    options.groupField = QStringLiteral("NoSuchField");
    // The group field is checked against the data set, and an unknown name throws AppError out of
    // the render.
    EXPECT_THROW(RenderToRecorder(numberedTemplate(), data.get(), options), AppError);
}

} // namespace

namespace {

// Two GroupMember columns with no GroupStart. The first column's auxCap still opens a group: its
// caption prints topmost, a line at 120 spans both columns (50 to 150), and the inner line at x 90
// (50+40) starts at 120 instead of at the grid top.
TEST(RenderFlow, MemberColumnsWithoutAStartOpenTheirOwnGroup) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), kWaybillColumns, waybills(1));
    Template t;
    TemplateGrid g;
    g.left = 50;
    g.top = 100;
    g.titleRowHeight = 20;
    g.bodyRowCount = 1;
    g.printGridLine = true;
    g.columns = {
        MakeColumn(QStringLiteral("甲"), QString(), 40, ColumnKind::GroupMember, QStringLiteral("组")),
        MakeColumn(QStringLiteral("乙"), QString(), 60, ColumnKind::GroupMember)};
    g.recomputeSize();
    t.add(g);
    const RenderedJob job = RenderToRecorder(t, data.get());
    QList<QLineF> atMid;
    QList<QLineF> inner;
    for (const RecordingDevice::Line& l : job.device->strokes()) {
        if (l.line.y1() == 120 && l.line.y2() == 120)
            atMid << l.line;
        if (l.line.x1() == 90 && l.line.x2() == 90)
            inner << l.line;
    }
    EXPECT_EQ(atMid, QList<QLineF>{QLineF(50, 120, 150, 120)});
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(std::min(inner[0].y1(), inner[0].y2()), 120);
    EXPECT_EQ(job.device->pageTexts(0).value(0), QStringLiteral("组"));
}

} // namespace
