/*
 * Exercises the design window's property panel through real key and click events. A TfrmFmtDsn is
 * opened on a prepared database in a temporary application directory. Labels, barcodes and grids
 * are placed through DesignController and selected by attaching them to the stretch handle. Values
 * are then typed into panel editors. Checks compare element values in 96-dpi pixels, the values
 * the panel shows in millimetres, and how many undo steps each edit records.
 */
#include "designer/PropertyPanel.h"
#include "core/TdmMain.h"
#include "designer/DesignSurface.h"
#include "designer/TZtBtnEdit.h"
#include "designer/TfrmFmtDsn.h"
#include "printing/barcode/BarcodeType.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Converts millimetres to 96-per-inch pixels, rounded; 20 mm is 75.6, so 76.
int px(double mm) {
    return int(std::lround(mm * 96 / 25.4));
}

class PropertyPanelTest : public ::testing::Test {
protected:
    // The window must be active so that focus and key events reach the panel's editors.
    PropertyPanelTest() {
        TdmMain::PrepareDatabase();
        dsn = std::make_unique<TfrmFmtDsn>();
        dsn->LoadFormat(QStringLiteral("EXPRESS_SIGN_USER_1"));
        dsn->resize(1024, 768);
        dsn->show();
        dsn->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dsn.get()));
    }
    // The window is destroyed before the connection it uses is closed.
    ~PropertyPanelTest() override {
        dsn.reset();
        TdmMain::closeConnection();
    }

    DesignController& ctl() { return dsn->controller(); }
    PropertyPanel& panel() { return *dsn->propertyPanel(); }
    TemplateElement& el(int id) { return *ctl().tmpl().find(id); }
    // Places a label and returns its id.
    int label(const QRect& r) {
        // The element is added at the rect's corner, then given the full rect in one named edit.
        const int id = ctl().addElement(DesignController::NewKind::Label, r.topLeft());
        ctl().edit(QStringLiteral("放置"), [&](Template& t) { t.find(id)->box().setRect(r); });
        return id;
    }
    void select(std::initializer_list<int> ids) {
        // The selection is cleared first, so only the listed ids end up on the handle.
        ctl().deselectAll();
        for (int id : ids)
            ctl().handle().Attach(id);
    }
    // Types a value into an editor as a person does: select all, type, Enter.
    // Each character goes as a key with its text, Chinese ones too.
    static void type(QWidget* w, const QString& text) {
        w->setFocus();
        // Ctrl+A selects the old text, so the typed text replaces it.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text) {
            // Key_unknown carrying text makes each character arrive as typed text, whatever its
            // script.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
        // Return commits the value.
        QTest::keyClick(w, Qt::Key_Return);
    }

    TempAppDir dir;
    PrompterGuard prompter;
    std::unique_ptr<TfrmFmtDsn> dsn;
};

} // namespace

TEST_F(PropertyPanelTest, TypedMillimetresMoveAndSizeTheElementAsOneUndoStep) {
    const struct {
        // Member pointers let one loop drive each panel box and the box field it edits.
        QDoubleSpinBox* PropertyPanel::*box;
        int TemplateBox::*field;
        const char* typed;
        double mm;
    } cases[] = {
        {&PropertyPanel::edLeft, &TemplateBox::left, "20", 20},
        {&PropertyPanel::edTop, &TemplateBox::top, "35.5", 35.5},
        {&PropertyPanel::edWidth, &TemplateBox::width, "42.3", 42.3},
        {&PropertyPanel::edHeight, &TemplateBox::height, "7", 7},
    };
    const int id = label(QRect(10, 10, 100, 20));
    select({id});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const TemplateBox before = el(id).box();
        const int steps = ctl().undoStack().index();
        type(panel().*c.box, QString::fromLatin1(c.typed));
        // For example, 35.5 mm gives 134.17, which rounds to 134 pixels.
        EXPECT_EQ(el(id).box().*c.field, px(c.mm));
        EXPECT_EQ(ctl().undoStack().index(), steps + 1) << "one step, not one per digit";
        EXPECT_NEAR((panel().*c.box)->value(), c.mm, 0.15) << "the panel shows what it holds";
        ctl().undoStack().undo();
        EXPECT_EQ(el(id).box(), before);
        // The panel shows tenths of a millimetre. A left edge of 10 pixels is 26.46 mm and is
        // shown as 26.5.
        EXPECT_EQ((panel().*c.box)->value(), std::round(before.*c.field * 254.0 / 96) / 10)
            << "an undo shows at once";
    }
}

TEST_F(PropertyPanelTest, MultipleSelectionShowsCommonValuesAndEditsThemAll) {
    const int a = label(QRect(40, 100, 80, 20));
    const int b = label(QRect(90, 100, 60, 20));
    ctl().edit(QStringLiteral("边框"), [&](Template& t) { t.find(a)->label()->drawTop = true; });
    select({a, b});
    // The left edges differ (40 vs 90) and show as multiple values. The shared top of 100 pixels
    // shows as 26.5 mm.
    EXPECT_EQ(panel().edLeft->text(), QStringLiteral("多值"));
    EXPECT_NEAR(panel().edTop->value(), 26.5, 0.05);
    // Only a draws a top line, so the box is partly checked.
    EXPECT_EQ(panel().chkTop->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(panel().cbAlign->currentIndex(), 0);

    const int steps = ctl().undoStack().index();
    type(panel().edWidth, QStringLiteral("30"));
    // A click on the partly checked box sets the top line on both labels.
    panel().chkTop->click();
    type(panel().edPrefix, QStringLiteral("寄："));
    panel().cbAlign->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated. Emitting it stands in for the user's choice,
    // and index 2 is Center.
    emit panel().cbAlign->activated(2);
    for (int id : {a, b}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(el(id).box().width, px(30));
        EXPECT_TRUE(el(id).label()->drawTop);
        EXPECT_EQ(el(id).label()->prefixText, QStringLiteral("寄："));
        EXPECT_EQ(el(id).label()->alignment, TemplateAlign::Center);
    }
    EXPECT_EQ(el(a).box().left, 40) << "the positions they do not share stay";
    EXPECT_EQ(el(b).box().left, 90);
    EXPECT_EQ(panel().chkTop->checkState(), Qt::Checked);
    // Four edits give four undo steps, each applied to both labels.
    EXPECT_EQ(ctl().undoStack().index(), steps + 4);
    // A single undo reverts only the last edit, the alignment.
    ctl().undoStack().undo();
    EXPECT_EQ(el(a).label()->alignment, TemplateAlign::Left);
    EXPECT_EQ(el(b).label()->alignment, TemplateAlign::Left);
}

TEST_F(PropertyPanelTest, LabelFontSizeAndColourAndFormula) {
    const int id = label(QRect(40, 100, 80, 20));
    select({id});
    type(panel().edFontSize, QStringLiteral("12"));
    // 12 points at 96 dpi is 16 pixels, stored as a negative height.
    EXPECT_EQ(el(id).label()->font.height, -16);
    // The chooser stands in for the colour dialog. Red comes back as 0x0000FF, with red in the low
    // byte.
    panel().colorChooser = [](const QColor&) { return std::optional<QColor>(QColor(255, 0, 0)); };
    panel().btnColor->click();
    EXPECT_EQ(el(id).label()->font.color, 0x0000FF);
    type(panel().edFormula, QStringLiteral("收件人"));
    EXPECT_EQ(el(id).label()->formula, QStringLiteral("收件人"));
    // Leaving an untouched field records nothing.
    const int steps = ctl().undoStack().index();
    panel().edSuffix->setFocus();
    panel().edPrefix->setFocus();
    dsn->surface()->setFocus();
    EXPECT_EQ(ctl().undoStack().index(), steps);
}

TEST_F(PropertyPanelTest, BarcodeKindsComeFromTheOneListAndGridColumnsEdit) {
    const int code = ctl().addElement(DesignController::NewKind::Barcode, QPoint(50, 50));
    select({code});
    // The combo is filled from BarcodeTypeNames, so an index equals the BarcodeType value.
    ASSERT_EQ(panel().cbBarcodeKind->count(), BarcodeTypeNames().size());
    const int code39 = int(BarcodeType::Code39);
    EXPECT_EQ(panel().cbBarcodeKind->itemText(code39), BarcodeTypeNames().at(code39));
    panel().cbBarcodeKind->setCurrentIndex(code39);
    emit panel().cbBarcodeKind->activated(code39);
    EXPECT_EQ(el(code).barcode()->type, BarcodeType::Code39);
    // The click toggles the check character off.
    panel().chkCheckChar->click();
    EXPECT_FALSE(el(code).barcode()->checkChar);

    const int grid = ctl().addElement(DesignController::NewKind::Grid, QPoint(50, 300));
    ctl().edit(QStringLiteral("栏目"), [&](Template& t) {
        TemplateGrid& g = *t.find(grid)->grid();
        g.columns.resize(2);
        g.columns[0].caption = QStringLiteral("品名");
        g.columns[0].width = 100;
        g.columns[1].width = 60;
        g.recomputeWidth();
    });
    ctl().SelectGrid(grid);
    ASSERT_EQ(panel().tblColumns->rowCount(), 2);
    EXPECT_EQ(panel().tblColumns->item(0, 0)->text(), QStringLiteral("品名"));
    // Column 1 is set to 20 mm, or 76 pixels, and the grid width follows as 100 + 76 + 1.
    panel().tblColumns->item(1, 1)->setText(QStringLiteral("20"));
    EXPECT_EQ(el(grid).grid()->columns[1].width, px(20));
    EXPECT_EQ(el(grid).grid()->width, 100 + px(20) + 1) << "the grid follows its columns";
    // A non-numeric width is refused. The cell shows the stored 76 pixels again as 20.1 mm.
    panel().tblColumns->item(1, 1)->setText(QStringLiteral("宽"));
    EXPECT_EQ(el(grid).grid()->columns[1].width, px(20));
    EXPECT_EQ(panel().tblColumns->item(1, 1)->text(), QStringLiteral("20.1"))
        << "a refused width shows the stored one again";
}
