#include "EditorFixture.h"

#include "core/ListChangeFlags.h"
#include "core/TdmMain.h"
#include "waybills/TfrmBillList.h"
#include "waybills/custom/UserColumnGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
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
    // The user goes to another window of the frame (the sender book, say),
    // `there` happens, and the window is closed again.
    void visitAnotherWindow(const std::function<void()>& there) {
        auto* other = new QLineEdit;
        QMdiSubWindow* away = frame->addSubWindow(other);
        away->show();
        frame->setActiveSubWindow(away);
        other->setFocus();
        settle();
        ASSERT_FALSE(window->isAncestorOf(QApplication::focusWidget()));
        there();
        away->close();
        settle();
        ASSERT_TRUE(window->isAncestorOf(QApplication::focusWidget()));
    }
    QString focusName() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "<none>";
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

// Goods columns grow to what is typed into them and to their titles.
TEST_F(EntryKeysTest, GoodsColumnsFitWhatIsTyped) {
    open();
    const QString wide = "stainless steel hexagon socket screws";
    enterWaybill("Buyer", wide, "7");
    press(Qt::Key_Return);
    const QFontMetrics metrics(goods->font());
    EXPECT_GE(goods->columnWidth(0), metrics.horizontalAdvance(wide));
    EXPECT_GE(goods->columnWidth(1),
              goods->horizontalHeader()->fontMetrics().horizontalAdvance("数量"));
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

// After 增加 the cursor waits where typing starts: in 单号 when no number is
// proposed, else in the recipient's first field, wherever it was before.
TEST_F(EntryKeysTest, NewWaybillPutsTheCursorWhereTypingStarts) {
    addCompany(2, "圆通");
    addWaybill(1, "SF0041", "老客户", QDateTime::currentDateTime().addDays(-40));
    open();
    const std::pair<int, const char*> cases[] = {{1, "dbEdit_clientID"}, {2, "dbEditListNo"}};
    for (const auto& [company, focus] : cases) {
        SCOPED_TRACE(focus);
        ExecSQLParams("update shipType set isDefault=(ID=?)", {company});
        clickInto(edit("toName"));
        type(QStringLiteral("Buyer%1").arg(company));
        press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(window->editor().isEditing());
        press(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(focusName(), focus);
    }
}

// A new installation opens on a new waybill before there is any sender or
// company. Once the user has added them and is back, that waybill has them;
// one already being typed keeps what was typed.
TEST_F(EntryKeysTest, UntouchedNewWaybillTakesBooksAddedMeanwhile) {
    ExecSQL("delete from shipType");
    ExecSQL("delete from fromInfo");
    open();
    auto* company = window->findChild<QComboBox*>("comBoxEhShipType");
    auto* sender = window->findChild<QComboBox*>("cbxEhFromInfo");
    ASSERT_TRUE(window->editor().isInserting());
    EXPECT_EQ(company->count(), 0);

    visitAnotherWindow([] {
        addCompany(1, "顺丰", true);
        ShipTypeListChanged = true;
        addSender("总店", "杭州西湖路1号", true);
        SenderListChanged = true;
    });
    EXPECT_EQ(company->currentText(), "顺丰");
    EXPECT_EQ(sender->currentText(), "总店 杭州西湖路1号");
    EXPECT_EQ(edit("fromAdd")->text(), "杭州西湖路1号");
    EXPECT_TRUE(window->editor().isInserting());
    EXPECT_FALSE(window->editor().qryEdit().modified());
    settle();
    EXPECT_EQ(focusName(), "dbEditListNo") << "no number yet";

    type("SF0001");
    visitAnotherWindow([] {
        addCompany(2, "圆通");
        ShipTypeListChanged = true;
    });
    EXPECT_EQ(company->count(), 2);
    EXPECT_EQ(company->currentText(), "顺丰");
    EXPECT_EQ(window->findChild<QLineEdit*>("dbEditListNo")->text(), "SF0001");
    EXPECT_FALSE(ShipTypeListChanged);
}

// A day typed over the shown one is the waybill's date, also when Ctrl+S is
// pressed before the date box is left.
TEST_F(EntryKeysTest, ADayTypedIntoTheDateBoxIsSaved) {
    open();
    clickInto(edit("toName"));
    type("Buyer");
    auto* dates = window->findChild<QDateEdit*>("dtPic");
    auto* line = dates->findChild<QLineEdit*>();
    const QString shown = line->text();
    // The day: the two digits before the last character (日).
    const int x = 4 + line->fontMetrics().horizontalAdvance(shown.left(shown.size() - 2));
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    settle();
    const QDate before = dates->date();
    const int day = before.day() == 15 ? 16 : 15;
    type(QString::number(day));
    press(Qt::Key_S, Qt::ControlModifier);
    const QString saved = stored(window->editor().LastSavedID, "fdate");
    EXPECT_EQ(QDate::fromString(saved.left(10), Qt::ISODate),
              QDate(before.year(), before.month(), day))
        << saved.toStdString();
}

} // namespace
