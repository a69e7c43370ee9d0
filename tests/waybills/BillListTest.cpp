#include "EditorFixture.h"

#include "core/ListChangeFlags.h"
#include "waybills/TfrmAddTotoInfo.h"
#include "waybills/TfrmBillList.h"
#include "waybills/TfrmtoInfo.h"
#include "widgets/DataSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The waybill window driven as a shop keeper does, offscreen, with every
// message answered from the script.
class BillListTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        addCompany(1, "顺丰", true);
        addCompany(2, "圆通");
        addWaybill(1, "SF0041", "老客户", QDateTime::currentDateTime().addDays(-30));
        addSender("总店", "杭州西湖路1号", true);
    }
    void open() {
        window = std::make_unique<TfrmBillList>();
        window->resize(1000, 700);
        window->show();
        // Keyboard shortcuts reach only the active window.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    template <class T = QWidget> T* find(const char* name) {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* column) {
        return find<QLineEdit>(QByteArray("dbEdit_").append(column).constData());
    }
    void type(const char* column, const QString& text) {
        QLineEdit* e = edit(column);
        e->setFocus();
        e->selectAll();
        // Chinese text arrives through the input method, not as key codes.
        e->insert(text);
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    bool enabled(const char* button) { return find<QPushButton>(button)->isEnabled(); }

    // Answers the next modal dialog with `act` once it is shown.
    template <class T> void whenShown(std::function<void(T&)> act) {
        QTimer::singleShot(0, [act] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) {
                    act(*dialog);
                    return;
                }
        });
    }

    std::unique_ptr<TfrmBillList> window;
};

TEST_F(BillListTest, LifeCycleOfAWaybillThroughTheWindow) {
    open();
    // An empty browse list (nothing in the last week): a new waybill with its defaults.
    EXPECT_EQ(find<QComboBox>("comBoxEhShipType")->currentText(), "顺丰");
    EXPECT_EQ(find<QLineEdit>("dbEditListNo")->text(), "SF0042");
    EXPECT_EQ(find<QComboBox>("cbxEhFromInfo")->currentText(), "总店 杭州西湖路1号");
    EXPECT_EQ(edit("fromAdd")->text(), "杭州西湖路1号");
    EXPECT_EQ(find<QDateEdit>("dtPic")->date(), QDate::currentDate());
    EXPECT_TRUE(enabled("dbBBtnSave"));
    EXPECT_FALSE(enabled("dbBBtnAppend"));
    EXPECT_FALSE(enabled("btnPrior"));

    // Another company proposes its own number.
    QComboBox* company = find<QComboBox>("comBoxEhShipType");
    company->setCurrentIndex(1);
    EXPECT_EQ(find<QLineEdit>("dbEditListNo")->text(), "");
    company->setCurrentIndex(0);
    EXPECT_EQ(find<QLineEdit>("dbEditListNo")->text(), "SF0042");

    type("toName", "王五");
    type("toAdd", "北京市海淀区");
    click("dbBBtnSave");
    EXPECT_TRUE(prompts->calls().isEmpty()) << prompts->texts().join('|').toStdString();
    const QString id = window->editor().LastSavedID;
    EXPECT_EQ(stored(id, "toName"), "王五");
    EXPECT_EQ(stored(id, "FNo"), "SF0042");
    EXPECT_FALSE(enabled("dbBBtnSave"));
    EXPECT_TRUE(enabled("dbBBtnEdit"));

    // Browse back to the old waybill and forward again.
    click("btnPrior");
    EXPECT_EQ(edit("toName")->text(), "老客户");
    click("btnPrior");
    EXPECT_FALSE(enabled("btnPrior")) << "the oldest waybill";
    EXPECT_TRUE(enabled("btnNext"));
    click("btnNext");
    EXPECT_EQ(edit("toName")->text(), "王五");
    click("btnNext");
    EXPECT_FALSE(enabled("btnNext")) << "the newest waybill";

    // Typing edits the waybill; Esc cancels the edit after asking.
    type("toAdd", "上海");
    EXPECT_FALSE(enabled("btnPrior"));
    prompts->answerNo();
    QTest::keyClick(edit("toAdd"), Qt::Key_Escape);
    EXPECT_TRUE(enabled("dbBBtnSave")) << "declined: still editing";
    prompts->answerYes();
    QTest::keyClick(edit("toAdd"), Qt::Key_Escape);
    EXPECT_EQ(edit("toAdd")->text(), "北京市海淀区");

    // Edit and save with the keyboard.
    type("toAdd", "上海");
    QTest::keyClick(edit("toAdd"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored(id, "toAdd"), "上海");
    EXPECT_EQ(count("select count(*) from expressList"), 2);

    // Delete, with its question.
    prompts->answerYes();
    click("dbBBtnDelete");
    EXPECT_EQ(prompts->last().text, "确实要删除该条记录吗？");
    EXPECT_EQ(count("select count(*) from expressList"), 1);
}

// Looking at the list, even deleting some of it, never drops what is being typed.
TEST_F(BillListTest, TypedWaybillSurvivesAVisitToTheList) {
    open();
    type("toName", "王五");
    window->showBrowsePage();
    window->editor().BulkChanged = true; // as after a bulk delete
    window->showEntryPage();
    EXPECT_EQ(edit("toName")->text(), "王五");
    EXPECT_TRUE(window->editor().isInserting());

    click("dbBBtnSave");
    const QString id = window->editor().LastSavedID;
    type("toName", "赵六");
    window->showBrowsePage();
    window->editor().BulkChanged = true;
    window->showEntryPage();
    EXPECT_EQ(edit("toName")->text(), "赵六");
    click("dbBBtnSave");
    EXPECT_EQ(stored(id, "toName"), "赵六");
}

TEST_F(BillListTest, KeyboardAloneEntersAWaybill) {
    open();
    // Ctrl+N starts another waybill after a save; Enter walks the fields.
    type("toName", "李四");
    QTest::keyClick(edit("toName"), Qt::Key_Return);
    EXPECT_TRUE(edit("toUnMPhone")->hasFocus() || QApplication::focusWidget() != edit("toName"));
    QTest::keyClick(edit("toName"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count("select count(*) from expressList where toName='李四'"), 1);
    QTest::keyClick(edit("toName"), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(window->editor().isInserting());
    EXPECT_EQ(find<QLineEdit>("dbEditListNo")->text(), "SF0043");
    EXPECT_EQ(edit("toName")->text(), "");

    // Cancelling the new waybill: the browse list has not been shown since
    // the start, when it was empty, so the editor stays empty.
    click("dbBBtnCancel");
    EXPECT_FALSE(window->editor().holdsRow());
    EXPECT_FALSE(enabled("dbBBtnEdit"));
    EXPECT_TRUE(enabled("dbBBtnAppend"));

    // The repeat question for the same recipient, declined.
    click("dbBBtnAppend");
    type("toName", "李四");
    prompts->answerNo();
    click("dbBBtnSave");
    EXPECT_TRUE(prompts->last().text.startsWith("在最近的30天时间里，"));
    EXPECT_EQ(count("select count(*) from expressList where toName='李四'"), 1);
    EXPECT_TRUE(enabled("dbBBtnSave"));
}

// Shop keepers type a waybill with Enter between the boxes, in the order
// their hands know: left to right, row by row, box by box.
TEST_F(BillListTest, EnterWalksTheBoxesRowByRow) {
    open();
    edit("fromAdd")->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited.join(u','),
              "dbEdit_fromAdd,dbEdit_fromCity,dbEdit_fromUnit,dbEdit_fromName,dbEdit_fromUNMPhone,"
              "dbEdit_fromMPhone,dbEdit_fromZip,dbEdit_fromMemo,btntoInfo,btnAddtoInfo,"
              "dbEdit_clientID,dbEdit_toCity,dbEdit_toAdd,dbEdit_toUnit,dbEdit_toName,"
              "dbEdit_toUnMPhone,dbEdit_toMphone,dbEdit_toZip,dbEdit_innerGoods,dbMemo_FMemo,"
              "dbMemo_FMemo2");
}

TEST_F(BillListTest, RecipientBookPickAndAdd) {
    ExecSQL("insert into toInfo(FType,toName,toAdd,toMphone,clientID) "
            "values('朋友','赵六','广州','137','tb_zl')");
    open();
    whenShown<TfrmtoInfo>([](TfrmtoInfo& book) {
        EXPECT_EQ(book.listType()->count(), 1);
        EXPECT_EQ(book.qrytoInfo().recordCount(), 1);
        book.accept();
    });
    click("btntoInfo");
    EXPECT_EQ(edit("toName")->text(), "赵六");
    EXPECT_EQ(edit("toMphone")->text(), "137");
    EXPECT_EQ(edit("clientID")->text(), "tb_zl");

    type("toName", "钱七");
    whenShown<TfrmAddTotoInfo>([](TfrmAddTotoInfo& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "添加到常用收件人列表");
        dialog.comBoxType()->setEditText("同事");
        dialog.findChild<QPushButton*>("btnOK")->click();
    });
    click("btnAddtoInfo");
    EXPECT_EQ(prompts->last().text, "添加常用收件人成功！");
    EXPECT_EQ(count("select count(*) from toInfo where toName='钱七' and FType='同事' "
                    "and toAdd='广州'"),
              1);
}

TEST_F(BillListTest, SenderBookChangeReachesTheNextWaybill) {
    open();
    window->editor().cancel();
    const int other = addSender("分店", "宁波", false);
    ExecSQL("update fromInfo set isDefault=0");
    ExecSQLParams("update fromInfo set isDefault=1 where ID=?", {other});
    SenderListChanged = true;
    click("dbBBtnAppend");
    EXPECT_EQ(find<QComboBox>("cbxEhFromInfo")->count(), 2);
    EXPECT_EQ(find<QComboBox>("cbxEhFromInfo")->currentText(), "分店 宁波");
    EXPECT_EQ(edit("fromAdd")->text(), "宁波");
    // Choosing the other sender in the combo fills its address.
    QComboBox* senders = find<QComboBox>("cbxEhFromInfo");
    senders->setCurrentIndex(0);
    emit senders->activated(0);
    EXPECT_EQ(edit("fromAdd")->text(), "杭州西湖路1号");
}

} // namespace
