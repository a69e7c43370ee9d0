#include "EditorFixture.h"

#include "core/TdmMain.h"
#include "waybills/TfrmBillList.h"
#include "waybills/custom/UserColumnGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

// The entry page as the program shows it: inside the main window's MDI
// frame, the frame active, and every key sent where a real keyboard sends
// it (the focused widget, or the focused window when no widget has the
// focus), so that shortcuts resolve as they do for a shop keeper.
class EntryKeysTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        addCompany(1, "顺丰", true);
        addSender("总店", "杭州西湖路1号", true);
        ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType)"
                " values('expressDetail','user_goods','品名','VarChar',0),"
                "('expressDetail','user_qty','数量','Integer',0)");
        // The goods columns are made at the next start.
        TdmMain::closeConnection();
        TdmMain::PrepareDatabase();
    }
    void open() {
        frame = std::make_unique<QMdiArea>();
        frame->resize(1024, 740);
        window = new TfrmBillList;
        sub = frame->addSubWindow(window);
        frame->show();
        sub->showMaximized();
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->setActiveSubWindow(sub);
        window->findChild<QTabWidget*>("pgCtlBottom")->setCurrentIndex(1);
        goods = window->findChild<UserColumnGrid*>("gridEhDetail");
        ASSERT_NE(goods, nullptr);
    }
    // What the event loop does between two keys, deferred deletes included.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settle();
    }
    // Typed key by key, each to whatever has the focus by then.
    static void type(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            settle();
        }
    }
    // A click into `w` (into the viewport of a grid) gives it the focus.
    static void clickInto(QWidget* w) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        QTest::mouseClick(area ? area->viewport() : w, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
    }
    QLineEdit* edit(const char* column) {
        return window->findChild<QLineEdit*>(QByteArray("dbEdit_").append(column));
    }
    // A recipient, then a goods line typed cell by cell, the last value
    // left in its cell editor when the waybill is saved.
    void enterWaybill(const QString& name, const QString& article, const QString& quantity) {
        clickInto(edit("toName"));
        type(name);
        clickInto(goods);
        press(Qt::Key_Insert);
        type(article);
        press(Qt::Key_Tab);
        type(quantity);
    }
    std::unique_ptr<QMdiArea> frame;
    QMdiSubWindow* sub = nullptr;
    TfrmBillList* window = nullptr;
    UserColumnGrid* goods = nullptr;
};

// Saving from the goods grid once took the focus out of the window: 增加's
// keys then did nothing, and what was typed next overwrote the saved waybill.
TEST_F(EntryKeysTest, NewWaybillKeysWorkAfterASaveFromTheGoodsGrid) {
    open();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> newKeys[] = {{Qt::Key_N, Qt::ControlModifier},
                                                                 {Qt::Key_A, Qt::AltModifier}};
    int round = 0;
    for (const auto& [key, modifiers] : newKeys) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        const QString name = QStringLiteral("Buyer%1").arg(++round);
        enterWaybill(name, "screw", QString::number(round * 5));
        press(Qt::Key_S, Qt::ControlModifier);
        const QString saved = window->editor().LastSavedID;
        ASSERT_EQ(stored(saved, "toName"), name);
        EXPECT_EQ(count("select user_qty from expressDetail where ListID=?", {saved}), round * 5)
            << "the value still in its cell is saved too";

        press(key, modifiers);
        // A mnemonic clicks its button a moment later, as a button shows it is pressed.
        EXPECT_TRUE(QTest::qWaitFor([this] { return window->editor().isInserting(); }));
        EXPECT_EQ(edit("toName")->text(), "");
        EXPECT_EQ(goods->model()->rowCount(), 0);
        type("Stranger");
        EXPECT_EQ(stored(saved, "toName"), name) << "the saved waybill is not touched";
    }
    EXPECT_EQ(count("select count(*) from expressList"), 2);
    EXPECT_EQ(count("select count(*) from expressDetail"), 2);
}

// Enter commits the cell like Tab, also on the last cell of the last line,
// where it starts the next line.
TEST_F(EntryKeysTest, EnterKeepsWhatWasTypedIntoTheCell) {
    open();
    enterWaybill("Buyer", "nut", "7");
    press(Qt::Key_Return);
    ASSERT_EQ(goods->model()->rowCount(), 2);
    EXPECT_EQ(goods->currentIndex().row(), 1);
    type("bolt");
    press(Qt::Key_Return);
    type("3");
    press(Qt::Key_Return);
    ASSERT_EQ(goods->model()->rowCount(), 3);
    press(Qt::Key_S, Qt::ControlModifier);
    const QVariant id = window->editor().LastSavedID;
    EXPECT_EQ(count("select count(*) from expressDetail where ListID=? and "
                    "((user_goods='nut' and user_qty=7) or (user_goods='bolt' and user_qty=3))",
                    {id}),
              2);
    EXPECT_EQ(count("select count(*) from expressDetail where ListID=?", {id}), 2)
        << "the untouched third line is not stored";
}

// "取消" with the mouse, Esc and Alt+C all ask before dropping what was
// typed; a waybill nothing was typed into goes without a question.
TEST_F(EntryKeysTest, CancelAsksBeforeDroppingWhatWasTyped) {
    open();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"取消 clicked",
         [this] {
             QTest::mouseClick(window->findChild<QPushButton*>("dbBBtnCancel"), Qt::LeftButton);
         }},
        {"Esc", [] { press(Qt::Key_Escape); }},
        {"Alt+C", [] { press(Qt::Key_C, Qt::AltModifier); }},
    };
    // Alt+C clicks its button a moment later.
    const auto cancelled = [this] {
        return QTest::qWaitFor([this] { return !window->editor().isEditing(); });
    };
    const auto asked = [this] {
        return QTest::qWaitFor([this] { return !prompts->calls().isEmpty(); });
    };
    for (const auto& [how, cancel] : ways) {
        SCOPED_TRACE(how);
        if (!window->editor().isInserting())
            press(Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(window->editor().isInserting());
        clickInto(goods);
        press(Qt::Key_Insert);
        type("screw");
        press(Qt::Key_Return); // Esc in a cell still being typed only ends the cell
        prompts->clear();
        prompts->answerNo();
        cancel();
        ASSERT_TRUE(asked());
        EXPECT_TRUE(window->editor().isInserting());
        ASSERT_EQ(prompts->calls().size(), 1);
        EXPECT_EQ(prompts->last().text, "要放弃对当前单据所做的修改吗？");
        EXPECT_EQ(prompts->last().caption, "询问");
        EXPECT_EQ(goods->model()->rowCount(), 1) << "declined: the line stays";

        prompts->answerYes();
        cancel();
        EXPECT_TRUE(cancelled());
        EXPECT_EQ(prompts->calls().size(), 2);

        press(Qt::Key_N, Qt::ControlModifier);
        prompts->clear();
        cancel();
        EXPECT_TRUE(cancelled());
        EXPECT_TRUE(prompts->calls().isEmpty()) << "nothing typed, nothing asked";
    }
    EXPECT_EQ(count("select count(*) from expressList"), 0);
}

} // namespace
