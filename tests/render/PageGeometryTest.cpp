#include "RenderFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(PageGeometry, AutomaticMarginsFollowTheUnprintableArea) {
    struct Case {
        const char* name;
        int offsetPx;    // unprintable border on each side at 96 dpi
        double marginMm; // top and left margin of the template
        bool changes;
        std::optional<double> written; // millimetres written to the page record
    };
    const double offsetMm = 20 * 25.4 / 96;
    const QList<Case> cases = {
        {"margin differs: takes the offset", 20, 12.5, true,
         std::round((offsetMm + 0.01) * 1e4) / 1e4},
        {"margin already follows", 20, std::round((offsetMm + 0.01) * 1e4) / 1e4, false,
         std::nullopt},
        {"no border, no margin: zero written", 0, 0, false, 0.0},
        {"no border, margin set", 0, 5.25, true, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmVchFmt form;
        form.FMgnTop = form.FMgnLeft = c.marginMm;
        TPrintDBGridEh printer(form);
        QList<MarginWriteBack> written;
        printer.onMarginsWriteBack = [&](const MarginWriteBack& w) { written << w; };
        printer.LoadPageParams(true);
        PrintTarget target;
        target.pageSize = QSize(794, 1123);
        target.printableSize = QSize(794 - 2 * c.offsetPx, 1123 - 2 * c.offsetPx);
        EXPECT_EQ(printer.SetupPage(target), c.changes);
        if (c.written) {
            ASSERT_EQ(written.size(), 1);
            EXPECT_NEAR(written[0].topMm.value_or(-1), *c.written, 1e-9);
            EXPECT_NEAR(written[0].leftMm.value_or(-1), *c.written, 1e-9);
        } else {
            EXPECT_TRUE(written.isEmpty());
        }
        // Once followed, the next computation agrees and changes nothing.
        if (c.changes) {
            written.clear();
            EXPECT_FALSE(printer.SetupPage(target));
            for (const MarginWriteBack& w : written)
                EXPECT_EQ(w.topMm.value_or(0), 0.0);
        }
        // A template position 0 lands on the paper's corner, whatever the
        // border and the margin: the designer shows the template there.
        EXPECT_EQ(printer.pageRect().top(), -c.offsetPx);
        EXPECT_EQ(printer.pageRect().left(), -c.offsetPx);
    }
}

TEST(PageGeometry, MarginsAreMeasuredFromThePaperEdge) {
    for (int dpi : {96, 300, 600}) {
        SCOPED_TRACE(dpi);
        TfrmVchFmt form;
        form.FMgnLeft = 10;
        form.FMgnTop = 5.25;
        form.FMgnRight = 8;
        form.FMgnBottom = 6;
        form.FPagePerLeaf = 2;
        TPrintDBGridEh printer(form);
        printer.LoadPageParams(false);
        const int border = dpi / 6; // an unprintable border of 1/6 inch each side
        const QSize page(int(210 / 25.4 * dpi), int(297 / 25.4 * dpi));
        PrintTarget target;
        target.dpiX = target.dpiY = dpi;
        target.pageSize = page;
        target.printableSize = page - QSize(2 * border, 2 * border);
        EXPECT_FALSE(printer.SetupPage(target));
        const double px = 25.4 / dpi; // millimetres per device pixel
        const QRect r = printer.pageRect();
        EXPECT_NEAR((r.left() + border) * px, 10, px);
        EXPECT_NEAR((r.top() + border) * px, 5.25, px);
        EXPECT_NEAR((page.width() - (r.right() + border)) * px, 8, px);
        EXPECT_NEAR((page.height() - (r.bottom() + border)) * px, 6, px);
        EXPECT_EQ(printer.lineWidth(), std::max(1, int(std::lround(dpi / 100.0))));
        // Two copies per sheet: the second slot starts half way down the usable height.
        EXPECT_EQ(printer.slotTop(), r.top());
        EXPECT_NEAR(printer.slotBottom(), r.top() + r.height() / 2.0, 1);
    }
}

// A printer's calibration moves the whole template, every copy slot with
// it, by its millimetres at every resolution; it is no border, so automatic
// margins write nothing back because of it.
TEST(PageGeometry, CalibrationMovesEveryCopyByItsMillimetres) {
    const struct {
        QPointF shiftMm;
        bool autoMargin;
    } cases[] = {{{2.0, 1.0}, true}, {{-1.5, 0.3}, false}, {{0, -2.4}, true}};
    for (const auto& c : cases)
        for (int dpi : {96, 300, 600}) {
            SCOPED_TRACE(testing::Message() << c.shiftMm.x() << "," << c.shiftMm.y() << " mm at "
                                            << dpi << " dpi, auto " << c.autoMargin);
            const QSize page(int(100 / 25.4 * dpi), int(150 / 25.4 * dpi));
            const auto geometry = [&](QPointF shift, QList<MarginWriteBack>& written) {
                TfrmVchFmt form;
                form.FMgnLeft = 4;
                form.FMgnTop = 3;
                form.FPagePerLeaf = 2;
                TPrintDBGridEh printer(form);
                printer.onMarginsWriteBack = [&](const MarginWriteBack& w) { written << w; };
                printer.LoadPageParams(c.autoMargin);
                PrintTarget target;
                target.dpiX = target.dpiY = dpi;
                target.pageSize = page;
                target.printableSize = page;
                target.shiftMm = shift;
                printer.SetupPage(target);
                return std::tuple(printer.pageRect(), printer.slotTop(), printer.slotBottom());
            };
            QList<MarginWriteBack> plainWrites, shiftedWrites;
            const auto [plain, plainTop, plainBottom] = geometry({}, plainWrites);
            const auto [moved, movedTop, movedBottom] = geometry(c.shiftMm, shiftedWrites);
            const double px = 25.4 / dpi;
            EXPECT_NEAR((moved.left() - plain.left()) * px, c.shiftMm.x(), px / 2 + 1e-9);
            EXPECT_NEAR((moved.top() - plain.top()) * px, c.shiftMm.y(), px / 2 + 1e-9);
            EXPECT_EQ(moved.size(), plain.size());
            EXPECT_EQ(movedTop - plainTop, moved.top() - plain.top());
            EXPECT_EQ(movedBottom - plainBottom, moved.top() - plain.top());
            EXPECT_EQ(shiftedWrites.size(), plainWrites.size());
        }
}

} // namespace
