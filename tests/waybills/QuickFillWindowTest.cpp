/*
 * Drives quick fill through a shown TfrmBillList: an order goes into the pane's box, or into the
 * clipboard followed by Ctrl+Q, and the tests check the editor's fields, the prompts raised and
 * the stored rows. SetUp seeds a default company and sender, one waybill of today with a memo, a
 * unit and a customer id, and two quick-fill rule sets. Field values are read either from the
 * window's line edits or from the editor's record, which also covers columns without an edit.
 * Quick fill only fills the editor; rows change only after an explicit save.
 */
#include "EditorFixture.h"

#include "waybills/TfrmBillList.h"
#include "waybills/quickfillpane/QuickFillPane.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

namespace {

// Quick fill as the shop keeper uses it: an order pasted into the waybill
// window's pane, or copied and fetched with the shortcut, lands in the
// waybill editor, which is left for the user to check and save.
class QuickFillWindowTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        addCompany(1, "顺丰", true);
        addSender("总店", "杭州西湖路1号", true);
        // storedId is the waybill that the first test expects to find untouched and that the last
        // test edits in place.
        storedId = addWaybill(1, "SF0041", "老客户", QDateTime::currentDateTime(), "tb_old");
        // A memo and a unit are stored so the editing test can show that blanks in the order
        // overwrite them.
        ExecSQLParams("update expressList set FMemo='旧备注',toUnit='旧单位' where ID=?",
                      {storedId});
        // Rule set 'mine' has three rows and 'bad' has one; the third test expects the {12} row to
        // be refused with the format warning.
        ExecSQL("insert into QuickWayDefine(FName,FRow,FDefine,isDefault) values "
                "('mine',1,'{0}',0),('mine',2,'{1}',0),('mine',3,'{4}',0),"
                "('bad',1,'{12}',0)");
        window = std::make_unique<TfrmBillList>();
        window->resize(1000, 700);
        window->show();
        // The window must be active for the Ctrl+Q key click in the first test to reach its
        // shortcut.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        pane = window->findChild<QuickFillPane*>("tsQuickWay");
        ASSERT_NE(pane, nullptr);
    }
    QString text(const char* column) const {
        auto* e = window->findChild<QLineEdit*>(QByteArray("dbEdit_").append(column));
        // "<no edit>" makes a wrong column name fail visibly instead of comparing an empty text.
        return e ? e->text() : QStringLiteral("<no edit>");
    }
    QString value(const char* column) {
        // Reads the editor's record rather than a widget, so FNo, FMemo and ID can be checked too.
        return window->editor().qryEdit().value(column).toString();
    }
    // Pastes into the box and double-clicks it, as the pane's hint says.
    void pasteAndDoubleClick(const QString& channel, const QString& order) {
        // The channel is chosen by its text, and the double-click on the viewport is what starts
        // the parse.
        pane->findChild<QComboBox*>("comBoxQW")->setCurrentText(channel);
        auto* box = pane->findChild<QPlainTextEdit*>("memo_QW");
        box->setFocus();
        box->setPlainText(order);
        QTest::mouseDClick(box->viewport(), Qt::LeftButton);
    }

    int storedId = 0;
    std::unique_ptr<TfrmBillList> window;
    QuickFillPane* pane = nullptr;
};

TEST_F(QuickFillWindowTest, ShortcutReadsAFullTaobaoPageIntoANewWaybill) {
    // The stored waybill of today is in the editor; the user is on the
    // browse page with the goods lines showing below the entry page.
    EXPECT_EQ(text("toName"), "老客户");
    // The bottom tabs start on index 1 and the browse page is showing, so the test sees Ctrl+Q
    // switch to the entry page and to the pane's tab.
    auto* bottom = window->findChild<QTabWidget*>("pgCtlBottom");
    bottom->setCurrentIndex(1);
    window->showBrowsePage();

    // The page is built from header lines, then 14 filler lines with every fourth one empty, then
    // the address line, which has a tab and trailing text, a padded buyer message, and a closing
    // line, all joined with CRLF.
    QStringList page{"卖家中心", "交易管理", "买家昵称：tb_buyer 旺旺在线"};
    for (int i = 0; i < 14; ++i)
        page << (i % 4 == 0 ? QString() : QStringLiteral("订单信息第%1行").arg(i));
    page << "收货地址：\t张三，13800001111，浙江省杭州市西湖区文三路1号，310000"
            "一键免拨号轻松与买家电话沟通~"
         << "买家留言：  请尽快发货 "
         << "物流信息";
    QApplication::clipboard()->setText(page.join("\r\n"));
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);

    EXPECT_TRUE(prompts->calls().isEmpty()) << prompts->texts().join('|').toStdString();
    EXPECT_TRUE(window->findChild<QWidget*>("tsIn")->isVisible());
    EXPECT_EQ(bottom->currentWidget(), pane);
    EXPECT_TRUE(window->editor().isInserting());
    const struct {
        const char* column;
        const char* expected;
    } filled[] = {
        {"toName", "张三"},       {"toMphone", "13800001111"},
        {"toUnMPhone", ""},       {"toAdd", "浙江省杭州市西湖区文三路1号"},
        {"toZip", "310000"},      {"toCity", "浙江 杭州"},
        {"clientID", "tb_buyer"}, {"FMemo", "请尽快发货"},
        {"FNo", "SF0042"},        {"fromName", "总店"},
    };
    for (const auto& f : filled)
        EXPECT_EQ(value(f.column), f.expected) << f.column;
    EXPECT_EQ(text("toCity"), "浙江 杭州");
    // The pane keeps only the address part, with the tab and the trailing text dropped.
    EXPECT_EQ(pane->findChild<QPlainTextEdit*>("memo_QW")->toPlainText(),
              "张三，13800001111，浙江省杭州市西湖区文三路1号，310000");
    EXPECT_EQ(count("select count(*) from expressList"), 1) << "quick fill never saves";
    EXPECT_EQ(stored(storedId, "toName"), "老客户");
}

TEST_F(QuickFillWindowTest, DestinationAndPhoneRulesReachTheEditor) {
    const struct {
        const char* channel;
        const char* order;
        const char* toName;
        const char* toCity;
        const char* toUnMPhone;
        const char* toMphone;
    } cases[] = {
        // One rule row and three commas: the second field is the fixed-line phone.
        {"拍拍", "李四，13900002222，广东省深圳市南山区，518000", "李四", "广东 深圳",
         "13900002222", ""},
        {"mine", "王五\n北京市朝阳区建国路1号\n联系电话：010-66668888", "王五", "北京",
         "010-66668888", ""},
        {"mine", "赵六\n\n广西壮族自治区南宁市青秀区\n联系电话：13712345678", "赵六", "广西 南宁",
         "", "13712345678"},
        {"mine", "钱七\n黑龙江省哈尔滨市南岗区\n13600001111", "钱七", "黑龙江 哈尔滨", "",
         "13600001111"},
        {"mine", "孙八\n上海市浦东新区\n13500000000", "孙八", "上海", "", "13500000000"},
    };
    // Every case fills the same new waybill, so the table still holds only the stored row at the
    // end.
    for (const auto& c : cases) {
        pasteAndDoubleClick(c.channel, c.order);
        EXPECT_TRUE(prompts->calls().isEmpty()) << prompts->texts().join('|').toStdString();
        EXPECT_EQ(text("toName"), c.toName) << c.order;
        EXPECT_EQ(text("toCity"), c.toCity) << c.order;
        EXPECT_EQ(text("toUnMPhone"), c.toUnMPhone) << c.order;
        EXPECT_EQ(text("toMphone"), c.toMphone) << c.order;
    }
    EXPECT_TRUE(window->editor().isInserting());
    EXPECT_EQ(count("select count(*) from expressList"), 1);
}

TEST_F(QuickFillWindowTest, NothingRecognisedOrAFaultyRuleWritesNothing) {
    // Help is hidden first so that the check below shows the warning turning it back on.
    pane->setHelpVisible(false);
    pasteAndDoubleClick("mine", "只有姓名");
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->last().kind, "warn");
    EXPECT_EQ(prompts->last().caption, "警告");
    EXPECT_EQ(prompts->last().text,
              "系统没有解析出任何收货信息，您的操作可能有误。\r请仔细察看通道左侧帮助文字并按要求"
              "操作！");
    EXPECT_TRUE(pane->helpVisible());
    // The new waybill started before parsing stays, empty.
    EXPECT_TRUE(window->editor().isInserting());
    EXPECT_EQ(text("toName"), "");
    // The number was proposed when the new waybill was started, before parsing found nothing.
    EXPECT_EQ(value("FNo"), "SF0042");

    prompts->clear();
    pasteAndDoubleClick("bad", "张三");
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->last().caption, "Morrowin软件");
    EXPECT_EQ(prompts->last().text, "快速通道格式设置有误，{}内必须是一个有效的项目号。");
    EXPECT_EQ(text("toName"), "");

    // A blank box does nothing at all.
    prompts->clear();
    // Whitespace only counts as blank: no prompt is raised and nothing is parsed.
    pasteAndDoubleClick("mine", " \n\t\n");
    EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(QuickFillWindowTest, AWaybillBeingEditedTakesTheOrderButKeepsItsCustomerId) {
    EXPECT_EQ(value("clientID"), "tb_old");
    // The stored waybill is put into edit mode, so the fill must change that row rather than start
    // a new one.
    window->editor().edit();
    pasteAndDoubleClick("mine", "新客户\n上海市浦东新区世纪大道1号");
    EXPECT_FALSE(window->editor().isInserting());
    EXPECT_TRUE(window->editor().isEditing());
    EXPECT_EQ(value("ID"), QString::number(storedId));
    EXPECT_EQ(text("toName"), "新客户");
    EXPECT_EQ(text("toCity"), "上海");
    // Blanks overwrite: the order is taken whole.
    EXPECT_EQ(text("toUnit"), "");
    EXPECT_EQ(value("FMemo"), "");
    EXPECT_EQ(text("clientID"), "tb_old");

    // Saving updates the same ID; the count stays at 1 and clientID stays tb_old.
    ASSERT_TRUE(window->editor().save());
    EXPECT_EQ(count("select count(*) from expressList"), 1);
    EXPECT_EQ(stored(storedId, "toName"), "新客户");
    EXPECT_EQ(stored(storedId, "clientID"), "tb_old");
}

} // namespace
