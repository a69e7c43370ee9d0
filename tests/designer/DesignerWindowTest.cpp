/*
 * Drives the format designer window the way a user would, with synthesized mouse, key and wheel
 * events, tool buttons and menu actions, and then checks the template held by the controller, the
 * drawing surface and the stored rows. Each test gets a fixture that prepares the database, opens
 * the designer on one template code with three printable items, shows it at 1024x768 and makes it
 * the active window. Message boxes and file pickers are answered ahead of time through the
 * scripted prompter. Modal dialogs are answered by whenShown, which must be called before the call
 * that opens the dialog. Teardown destroys the window before the database connection closes.
 */
#include "core/Settings.h"
#include "core/TdmMain.h"
#include "designer/DesignSurface.h"
#include "designer/TAlignFrm.h"
#include "designer/TFenBuFrm.h"
#include "designer/TRuler.h"
#include "designer/TfrmFmtDsn.h"
#include "designer/TfrmPageFmt.h"
#include "printing/print/TemplateJob.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Template code loaded by the fixture and reloaded by the save test; the page-settings flag read
// back in the page set-up test is derived from it too.
const QString kCode = QStringLiteral("EXPRESS_SIGN_USER_1");

void send(QWidget* w, QEvent::Type type, const QPoint& p, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Both the widget-local and the global position are filled in from the same point, so a
    // handler reading either one sees the same place.
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// A left-button drag on the surface from `from` to `to` (widget pixels),
// through every pixel of the way as a hand would.
void drag(QWidget* w, QPoint from, QPoint to) {
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The number of moves is the larger of the two axis distances. For example, (280,20) to
    // (300,40) gives 20 moves, and the last one lands exactly on `to`. When from equals to, steps
    // is 0 and the loop never runs, so nothing is divided by zero.
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    for (int i = 1; i <= steps; ++i)
        send(w, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A press and release at one point with no moves in between.
void click(QWidget* w, QPoint p) {
    drag(w, p, p);
}

// Searches only the menu's own actions by object name and returns nullptr when none matches;
// callers here use the result without checking it.
QAction* action(QMenu* menu, const char* name) {
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

// Answers the next modal dialog of type D with `answer` once it shows.
template <class D> void whenShown(const std::function<void(D&)>& answer) {
    // A zero-delay timer fires on the next pass of an event loop, which is the modal dialog's own
    // loop once exec has started. That is why the answer must be queued first. If no visible
    // dialog of type D is open when the timer fires, nothing is answered and the dialog stays
    // open.
    QTimer::singleShot(0, [answer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Hidden dialogs are skipped, so a closed instance of the same type left from earlier
            // is not answered in place of the one just opened.
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                if (auto* target = dynamic_cast<D*>(d)) {
                    answer(*target);
                    return;
                }
            }
        }
    });
}

class DesignerWindow : public ::testing::Test {
protected:
    // The database must be ready before the window is built, because LoadFormat reads the stored
    // template. FPrintItems is set before loading; a later test finds a checkbox per item, named
    // after the item.
    DesignerWindow() {
        TdmMain::PrepareDatabase();
        dsn = std::make_unique<TfrmFmtDsn>();
        dsn->FPrintItems = QStringLiteral("收件人;收件电话;寄件人");
        dsn->LoadFormat(kCode);
        dsn->resize(1024, 768);
        dsn->show();
        reactivate();
    }
    // Window shortcuts (Ctrl+C, Ctrl+Z, …) need the active window, which
    // a closed modal dialog hands back.
    void reactivate() {
        dsn->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dsn.get()));
    }
    // The window is destroyed while the connection is still open. The prompter guard and the
    // temporary directory are then destroyed after this body, in reverse order of declaration.
    ~DesignerWindow() override {
        dsn.reset();
        TdmMain::closeConnection();
    }

    DesignController& ctl() { return dsn->controller(); }
    DesignSurface* surface() { return dsn->surface(); }
    QToolButton* button(const char* name) {
        return dsn->findChild<QToolButton*>(QLatin1String(name));
    }
    // The array is indexed by the NewKind value, so its order must match the enum: Label, Barcode,
    // Grid, Picture. The id returned is whatever element the controller marks current after the
    // action. A Picture also needs a scripted file answer first.
    int add(DesignController::NewKind kind) {
        const char* names[] = {"nNIText", "nNIBarCode", "nNIGrid", "nNImage"};
        action(dsn->newElementMenu(), names[int(kind)])->trigger();
        return ctl().currentElement();
    }
    // Template units, so the result does not depend on the zoom.
    QRect boxOf(int id) { return ctl().tmpl().find(id)->box().rect(); }
    // Keys go to the surface; the shortcuts only reach the window while it is active.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(surface(), Qt::Key(k), mods);
    }

    // Both members outlive dsn, which is reset in the destructor body, so the window can still
    // prompt and touch files while it closes.
    TempAppDir dir;
    PrompterGuard prompter;
    std::unique_ptr<TfrmFmtDsn> dsn;
};

} // namespace

// Expected default sizes: a new label is 150x20 and a new barcode is 200x75. A picture cannot be
// added until an image file exists for the scripted file answer to return.
TEST_F(DesignerWindow, AddsEachKindAndUndoesEach) {
    const int label = add(DesignController::NewKind::Label);
    const int barcode = add(DesignController::NewKind::Barcode);
    const int grid = add(DesignController::NewKind::Grid);
    EXPECT_EQ(ctl().selGrid(), grid);
    const QString picture = dir.file(QStringLiteral("logo.png"));
    QImage(20, 20, QImage::Format_RGB32).save(picture);
    prompter->answerFile(picture);
    add(DesignController::NewKind::Picture);
    ASSERT_EQ(ctl().tmpl().elements().size(), 4u);
    EXPECT_TRUE(ctl().tmpl().find(label)->label());
    EXPECT_TRUE(ctl().tmpl().find(barcode)->barcode());
    EXPECT_EQ(ctl().tmpl().elements()[3].picture()->path, picture);
    EXPECT_EQ(boxOf(label).size(), QSize(150, 20));
    EXPECT_EQ(boxOf(barcode).size(), QSize(200, 75));

    // While a grid exists the menu offers no second one.
    emit dsn->newElementMenu()->aboutToShow();
    EXPECT_FALSE(action(dsn->newElementMenu(), "nNIGrid")->isEnabled());

    // Four Ctrl+Z presses undo the four additions, which brings the template back to its loaded
    // state and disables Save again; one Ctrl+Y then re-adds only the first element.
    EXPECT_TRUE(button("spbSave")->isEnabled());
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ctl().tmpl().elements().empty());
    EXPECT_FALSE(button("spbSave")->isEnabled()) << "back at the loaded state";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(ctl().tmpl().elements().size(), 1u);
}

// The grab point is in widget pixels, which are template units times the zoom. At zoom 2 a box
// whose left is 100 is grabbed at x=(100+40)*2=280. A 20-pixel drag then moves the box by 10
// template units.
TEST_F(DesignerWindow, DragLandsExactlyAtEveryZoom) {
    // The new labels land at random places; snapping one to the other would
    // blur the pointer's mapping this test measures.
    button("spbSnap")->click();
    for (double zoom : {1.0, 2.0}) {
        dsn->setZoom(zoom);
        const int id = add(DesignController::NewKind::Label);
        const QRect before = boxOf(id);
        const QPoint grab((before.left() + 40) * zoom, (before.top() + 10) * zoom);
        drag(surface(), grab, grab + QPoint(int(10 * zoom), int(10 * zoom)));
        EXPECT_EQ(boxOf(id), before.translated(10, 10)) << zoom;
        drag(surface(), grab + QPoint(int(10 * zoom), int(10 * zoom)),
             grab + QPoint(int(11 * zoom), int(10 * zoom)));
        EXPECT_EQ(boxOf(id), before.translated(11, 10)) << zoom;
        // Arrow keys move by one template pixel.
        key(Qt::Key_Up);
        EXPECT_EQ(boxOf(id), before.translated(11, 9)) << zoom;
        // The first undo reverts the Up key and the second reverts the whole 1-unit drag, which
        // leaves the box where the first drag put it.
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(boxOf(id), before.translated(10, 10)) << "one drag is one step, zoom " << zoom;
    }
    EXPECT_EQ(ctl().tmpl().elements().front().box().width, 150) << "zoom leaves sizes alone";
}

TEST_F(DesignerWindow, BandSelectsLabelsThenNudgeAlignCopyPaste) {
    const int a = ctl().addItemLabel(QStringLiteral("收件人"));
    const int b = ctl().addItemLabel(QStringLiteral("寄件人"));
    // Both placements go in one edit, which makes them a single undo step under the given name.
    ctl().edit(QStringLiteral("放置"), [&](Template& t) {
        t.find(a)->box().setRect(QRect(100, 300, 80, 20));
        t.find(b)->box().setRect(QRect(130, 340, 60, 20));
    });
    ctl().deselectAll();
    // At zoom 1 the band covers x 60..260 and y 280..400, which encloses a (100..180, 300..320)
    // and b (130..190, 340..360); the selection lists them in that order.
    drag(surface(), QPoint(60, 280), QPoint(260, 400));
    ASSERT_EQ(ctl().handle().children(), (std::vector<int>{a, b}));

    // Each spin button nudges the whole selection by one unit: a goes to (101,299) and b to
    // (131,339).
    button("udLRRight")->click();
    button("udTBUp")->click();
    EXPECT_EQ(boxOf(a).topLeft(), QPoint(101, 299));
    EXPECT_EQ(boxOf(b).topLeft(), QPoint(131, 339));

    // The expected left of b, 101+80-60=121, puts b's right edge on a's right edge at 181.
    whenShown<TAlignFrm>([](TAlignFrm& d) {
        d.setChoice(2, 0);
        d.accept();
    });
    dsn->AlignNClick();
    EXPECT_EQ(boxOf(b).left(), 101 + 80 - 60);

    // The expected values put b's top at 318, one unit above a's bottom at 319, and give b the
    // same width as a, 80.
    whenShown<TFenBuFrm>([](TFenBuFrm& d) {
        d.setChoice(2, 0, 2);
        d.accept();
    });
    dsn->FenBuNClick();
    EXPECT_EQ(boxOf(b).top(), 299 + 20 - 1);
    EXPECT_EQ(boxOf(b).width(), 80);

    // Closing the two modal dialogs leaves the designer inactive, so the copy and paste shortcuts
    // below would otherwise go nowhere.
    reactivate();

    // The paste appends copies of both labels at indices 2 and 3, offset by 20,20 from the
    // originals. It leaves the copies selected, and a single undo removes the whole paste.
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ctl().tmpl().elements().size(), 4u);
    EXPECT_EQ(ctl().tmpl().elements()[2].box().rect().topLeft(),
              boxOf(a).topLeft() + QPoint(20, 20));
    EXPECT_EQ(ctl().handle().ChildCount(), 2);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ctl().tmpl().elements().size(), 2u);
}

TEST_F(DesignerWindow, PrintableItemsDeleteAndEscape) {
    // The checkbox name is built from the printable item it stands for; ticking it adds a label
    // whose formula is that item.
    auto* box = dsn->findChild<QCheckBox*>(QStringLiteral("chkItem_收件电话"));
    ASSERT_TRUE(box);
    box->click();
    ASSERT_EQ(ctl().tmpl().elements().size(), 1u);
    EXPECT_EQ(ctl().tmpl().elements()[0].label()->formula, QStringLiteral("收件电话"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(box->isChecked()) << "the undone label unticks its item";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(box->isChecked());
    // Selects the label so the delete button below has something to ask about.
    ctl().handle().Attach(ctl().tmpl().elements()[0].id);

    // Delete asks first; No keeps everything.
    prompter->answerNo();
    button("spbDel")->click();
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().text, QStringLiteral("确定要删除所选对象吗？"));
    EXPECT_EQ(prompter->last().caption, QStringLiteral("询问"));
    EXPECT_EQ(ctl().tmpl().elements().size(), 1u);
    prompter->answerYes();
    button("spbDel")->click();
    EXPECT_TRUE(ctl().tmpl().elements().empty());
    EXPECT_FALSE(box->isChecked()) << "the deleted label's item is unticked";

    // Esc: first the selection goes, then the window (asking to save).
    box->click();
    ASSERT_TRUE(ctl().hasSelection());
    key(Qt::Key_Escape);
    EXPECT_FALSE(ctl().hasSelection());
    EXPECT_TRUE(dsn->isVisible());
    prompter->answer(Prompter::Answer::Cancel);
    key(Qt::Key_Escape);
    EXPECT_EQ(prompter->last().text, QStringLiteral("该报表格式已经修改，退出之前是否保存？"));
    EXPECT_EQ(prompter->last().caption, QStringLiteral("系统提示"));
    EXPECT_TRUE(dsn->isVisible()) << "Cancel keeps the window open";
    // With No answered to the save question, the close goes ahead without writing anything.
    prompter->answerNo();
    dsn->close();
    EXPECT_FALSE(dsn->isVisible());
}

TEST_F(DesignerWindow, SaveAndReloadGiveTheSameTemplate) {
    const int label = add(DesignController::NewKind::Label);
    add(DesignController::NewKind::Grid);
    add(DesignController::NewKind::Barcode);
    // Formula, bottom rule and page margin change in one edit, so the save below writes a label, a
    // grid, a barcode and non-default page settings.
    ctl().edit(QStringLiteral("属性"), [&](Template& t) {
        TemplateLabel& l = *t.find(label)->label();
        l.formula = QStringLiteral("收件人");
        l.drawBottom = true;
        t.page.marginLeft = 5.25;
    });
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(dsn->modified());
    EXPECT_FALSE(button("spbSave")->isEnabled());
    EXPECT_TRUE(ctl().handle().empty()) << "a save lets go of the selection";

    // Stored rows come back grouped by kind; every element comes back as it was.
    const Template saved = ctl().tmpl();
    TfrmFmtDsn again;
    again.LoadFormat(kCode);
    const Template& loaded = again.controller().tmpl();
    ASSERT_EQ(loaded.elements().size(), saved.elements().size());
    // Matching is by element data rather than by position, because a reload can return the
    // elements in a different order.
    for (const TemplateElement& e : saved.elements()) {
        const bool found = std::any_of(loaded.elements().begin(), loaded.elements().end(),
                                       [&](const TemplateElement& l) { return l.data == e.data; });
        EXPECT_TRUE(found) << "element kind " << int(e.kind());
    }
    EXPECT_DOUBLE_EQ(loaded.page.marginLeft, 5.25);

    // Saving what was loaded writes the same rows again.
    const auto rows = [] {
        QStringList rows;
        QSqlQuery q(connMain());
        q.exec(QStringLiteral("select FFlag, FLeft, FTop, FWidth, FHeight, FFml from PPVCHFMT"));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < 6; ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    };
    const QStringList before = rows();
    // A nudge right and back marks the template modified without changing any geometry, so
    // SaveFormat actually rewrites the rows.
    again.controller().nudge(1, 0);
    again.controller().nudge(-1, 0);
    ASSERT_TRUE(again.SaveFormat());
    EXPECT_EQ(rows(), before);
}

// A picture from outside is copied into the images folder under a new name beginning "img", and
// the template stores only that name.
TEST_F(DesignerWindow, BackgroundPictureIsCopiedIntoTheImagesFolder) {
    const QString outside = dir.file(QStringLiteral("form.png"));
    QImage form(300, 200, QImage::Format_RGB32);
    form.fill(Qt::yellow);
    form.save(outside);
    prompter->answerFile(outside);
    action(dsn->backgroundMenu(), "nLoadImgBG")->trigger();
    const QString name = ctl().tmpl().backgroundFile;
    EXPECT_TRUE(name.startsWith(QStringLiteral("img")));
    EXPECT_TRUE(QFile::exists(TfrmFmtDsn::ImageDir() + name));
    EXPECT_EQ(surface()->background().size(), QSize(300, 200));

    // A picture already in the folder keeps its name.
    prompter->answerFile(TfrmFmtDsn::ImageDir() + name);
    action(dsn->backgroundMenu(), "nLoadImgBG")->trigger();
    EXPECT_EQ(ctl().tmpl().backgroundFile, name);

    action(dsn->backgroundMenu(), "nHideImgBG")->trigger();
    EXPECT_FALSE(surface()->backgroundVisible());
    action(dsn->backgroundMenu(), "nClearImgBG")->trigger();
    EXPECT_TRUE(ctl().tmpl().backgroundFile.isEmpty());
    EXPECT_TRUE(surface()->background().isNull());
    EXPECT_TRUE(QFile::exists(TfrmFmtDsn::ImageDir() + name)) << "the file stays";
    // The undo reverts only the clear, and the background picture loads again from the file that
    // was kept in the folder.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(surface()->background().size(), QSize(300, 200));
}

// Paper settings are stored as soon as the page dialog closes, and an undo
// stores the earlier ones again; the surface follows the paper.
TEST_F(DesignerWindow, PageSetUpResizesTheSurfaceAndUndoes) {
    // A4 at 96 dpi: 210 mm gives 793.7, rounded to 794, and 297 mm gives 1122.5, rounded to 1123.
    EXPECT_EQ(ctl().surfaceSize(), QSize(794, 1123));
    whenShown<TfrmPageFmt>([](TfrmPageFmt& d) {
        // The paper fields are in tenths of a millimetre: 2100 is 210 mm. The new 2300 x 1270 is
        // 230 x 127 mm, which at 96 dpi rounds to 869 x 480.
        EXPECT_EQ(d.lbePaperWidth->value(), 2100);
        d.lbePaperWidth->setValue(2300);
        d.lbePaperLength->setValue(1270);
        d.edPagePerLeaf->setValue(2);
        d.accept();
    });
    dsn->spbSetPgClick();
    EXPECT_EQ(ctl().surfaceSize(), QSize(869, 480));
    EXPECT_EQ(surface()->size(), QSize(869, 480));
    const QString flag = TemplateStore::settingsFlag(kCode);
    EXPECT_EQ(ReadPgSet(QStringLiteral("PAPERWIDTH"), flag), QStringLiteral("2300"));
    EXPECT_EQ(ReadPgSet(QStringLiteral("PAPERSIZE"), flag), QStringLiteral("256"));
    EXPECT_EQ(ctl().tmpl().page.pagePerLeaf, 2);
    EXPECT_TRUE(dsn->modified());

    dsn->setZoom(2.0);
    // The widget scales with the zoom, 869x480 times 2, while surfaceSize stays in template units.
    EXPECT_EQ(surface()->size(), QSize(1738, 960));
    dsn->setZoom(1.0);

    reactivate();
    // A single undo restores both the paper size and the stored page settings, and takes the
    // window back to unmodified.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ctl().surfaceSize(), QSize(794, 1123));
    EXPECT_EQ(ReadPgSet(QStringLiteral("PAPERWIDTH"), flag), QStringLiteral("2100"));
    EXPECT_FALSE(dsn->modified());
}

TEST_F(DesignerWindow, RulerZeroStandsOverThePaperEdge) {
    auto* ruleH = dsn->findChild<TRuler*>(QStringLiteral("ruleH"));
    auto* ruleV = dsn->findChild<TRuler*>(QStringLiteral("ruleV"));
    ASSERT_TRUE(ruleH && ruleV);
    // Lets pending layout and resize events run, so the rulers have their final geometry before
    // their origins are read.
    QApplication::processEvents();
    // 39 mm at 96 dpi from the ruler's left end.
    EXPECT_EQ(ruleH->origin(), 147);
    EXPECT_EQ(ruleV->origin(), 0);
}

TEST_F(DesignerWindow, PreviewNeedsAPrinterAndShowsTheUnsavedTemplate) {
    // The printer lookup is a replaceable function. Swapping in one that returns no printers
    // forces the warning, and restoring it right after the click lets the second preview find
    // printers.
    auto& printers = TemplateJob::installedPrinters();
    const auto saved = printers;
    printers = [] { return QStringList(); };
    button("spbPreview")->click();
    printers = saved;
    EXPECT_EQ(prompter->last().text,
              QStringLiteral("操作系统没有安装打印机，您必须先安装打印机。"));

    const int id = ctl().addItemLabel(QStringLiteral("收件人"));
    // Item values are "item@value" pairs that fill the label's formula in the preview.
    dsn->FItemValues = QStringList{QStringLiteral("收件人@李四")};
    dsn->previewOutput.pdfFile = dir.file(QStringLiteral("preview.pdf"));
    button("spbPreview")->click();
    EXPECT_GT(QFileInfo(dsn->previewOutput.pdfFile).size(), 0);
    EXPECT_TRUE(ctl().tmpl().find(id)) << "previewing changes nothing";
    EXPECT_TRUE(dsn->modified());
}

TEST_F(DesignerWindow, TextToolsStyleEverySelectedLabel) {
    const int a = ctl().addItemLabel(QStringLiteral("收件人"));
    const int b = ctl().addItemLabel(QStringLiteral("寄件人"));
    // Attaching a adds it to the selection, so both labels are styled by each click below.
    ctl().handle().Attach(a);
    ASSERT_EQ(ctl().handle().ChildCount(), 2);
    const auto label = [&](int id) { return *ctl().tmpl().find(id)->label(); };

    button("spbFontBold")->click();
    button("spbAlignRht")->click();
    for (int id : {a, b}) {
        EXPECT_TRUE(label(id).font.bold());
        EXPECT_EQ(label(id).alignment, TemplateAlign::Right);
    }
    // The bold button toggles, so a second click turns bold off again.
    button("spbFontBold")->click();
    EXPECT_FALSE(label(a).font.bold());

    QFont chosen(QStringLiteral("黑体"));
    chosen.setPointSize(18);
    // Replaces the font dialog with a chooser that returns a fixed font. At 96 dpi, 18 pt is 24
    // pixels, stored as height -24.
    dsn->fontChooser = [&](const QFont&) { return std::optional<QFont>(chosen); };
    button("spbFont")->click();
    EXPECT_EQ(label(b).font.height, -24);
    EXPECT_EQ(label(b).font.name, QStringLiteral("黑体"));
    // The undo reverts only the font change; the right alignment from the earlier click stays.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(label(b).font.height, -15);
    EXPECT_EQ(label(b).alignment, TemplateAlign::Right);
}

TEST_F(DesignerWindow, CtrlWheelZoomsWithinItsRange) {
    // Ctrl plus a vertical wheel delta zooms; 120 is one notch.
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), QPointF(surface()->mapToGlobal(QPoint(50, 50))), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(surface(), &e);
    };
    // Each notch up adds 0.25 to the zoom. Twenty more notches stop at 4.0, and twenty notches
    // down stop at 0.5, which makes the surface 794*0.5=397 by 1123*0.5=561.5, shown as 562.
    wheel(120);
    EXPECT_DOUBLE_EQ(surface()->zoom(), 1.25);
    for (int i = 0; i < 20; ++i)
        wheel(120);
    EXPECT_DOUBLE_EQ(surface()->zoom(), 4.0);
    for (int i = 0; i < 20; ++i)
        wheel(-120);
    EXPECT_DOUBLE_EQ(surface()->zoom(), 0.5);
    EXPECT_EQ(surface()->size(), QSize(397, 562));
    EXPECT_EQ(ctl().surfaceSize(), QSize(794, 1123)) << "template units stay";
}

TEST_F(DesignerWindow, SurfaceMenuOffersWhatTheSelectionAllows) {
    const int a = ctl().addItemLabel(QStringLiteral("收件人"));
    const int b = ctl().addItemLabel(QStringLiteral("寄件人"));
    const int code = add(DesignController::NewKind::Barcode);
    const int grid = add(DesignController::NewKind::Grid);
    // Selects the given ids, or frames the first one as the grid when `framed` is set. A
    // right-button release then opens the surface menu, and the result is a five-character 0/1
    // string for properties, align, distribute, copy and paste.
    const auto enabled = [&](std::vector<int> ids, bool framed) {
        ctl().deselectAll();
        if (framed)
            ctl().SelectGrid(ids.front());
        else
            for (int id : ids)
                ctl().handle().Attach(id);
        send(surface(), QEvent::MouseButtonRelease, QPoint(700, 1000), Qt::RightButton,
             Qt::NoButton);
        QString on;
        for (const char* name : {"nProper", "AlignN", "FenBuN", "nCopy", "nPaste"})
            on +=
                action(dsn->surfaceMenu(), name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        // The menu is hidden after its states are read, so the next call starts from a closed
        // menu.
        dsn->surfaceMenu()->hide();
        return on;
    };
    EXPECT_EQ(enabled({}, false), QStringLiteral("00000"));
    EXPECT_EQ(enabled({a}, false), QStringLiteral("10010"));
    EXPECT_EQ(enabled({code}, false), QStringLiteral("10000"));
    EXPECT_EQ(enabled({grid}, true), QStringLiteral("10000"));
    EXPECT_EQ(enabled({a, b}, false), QStringLiteral("11110"));
    ctl().copy();
    // After copying, even with nothing selected, only paste is on.
    EXPECT_EQ(enabled({}, false), QStringLiteral("00001"));
}

namespace {

// Millimetres to 96-dpi pixels, rounded: mmPx(10) is 38, mmPx(11) is 42 and mmPx(20) is 76.
int mmPx(double mm) {
    return int(std::lround(mm * 96 / 25.4));
}

} // namespace

TEST_F(DesignerWindow, ShiftAndCtrlClickGatherEveryKindForTheArrangeTools) {
    const int label = add(DesignController::NewKind::Label);
    const int code = add(DesignController::NewKind::Barcode);
    const int grid = add(DesignController::NewKind::Grid);
    const QString file = dir.file(QStringLiteral("logo.png"));
    QImage(20, 20, QImage::Format_RGB32).save(file);
    prompter->answerFile(file);
    const int picture = add(DesignController::NewKind::Picture);
    ctl().edit(QStringLiteral("放置"), [&](Template& t) {
        t.find(label)->box().setRect(QRect(100, 40, 150, 20));
        t.find(code)->box().setRect(QRect(300, 100, 200, 75));
        t.find(grid)->box().left = 40;
        t.find(grid)->box().top = 300;
        t.find(picture)->box().setRect(QRect(600, 500, 105, 105));
    });
    // A plain click selects the label. The shift-click adds the barcode, and the ctrl-clicks add
    // the grid (placed at 40,300) and the picture.
    click(surface(), QPoint(110, 45));
    send(surface(), QEvent::MouseButtonPress, QPoint(310, 110), Qt::LeftButton, Qt::LeftButton,
         Qt::ShiftModifier);
    send(surface(), QEvent::MouseButtonRelease, QPoint(310, 110), Qt::LeftButton, Qt::NoButton,
         Qt::ShiftModifier);
    for (const QPoint& p : {QPoint(50, 310), QPoint(610, 510)}) {
        send(surface(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton,
             Qt::ControlModifier);
        send(surface(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton,
             Qt::ControlModifier);
    }
    EXPECT_EQ(ctl().selectedElements(), (std::vector<int>{label, code, grid, picture}));

    // Clicked again with Ctrl, the barcode leaves the selection.
    send(surface(), QEvent::MouseButtonPress, QPoint(310, 110), Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier);
    send(surface(), QEvent::MouseButtonRelease, QPoint(310, 110), Qt::LeftButton, Qt::NoButton,
         Qt::ControlModifier);
    EXPECT_EQ(ctl().selectedElements(), (std::vector<int>{label, grid, picture}));

    // The undo index is noted so the test can show that aligning three elements is one undo step.
    const int steps = ctl().undoStack().index();
    // All selected lefts become 100, the label's left, while the barcode, which is no longer
    // selected, keeps 300.
    button("spbAlignLefts")->click();
    for (int id : {label, grid, picture})
        EXPECT_EQ(boxOf(id).left(), 100) << id;
    EXPECT_EQ(boxOf(code).left(), 300) << "left out of the selection";
    EXPECT_EQ(ctl().undoStack().index(), steps + 1);
    ctl().undoStack().undo();
    EXPECT_EQ(boxOf(picture).left(), 600);

    surface()->setFocus();
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(ctl().selectedElements(), (std::vector<int>{label, code, grid, picture}));
    button("spbPageCenterH")->click();
    // lo starts far above any left edge, so the first element always replaces it.
    int lo = 1 << 20, hi = 0;
    for (const TemplateElement& e : ctl().tmpl().elements()) {
        lo = std::min(lo, e.box().left);
        hi = std::max(hi, e.box().left + e.box().width);
    }
    EXPECT_LE(std::abs(lo - (ctl().paperSize().width() - hi)), 1) << "centred on the paper";
}

TEST_F(DesignerWindow, ArrowKeysMoveAndResizeByPixelOrMillimetre) {
    const int id = add(DesignController::NewKind::Label);
    // In pixels the start is (38, 76, 113, 19).
    const QRect start(mmPx(10), mmPx(20), mmPx(30), mmPx(5));
    ctl().edit(QStringLiteral("放置"), [&](Template& t) { t.find(id)->box().setRect(start); });
    surface()->setFocus();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QRect expected;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, start.translated(1, 0)},
        {Qt::Key_Up, Qt::NoModifier, start.translated(0, -1)},
        {Qt::Key_Right, Qt::ShiftModifier, start.translated(mmPx(11) - mmPx(10), 0)},
        {Qt::Key_Left, Qt::ShiftModifier, start.translated(mmPx(9) - mmPx(10), 0)},
        {Qt::Key_Down, Qt::ShiftModifier, start.translated(0, mmPx(21) - mmPx(20))},
        {Qt::Key_Right, Qt::ControlModifier, start.adjusted(0, 0, 1, 0)},
        {Qt::Key_Up, Qt::ControlModifier, start.adjusted(0, 0, 0, -1)},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier,
         QRect(start.topLeft(), QSize(mmPx(31), mmPx(5)))},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier,
         QRect(start.topLeft(), QSize(mmPx(30), mmPx(4)))},
    };
    for (const auto& c : cases) {
        // Tags any failure in this pass with the key combination being tested.
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        const int steps = ctl().undoStack().index();
        key(c.key, c.mods);
        EXPECT_EQ(boxOf(id), c.expected);
        EXPECT_EQ(ctl().undoStack().index(), steps + 1);
        // Each case is undone before the next, so every expectation is measured from the same
        // start.
        ctl().undoStack().undo();
        EXPECT_EQ(boxOf(id), start);
    }
    // Ten millimetre steps make ten millimetres, not ten rounded steps.
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    // Ten Shift+Right presses from 10 mm end at 20 mm, 76 pixels, whereas ten rounded 4-pixel
    // steps from 38 would end at 78.
    EXPECT_EQ(boxOf(id).left(), mmPx(20));
}

TEST_F(DesignerWindow, UndoRedoAndZoomFromTheToolBarAndTheMenu) {
    const int id = add(DesignController::NewKind::Label);
    const QRect placed = boxOf(id);
    // After one addition, Undo is on and Redo is off.
    EXPECT_TRUE(button("spbUndo")->isEnabled());
    EXPECT_FALSE(button("spbRedo")->isEnabled());
    button("spbUndo")->click();
    EXPECT_FALSE(ctl().tmpl().find(id));
    // Redo through the menu restores the element at the box it had before the undo.
    action(dsn->surfaceMenu(), "actRedo")->trigger();
    ASSERT_TRUE(ctl().tmpl().find(id));
    EXPECT_EQ(boxOf(id), placed);

    // Zoom steps are 0.25: in to 1.25, then out twice to 0.75.
    button("spbZoomIn")->click();
    EXPECT_DOUBLE_EQ(surface()->zoom(), 1.25);
    action(dsn->surfaceMenu(), "actZoomOut")->trigger();
    action(dsn->surfaceMenu(), "actZoomOut")->trigger();
    EXPECT_DOUBLE_EQ(surface()->zoom(), 0.75);
    button("spbZoom100")->click();
    EXPECT_DOUBLE_EQ(surface()->zoom(), 1.0);
    // Fit zoom makes the paper fit inside the scroll area's viewport and fill its height to within
    // 4 pixels. The zoom label shows the rounded percentage.
    button("spbZoomFit")->click();
    const QSize room = dsn->findChild<QScrollArea*>(QStringLiteral("pnlBody"))->viewport()->size();
    EXPECT_LE(surface()->height(), room.height());
    EXPECT_LE(surface()->width(), room.width());
    EXPECT_GE(surface()->height(), room.height() - 4) << "the paper fills the height it has";
    EXPECT_EQ(dsn->findChild<QLabel*>(QStringLiteral("labZoom"))->text(),
              QStringLiteral("%1%").arg(int(std::lround(surface()->zoom() * 100))));
}
