#include "designer/DesignController.h"
#include "designer/DesignSurface.h"
#include "designer/snap/SnapTools.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QRect kNeighbour(100, 100, 60, 20);
const QRect kDragged(300, 250, 40, 20); // narrower, so edges and centres differ
// The form picture's box: 2-pixel lines at x 400 and 700, y 400 and 550.
const QRect kFormBox(400, 400, 300, 150);

QImage formPicture() {
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(kFormBox);
    return img;
}

// A canvas on screen holding a neighbour and the element the tests drag.
struct Canvas {
    DesignController ctl;
    DesignSurface surface{ctl};
    int dragged = 0;

    Canvas() {
        Template t;
        TemplateLabel l;
        l.setRect(kNeighbour);
        t.add(l);
        l.setRect(kDragged);
        dragged = t.add(l);
        ctl.setTemplate(std::move(t));
        ctl.setPaperSize(QSize(800, 600));
        surface.SizeSurface();
        surface.setBackground(formPicture());
        surface.show();
    }

    // Presses inside the element, moves the pointer by `by` and lets go, as
    // a hand does: Alt may be held throughout.
    QRect drag(QPoint by, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPoint from = ctl.tmpl().find(dragged)->box().rect().topLeft() + QPoint(30, 10);
        QTest::mousePress(&surface, Qt::LeftButton, mods, from);
        for (const QPoint at : {from + by / 2, from + by}) {
            QMouseEvent move(QEvent::MouseMove, at, surface.mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, mods);
            QApplication::sendEvent(&surface, &move);
        }
        QTest::mouseRelease(&surface, Qt::LeftButton, mods, from + by);
        return ctl.tmpl().find(dragged)->box().rect();
    }
};

} // namespace

// A drag that ends a few pixels from a target lands on it; with Alt held
// the element goes exactly where the pointer put it.
TEST(SnapDrag, LandsOnNeighboursFormLinesAndGrid) {
    const struct {
        const char* name;
        QPoint by;
        bool grid;
        QPoint snapped; // top-left after the drag
    } cases[] = {
        {"left edge onto the neighbour's", {-197, 0}, false, {100, 250}},
        {"centre onto the neighbour's centre", {-187, 0}, false, {110, 250}},
        {"right edge onto the neighbour's", {-177, 0}, false, {120, 250}},
        // Lines at 400 and 700; 0.8 mm (3 pixels) inside them.
        {"top inside the form's box", {150, 152}, false, {450, 403}},
        {"left inside the form's box", {102, 180}, false, {403, 430}},
        {"right inside the form's box", {358, 180}, false, {657, 430}},
        // 5 mm is 18.9 pixels: left 40 goes to 37.8, top 250 to 245.7.
        {"onto the 5 mm grid", {-260, 0}, true, {38, 246}},
        {"no grid while it is hidden", {-260, 0}, false, {40, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Canvas canvas;
            canvas.surface.snapping().snapper.gridShown = c.grid;
            EXPECT_EQ(canvas.drag(c.by).topLeft(), c.snapped);
        }
        Canvas canvas;
        canvas.surface.snapping().snapper.gridShown = c.grid;
        EXPECT_EQ(canvas.drag(c.by, Qt::AltModifier).topLeft(), kDragged.topLeft() + c.by)
            << "Alt holds snapping off";
    }
}

// While the pointer is down the canvas draws the line the element lines up
// with; the guide goes with the drag.
TEST(SnapDrag, GuideLineShowsDuringTheDrag) {
    Canvas canvas;
    const QPoint from = kDragged.topLeft() + QPoint(30, 10);
    QTest::mousePress(&canvas.surface, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint at = from + QPoint(-198, 0);
    QMouseEvent move(QEvent::MouseMove, at, canvas.surface.mapToGlobal(at), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas.surface, &move);
    const std::vector<QLineF>& guides = canvas.surface.snapping().guides();
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0], QLineF(100, 100, 100, 270));
    const auto guidePixels = [&] {
        const QImage shown = canvas.surface.grab().toImage();
        int n = 0;
        for (int y = 130; y < 240; ++y)
            n += shown.pixelColor(100, y) == QColor(230, 0, 200);
        return n;
    };
    EXPECT_GT(guidePixels(), 30) << "the guide is painted";
    QTest::mouseRelease(&canvas.surface, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(guidePixels(), 0) << "and gone after the drop";
}

// The tool bar's switches: "吸附" off lets the element go where the pointer
// does, "显示网格" with its step in millimetres draws the grid and snaps to it,
// "显示表格线" draws the lines found on the form picture.
TEST(SnapDrag, ToolBarSwitches) {
    Canvas canvas;
    SnapTools tools;
    tools.attach(&canvas.surface);
    tools.show();
    const auto button = [&](const char* name) {
        return tools.findChild<QToolButton*>(QString::fromLatin1(name));
    };
    const QColor paper = canvas.surface.grab().toImage().pixelColor(400, 470);
    QTest::mouseClick(button("spbShowFormLines"), Qt::LeftButton);
    EXPECT_NE(canvas.surface.grab().toImage().pixelColor(400, 470), paper);
    EXPECT_EQ(canvas.surface.snapping().snapper.formLines().size(), 4u);

    QTest::mouseClick(button("spbSnap"), Qt::LeftButton);
    EXPECT_EQ(canvas.drag({-197, 0}).topLeft(), QPoint(103, 250));

    QTest::mouseClick(button("spbSnap"), Qt::LeftButton);
    QTest::mouseClick(button("spbShowGrid"), Qt::LeftButton);
    auto* step = tools.findChild<QDoubleSpinBox*>(QStringLiteral("spnGridStep"));
    ASSERT_NE(step, nullptr);
    step->setValue(10);
    // 10 mm is 37.8 pixels: left 228 goes to 226.8, bottom 270 to 264.6.
    EXPECT_EQ(canvas.drag({125, 0}).topLeft(), QPoint(227, 245));
}
