/*
 * Drives the company, sender and recipient books and the group dialog through their data sets and
 * handlers, without the mouse, and checks each effect with SQL counts against the fixture's
 * database. Each test builds its window on the stack, then appends, sets and posts rows through
 * the window's DataSet. Question boxes are answered from the fixture's prompt script, queued
 * before the call that asks. The process-wide flags ShipTypeListChanged and SenderListChanged are
 * cleared before a post, so the test sees whether that post raised them.
 */
#include "EditorFixture.h"

#include "core/ListChangeFlags.h"
#include "waybills/BookGrid.h"
#include "waybills/TfrmAddTotoInfo.h"
#include "waybills/TfrmExpressCompany.h"
#include "waybills/TfrmFormAdmin.h"
#include "waybills/TfrmtoInfo.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

using BooksTest = EditorFixture;

// Reads one field of every record as text, in record order, from row 0 to recordCount()-1; an
// empty data set gives an empty list.
QStringList column(DataSet& ds, const char* field) {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.value(r, ds.fieldIndex(field)).toString();
    return out;
}

// Covers how company keys are handed out and reused, the single default company, and the refusal
// of a key past 254.
TEST_F(BooksTest, CompanyKeysAndTheDefaultCompany) {
    TfrmExpressCompany window;
    DataSet& ec = window.qryEC();
    for (const char* name : {"顺丰", "圆通", "中通"}) {
        ec.append();
        ec.setValue("shipName", QString::fromUtf8(name));
        // Cleared before each post, so the expectation below shows that this post raised the flag.
        ShipTypeListChanged = false;
        ec.post();
        EXPECT_TRUE(ShipTypeListChanged);
    }
    // The three posts in this loop leave 3 as the largest key.
    EXPECT_EQ(count("select max(ID) from shipType"), 3);
    // After post the data set stays on the appended row, here the last one added.
    EXPECT_EQ(ec.value("shipName").toString(), "中通") << "the new company stays current";
    // The row count sits under the grid, clear of the buttons above it.
    window.show();
    const BookGrid* grid = window.findChild<BookGrid*>();
    ASSERT_TRUE(grid);
    // The footer counts the rows, here the three companies just posted.
    EXPECT_EQ(grid->footer()->text(), "共 3 条");
    // A footer top at or below the grid's bottom edge means the footer is laid out under the grid,
    // not over it.
    EXPECT_GE(grid->footer()->y(), grid->geometry().bottom());
    // Queued before remove so the confirmation is answered yes; the row removed is the current
    // one, the third company.
    prompts->answerYes();
    ec.remove();
    EXPECT_EQ(prompts->last().text, "是否确认要执行删除操作？删除后将不可恢复！！！");
    ec.append();
    ec.setValue("shipName", "韵达");
    ec.post();
    // The next company after the removal is given key 3 again.
    EXPECT_EQ(count("select ID from shipType where shipName='韵达'"), 3) << "3 is free again";

    // The default company: one at a time; "取消默认" only on the default one.
    ec.locate("shipName", "圆通");
    // With false the call makes the current company the default; making a second one default
    // clears the first.
    window.nUnSetClick(false);
    ec.locate("shipName", "顺丰");
    window.nUnSetClick(false);
    EXPECT_EQ(count("select ID from shipType where isDefault=1"), 1);
    // The current row is the last one made default, and its isDefault column is displayed as "是".
    EXPECT_EQ(ec.displayText(ec.recNo(), ec.fieldIndex("isDefault")), "是");
    ec.locate("shipName", "圆通");
    // Clearing the default on a company that is not the default changes nothing: one default
    // remains.
    window.nUnSetClick(true);
    EXPECT_EQ(count("select count(*) from shipType where isDefault=1"), 1);
    ec.locate("shipName", "顺丰");
    // Clearing it on the default company leaves none.
    window.nUnSetClick(true);
    EXPECT_EQ(count("select count(*) from shipType where isDefault=1"), 0);

    // The key is a byte: 254 companies at most.
    ExecSQL("update shipType set ID=254 where shipName='韵达'");
    // requery makes the data set read the key changed behind its back, so the next key would be
    // 255.
    window.qryEC().requery();
    ec.append();
    ec.setValue("shipName", "第255家");
    EXPECT_THROW(ec.post(), AppError);
    // The failed post keeps the row in Insert state, so the name can still be changed and the post
    // retried.
    EXPECT_EQ(ec.state(), DataSet::State::Insert) << "the new row stays in edit";
}

// Covers the required sender name, the first sender becoming the default, and defaults set by
// name.
TEST_F(BooksTest, SenderBookKeepsOneDefault) {
    TfrmFormAdmin window;
    DataSet& fa = window.qryFA();
    EXPECT_FALSE(window.btnSetDefault()->isEnabled());
    fa.append();
    // Posting a blank sender must throw AppError with its message; reaching the next line means it
    // was stored.
    try {
        fa.post();
        ADD_FAILURE() << "a sender without a name was saved";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "请输入发件人再保存！");
    }
    // After the failed post the row is still being inserted, so the fields can be filled and
    // posted again.
    SenderListChanged = false;
    fa.setValue("fromName", "总店");
    fa.setValue("fromAdd", "杭州");
    fa.post();
    EXPECT_TRUE(SenderListChanged);
    EXPECT_EQ(count("select isDefault from fromInfo where FName='总店'"), 1)
        << "the first sender is the default";
    // The same name twice, so the set-default step below can show that it works by name.
    for (const char* name : {"分店", "分店"}) {
        fa.append();
        fa.setValue("fromName", QString::fromUtf8(name));
        fa.post();
    }
    // Only the first sender is the default; the later ones are posted without it.
    EXPECT_EQ(count("select count(*) from fromInfo where isDefault=1"), 1);
    EXPECT_EQ(column(fa, "FName"), (QStringList{"总店", "分店", "分店"}));

    // Both senders of the same name become default together.
    fa.last();
    // The last row is the second "分店"; both rows of that name become default and "总店" loses it,
    // giving 2 defaults in all.
    window.btnSetDefaultClick();
    EXPECT_EQ(count("select count(*) from fromInfo where isDefault=1 and FName='分店'"), 2);
    EXPECT_EQ(count("select count(*) from fromInfo where isDefault=1"), 2);

    // Answering no makes remove throw Abort, and all three rows stay.
    prompts->answerNo();
    EXPECT_THROW(fa.remove(), Abort);
    EXPECT_EQ(prompts->last().text, "确认要删除这个发件地址吗？删除后将不可恢复。");
    EXPECT_EQ(count("select count(*) from fromInfo"), 3);
}

TEST_F(BooksTest, RecipientBookGroups) {
    ExecSQL("insert into toInfo(FType,toName) values('',  '无组甲')");
    ExecSQL("insert into toInfo(FType,toName) values(null,'无组乙')");
    // The doubled quote stores a group name with an apostrophe, "O'Neil家".
    ExecSQL("insert into toInfo(FType,toName) values('O''Neil家','丙')");
    {
        // One group: the recipients without a group join it.
        TfrmtoInfo book;
        EXPECT_EQ(book.listType()->count(), 1);
        EXPECT_EQ(book.qrytoInfo().recordCount(), 3);
    }
    ExecSQL("update toInfo set FType='' where toName='丙'");
    ExecSQL("insert into toInfo(FType,toName) values('朋友','丁')");
    TfrmtoInfo book;
    QStringList groups;
    for (int i = 0; i < book.listType()->count(); ++i)
        groups << book.listType()->item(i)->text();
    EXPECT_EQ(groups, (QStringList{"O'Neil家", "我的分类", "朋友"}));
    EXPECT_EQ(column(book.qrytoInfo(), "toName"), (QStringList{"无组乙", "无组甲"}))
        << "the first group is shown";
    // listTypeClick is called after setCurrentRow, as a click would do, before the data set is
    // read.
    book.listType()->setCurrentRow(1);
    book.listTypeClick();
    EXPECT_EQ(column(book.qrytoInfo(), "toName"), QStringList{"丙"});

    // Deleting the last recipient of a group refreshes the groups.
    prompts->answerYes();
    // 丙 is the only recipient listed for that group, so after its deletion the group list drops
    // from three entries to two.
    book.qrytoInfo().remove();
    EXPECT_EQ(prompts->last().text, "确认要删除当前记录吗？");
    EXPECT_EQ(book.listType()->count(), 2);
}

TEST_F(BooksTest, GroupDialogNeedsAGroup) {
    ExecSQL("insert into toInfo(FType,toName) values('朋友','甲')");
    TfrmAddTotoInfo dialog(QStringLiteral("移动/设置分类"));
    EXPECT_EQ(dialog.comBoxType()->count(), 1);
    dialog.show();
    // OK with no group chosen or typed shows the message and leaves the dialog open.
    dialog.findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(prompts->last().text, "请选择或输入一个收件人分类！");
    EXPECT_TRUE(dialog.isVisible());
    dialog.comBoxType()->setEditText("家人");
    dialog.findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // group() returns the text typed into the combo, even when the list did not offer it.
    EXPECT_EQ(dialog.group(), "家人");
}

} // namespace
