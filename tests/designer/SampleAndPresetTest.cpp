/*
 * Tests the sample record that stands in for a waybill in the template designer, and the
 * designer's page presets. The SampleAndPreset fixture prepares the database before each test. On
 * teardown it resets SampleRecord's class-wide source and closes the connection, so a source set
 * by one test never reaches the next. The first test reads made-up texts while expressList is
 * empty, then the last stored waybill once rows exist. The second switches the canvas between item
 * names and sample texts and compares pixel grabs. The third drives the page dialog through a
 * zero-delay timer to apply a thermal preset, then checks the layout and its single undo step.
 */
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "core/ValueText.h"
#include "designer/DesignSurface.h"
#include "designer/SampleRecord.h"
#include "designer/TfrmFmtDsn.h"
#include "designer/TfrmPageFmt.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "waybills/logic/WaybillPrinting.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class SampleAndPreset : public ::testing::Test {
protected:
    // Members are built before this body runs, so dir and prompter already exist when the database
    // is prepared; in the destructor the body runs first, so the connection closes before they are
    // destroyed.
    SampleAndPreset() { TdmMain::PrepareDatabase(); }
    ~SampleAndPreset() override {
        SampleRecord::setSource({});
        TdmMain::closeConnection();
    }
    TempAppDir dir;
    PrompterGuard prompter;
};

} // namespace

TEST_F(SampleAndPreset, MadeUpValuesUntilAWaybillIsStoredThenTheLastOne) {
    // With this source and no rows in expressList yet, a SampleRecord falls back to its built-in
    // made-up values.
    SampleRecord::setSource(&WaybillPrinting::lastStoredItems);
    {
        const SampleRecord made;
        EXPECT_TRUE(made.builtIn());
        // Each formula is looked up on its own; a joined formula puts the literal space between
        // the two made-up texts, and a name the record does not know comes back as its own text,
        // as the last case shows.
        const struct {
            const char* formula;
            QString shown;
        } cases[] = {
            {"收件人姓名", QStringLiteral("张三")},
            {"寄件人手机", QStringLiteral("13800138000")},
            {"收件人手机+' '+收件人电话", QStringLiteral("13800138000 0755-86668888")},
            {"日期", ValueText::editText(QDate::currentDate())},
            {"页数", QStringLiteral("1")},
            {"无从猜起", QStringLiteral("无从猜起")},
        };
        for (const auto& c : cases)
            EXPECT_EQ(made.text(QString::fromUtf8(c.formula), QString()), c.shown) << c.formula;
    }
    const QString insert =
        QStringLiteral("insert into expressList(FNo,toName,toAdd) values(?,?,?)");
    // The first row leaves the address empty and the second fills it; a record built afterwards
    // must take every value from the second, last stored, row.
    ExecSQLParams(insert, {QStringLiteral("SF0001"), QStringLiteral("王五"), QString()});
    ExecSQLParams(insert, {QStringLiteral("SF0002"), QStringLiteral("赵六"),
                           QStringLiteral("杭州市西湖区文三路90号")});
    // Built after the inserts, so builtIn is false and no made-up value is used.
    const SampleRecord stored;
    EXPECT_FALSE(stored.builtIn());
    EXPECT_EQ(stored.text(QStringLiteral("收件人姓名"), QString()), QStringLiteral("赵六"));
    EXPECT_EQ(stored.text(QStringLiteral("单号"), QString()), QStringLiteral("SF0002"));
    EXPECT_EQ(stored.text(QStringLiteral("收件人地址"), QString()),
              QStringLiteral("杭州市西湖区文三路90号"));
    EXPECT_EQ(stored.text(QStringLiteral("寄件人姓名"), QString()), QString())
        << "a stored waybill's blank stays blank";
}

TEST_F(SampleAndPreset, TheToggleShowsSampleTextOnTheCanvasAndBack) {
    TfrmFmtDsn dsn;
    dsn.LoadFormat(QStringLiteral("EXPRESS_SIGN_USER_1"));
    // The designer is sized and shown so the surface is laid out at a known size before its pixels
    // are grabbed.
    dsn.resize(1024, 768);
    dsn.show();
    // addElement returns the new element's id, which the edit below uses to find the label again.
    const int id = dsn.controller().addElement(DesignController::NewKind::Label, QPoint(40, 40));
    // Rect and formula are set inside one named edit, so the label sits exactly where the grabs
    // look.
    dsn.controller().edit(QStringLiteral("放置"), [&](Template& t) {
        TemplateLabel& l = *t.find(id)->label();
        l.setRect(QRect(40, 40, 300, 24));
        l.formula = QStringLiteral("收件人地址");
    });
    // Nothing is selected, so both grabs show the label in the same state and can differ only by
    // its text.
    dsn.controller().deselectAll();
    // The same rectangle as the label's, so each grab holds just that label.
    const QRect where(40, 40, 300, 24);
    const QImage names = dsn.surface()->grab(where).toImage();
    // The toggle is found by object name; ASSERT stops the test here if the designer has none.
    auto* toggle = dsn.findChild<QToolButton*>(QStringLiteral("spbSample"));
    ASSERT_TRUE(toggle);
    toggle->click();
    EXPECT_TRUE(dsn.surface()->showsSamples());
    const QImage samples = dsn.surface()->grab(where).toImage();
    EXPECT_NE(samples, names) << "the address shows instead of its name";
    // The made-up address is far longer than the item's name: more ink
    // inside the frame.
    const auto ink = [](const QImage& img) {
        // Counts dark pixels, gray below 230, leaving out a 4-pixel border of the grab.
        int n = 0;
        for (int x = 4; x < img.width() - 4; ++x)
            for (int y = 4; y < img.height() - 4; ++y)
                n += qGray(img.pixel(x, y)) < 230;
        return n;
    };
    // A factor of two asks for clearly more text, not a few pixels of difference.
    EXPECT_GT(ink(samples), 2 * ink(names));
    toggle->click();
    // Clicking again must restore the names pixel for pixel, not merely a similar picture.
    EXPECT_EQ(dsn.surface()->grab(where).toImage(), names);
}

TEST_F(SampleAndPreset, AThermalPresetLaysOutAnEmptyTemplateAsOneStep) {
    // Each preset gets a fresh designer, so one preset's layout cannot carry into the other.
    for (const char* preset : {"热敏标签 100×150毫米", "热敏标签 100×180毫米"}) {
        SCOPED_TRACE(preset);
        TfrmFmtDsn dsn;
        dsn.LoadFormat(QStringLiteral("EXPRESS_SIGN_USER_1"));
        // spbSetPgClick opens the page dialog and returns only when it closes, so the choice is
        // scheduled first; the zero-delay timer fires once the dialog's event loop runs.
        QTimer::singleShot(0, [preset] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* page = dynamic_cast<TfrmPageFmt*>(w);
                // Only a visible page dialog is driven; every other top-level widget is skipped.
                if (!page || !page->isVisible())
                    continue;
                const int i = page->comBoxPapers->findText(QString::fromUtf8(preset));
                page->comBoxPapers->setCurrentIndex(i);
                // Qt sends activated only for user choices, not for setCurrentIndex, so it is
                // emitted by hand to apply the preset as a pick in the list would.
                emit page->comBoxPapers->activated(i);
                page->accept();
            }
        });
        dsn.spbSetPgClick();
        // A reference, so after the undo and redo below t shows the controller's current template.
        const Template& t = dsn.controller().tmpl();
        const QSize paper = dsn.controller().paperSize();
        QStringList formulas;
        bool barcode = false;
        // The barcode flag ends up as the test on the last barcode element's formula, not on any
        // earlier one.
        for (const TemplateElement& e : t.elements()) {
            EXPECT_FALSE(dsn.controller().offPaper(e)) << "everything on the label";
            if (e.label())
                formulas << e.label()->formula;
            if (e.barcode())
                barcode = e.barcode()->formula == QStringLiteral("单号");
        }
        EXPECT_TRUE(barcode);
        for (const char* item : {"收件人姓名", "收件人地址", "寄件人姓名", "日期"})
            EXPECT_TRUE(formulas.contains(QString::fromUtf8(item))) << item;
        EXPECT_EQ(paper.width(), 378);
        // The whole preset layout is one undo step; undoing it removes every element it placed.
        EXPECT_EQ(dsn.controller().undoStack().count(), 1);
        dsn.controller().undoStack().undo();
        EXPECT_TRUE(t.elements().empty());

        // A template that has elements keeps them as they are.
        dsn.controller().undoStack().redo();
        const size_t count = t.elements().size();
        // This time the dialog is accepted without choosing a preset.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* page = dynamic_cast<TfrmPageFmt*>(w); page && page->isVisible())
                    page->accept();
        });
        dsn.spbSetPgClick();
        EXPECT_EQ(t.elements().size(), count);
    }
}
