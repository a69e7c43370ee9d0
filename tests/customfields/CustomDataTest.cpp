/*
 * Tests the option-data window, which edits and picks rows of the code/name tables behind items
 * whose input kind needs options. The fixture defines five items on the waybill and detail tables
 * and restarts so their option tables exist. Each test then opens the window through
 * TfrmCustomData::Create: with no field it is in maintenance mode, and with a field it chooses a
 * value of that field. The helpers find child widgets by object name, click buttons and read the
 * rgItems radio buttons. Options reads an option table straight from the database, so stored rows
 * can be checked apart from the window's dataset.
 */
#include "CustomFieldFixture.h"

#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "waybills/custom/TfrmCustomData.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// Returns each row as "code=name", ordered by code, e.g. "001=纸箱"; an empty table gives an empty
// list.
QStringList Options(const QString& table) {
    QStringList out;
    QSqlQuery q = OpenQuery(QStringLiteral("select FCode,FName from ") + table +
                            QStringLiteral(" order by FCode"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return out;
}

} // namespace

class CustomDataTest : public CustomFieldTest {
protected:
    void SetUp() override {
        CustomFieldTest::SetUp();
        // Sorted by table, then caption: 颜色 (detail) comes after the
        // waybill's items; 包装 exists in both tables.
        Define("expressList", "user_pppppp", "包装", "VarChar", 1);
        // Input kinds 1 and 2 get option tables while kind 0 does not, so 普通 never appears among
        // the window's items and four items are listed.
        Define("expressList", "user_qqqqqq", "件数", "Integer", 2);
        Define("expressList", "user_rrrrrr", "普通", "VarChar", 0);
        Define("expressDetail", "user_ssssss", "颜色", "VarChar", 2);
        Define("expressDetail", "user_tttttt", "包装", "VarChar", 1);
        // Option tables are made only when the schema step runs at start, so the definitions must
        // be followed by a restart; clearing drops any prompts from that start.
        Restart();
        prompter->clear();
    }
    void open(const QString& field = {}) {
        // Create returns null when there is nothing to maintain, so the assertion stops the
        // calling test here instead of using a null window.
        dlg = TfrmCustomData::Create(field);
        ASSERT_NE(dlg, nullptr);
    }
    template <class T> T* c(const char* name) const {
        // A missing widget is reported with its name as a non-fatal failure, and null is returned
        // to the caller.
        T* w = dlg->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { QTest::mouseClick(c<QPushButton>(name), Qt::LeftButton); }
    QStringList items() const {
        QStringList out;
        // Lists the buttons in child order and appends "*" to the checked one, e.g. "包装*".
        for (QRadioButton* r : c<QGroupBox>("rgItems")->findChildren<QRadioButton*>())
            out << r->text() + (r->isChecked() ? QStringLiteral("*") : QString());
        return out;
    }
    void add(const QString& name) {
        // The code is left as btnInsert proposes it, so consecutive adds on an empty table number
        // 001, 002, 003.
        click("btnInsert");
        dlg->Data()->setValue(QStringLiteral("FName"), name);
        click("btnPost");
    }
    std::unique_ptr<TfrmCustomData> dlg;
};

TEST_F(CustomDataTest, WithoutOptionItemsTheWindowDoesNotOpen) {
    // Only direct-input items remain, so both entry points refuse: Create returns null and Choose
    // returns 0, and each shows the same message, which makes two prompts.
    ExecSQL(QStringLiteral("delete from customField where fieldType in (1,2)"));
    EXPECT_EQ(TfrmCustomData::Create(), nullptr);
    EXPECT_EQ(TfrmCustomData::Choose(nullptr, QStringLiteral("user_pppppp")), 0);
    ASSERT_EQ(prompter->calls().size(), 2);
    EXPECT_EQ(prompter->texts(), QStringList(2, QStringLiteral("没有需要维护的可选项！")));
    EXPECT_EQ(prompter->last().caption, QStringLiteral("Morrowin软件"));
}

TEST_F(CustomDataTest, MaintenanceNumbersChecksAndDeletesOptions) {
    open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("可选项数据录入/修改/选择"));
    EXPECT_EQ(c<QPushButton>("btnClose")->text(), QStringLiteral("关闭"));
    EXPECT_TRUE(c<QGroupBox>("rgItems")->isEnabled());
    EXPECT_EQ(items(), (QStringList{"包装*", "颜色", "件数", "包装"}))
        << "the detail table's items sort before the waybill's";
    // With no field given the first item is checked, and it belongs to the detail table's 包装,
    // whose option table is user_tttttt.
    EXPECT_EQ(dlg->CurrentTable(), QStringLiteral("user_tttttt"));

    // A row missing its code or option stays in edit with the message.
    struct Case {
        const char* code; // nullptr: keep the proposed code
        const char* name;
        const char* message;
    };
    // An empty code and a name of spaces are refused, so the name is trimmed before it is checked.
    const Case refused[] = {{"", "纸箱", "编码不能为空！"}, {nullptr, "  ", "可选项不能为空！"}};
    for (const Case& k : refused) {
        prompter->clear();
        click("btnInsert");
        // On an empty table the proposed code is 001, even after an earlier refused insert was
        // cancelled.
        EXPECT_EQ(dlg->Data()->value(QStringLiteral("FCode")).toString(), QStringLiteral("001"));
        if (k.code)
            dlg->Data()->setValue(QStringLiteral("FCode"), QString::fromUtf8(k.code));
        dlg->Data()->setValue(QStringLiteral("FName"), QString::fromUtf8(k.name));
        click("btnPost");
        EXPECT_EQ(prompter->texts(), QStringList{QString::fromUtf8(k.message)});
        // A refused post leaves the row in Insert; cancelling it lets the next case start from
        // browse.
        EXPECT_EQ(dlg->Data()->state(), DataSet::State::Insert);
        click("btnCancel");
    }
    // Neither refused row reached the table.
    EXPECT_TRUE(Options(QStringLiteral("user_tttttt")).isEmpty());

    prompter->clear();
    add(QStringLiteral("纸箱"));
    add(QStringLiteral("木箱"));
    add(QStringLiteral("编织袋"));
    EXPECT_TRUE(prompter->calls().isEmpty());
    EXPECT_EQ(Options(QStringLiteral("user_tttttt")),
              (QStringList{"001=纸箱", "002=木箱", "003=编织袋"}));
    EXPECT_EQ(dlg->Data()->value(QStringLiteral("FName")).toString(), QStringLiteral("编织袋"))
        << "the posted row stays current after the re-read";
    EXPECT_EQ(c<QLabel>("lblFooter")->text(), QStringLiteral("共3条"));

    dlg->Data()->locate(QStringLiteral("FCode"), QStringLiteral("002"));
    // The No answer applies to the next question only; all three rows stay.
    prompter->answerNo();
    click("btnDelete");
    EXPECT_EQ(prompter->last().text, QStringLiteral("确实要删除当前数据吗？删除后将不可恢复！"));
    EXPECT_EQ(prompter->last().caption, QStringLiteral("询问"));
    EXPECT_EQ(Options(QStringLiteral("user_tttttt")).size(), 3);
    prompter->answerYes();
    click("btnDelete");
    // Deleting does not renumber, so 003 keeps its code after 002 is gone.
    EXPECT_EQ(Options(QStringLiteral("user_tttttt")), (QStringList{"001=纸箱", "003=编织袋"}));

    // Another item shows its own table; the pending edit is posted first.
    dlg->Data()->locate(QStringLiteral("FCode"), QStringLiteral("001"));
    // The change is not posted. Clicking the third button (件数, user_qqqqqq) switches tables, and
    // the edit must be posted to user_tttttt before the switch.
    dlg->Data()->setValue(QStringLiteral("FName"), QStringLiteral("纸箱（大）"));
    c<QGroupBox>("rgItems")->findChildren<QRadioButton*>().at(2)->click();
    EXPECT_EQ(dlg->CurrentTable(), QStringLiteral("user_qqqqqq"));
    EXPECT_EQ(Options(QStringLiteral("user_tttttt")).first(), QStringLiteral("001=纸箱（大）"));
    // Each option table numbers on its own, so the first row here is 001 again.
    add(QStringLiteral("5"));
    EXPECT_EQ(Options(QStringLiteral("user_qqqqqq")), QStringList{"001=5"});
}

TEST_F(CustomDataTest, ChoosingReturnsTheCurrentRowOfTheFieldsTable) {
    ExecSQL(QStringLiteral("insert into user_ssssss(FCode,FName) values('001','红')"));
    ExecSQL(QStringLiteral("insert into user_ssssss(FCode,FName) values('002','蓝')"));
    open(QStringLiteral("user_ssssss"));
    // When opened for a field the button reads 确定 and the items are disabled, so the user cannot
    // leave the field's table; the field's item 颜色 is checked.
    EXPECT_EQ(c<QPushButton>("btnClose")->text(), QStringLiteral("确定"));
    EXPECT_FALSE(c<QGroupBox>("rgItems")->isEnabled());
    EXPECT_EQ(items(), (QStringList{"包装", "颜色*", "件数", "包装"}));
    // The last row by code is 002 (蓝), and its ID is what closing must return.
    dlg->Data()->last();
    const int blue = dlg->Data()->value(QStringLiteral("ID")).toInt();
    EXPECT_GT(blue, 0);
    click("btnClose");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->CurrentID(), blue);

    // Closing posts what was typed; an empty table chooses 0.
    open(QStringLiteral("user_qqqqqq"));
    // An empty table has no current row, so the chosen ID is 0.
    EXPECT_EQ(dlg->CurrentID(), 0);
    click("btnInsert");
    // The row is still in Insert when the window closes; closing posts it as 001 and returns its
    // new ID.
    dlg->Data()->setValue(QStringLiteral("FName"), 12);
    click("btnClose");
    EXPECT_EQ(Options(QStringLiteral("user_qqqqqq")), QStringList{"001=12"});
    EXPECT_GT(dlg->CurrentID(), 0);

    // The waybill's 包装 shares its caption with the detail lines' 包装,
    // which sorts first and is the table shown.
    open(QStringLiteral("user_pppppp"));
    EXPECT_EQ(dlg->CurrentTable(), QStringLiteral("user_tttttt"));
}
