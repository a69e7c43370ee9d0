/*
 * Drives the quick-way definition dialog through its named push buttons and its row tool buttons,
 * and checks the QuickWayDefine table after each step. The fixture's prompts record each message
 * (kind, caption, text) and give the answer the test set before the click, so `prompts->last()` is
 * the message that click raised. The helpers find buttons by object name or by visible text, type
 * into the grid cell a row button opened, and read the status bar and a channel's stored rows. The
 * tests cover channels being added, made default and deleted; rows being added, edited, deleted
 * and renumbered; a built-in channel being restored; and the dialog being opened from the bill
 * list's quick-fill pane.
 */
#include "EditorFixture.h"

#include "waybills/TfrmBillList.h"
#include "waybills/TfrmQuickWayDefine.h"
#include "waybills/quickfillpane/QuickFillPane.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// The channel definitions, driven through the dialog's buttons with every
// message answered and read from the script.
class QuickWayDefineTest : public EditorFixture {
protected:
    // A gtest ASSERT inside a void helper only returns from the helper, so a missing button ends
    // this call but lets the test go on.
    void click(TfrmQuickWayDefine& dialog, const char* button) {
        auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // The row buttons, found by what they say.
    QToolButton* rowButton(TfrmQuickWayDefine& dialog, const char* text) {
        // The first tool button whose text equals the given UTF-8 text wins; if none matches, a
        // non-fatal failure is recorded and null is returned.
        for (QToolButton* b : dialog.findChildren<QToolButton*>())
            if (b->text() == QString::fromUtf8(text))
                return b;
        ADD_FAILURE() << text;
        return nullptr;
    }
    // Types into the cell the row buttons opened.
    void type(TfrmQuickWayDefine& dialog, const QString& text) {
        // The row buttons put a QLineEdit index widget on the grid's current cell. setText only
        // fills that editor, and the value reaches the table through the save button or the dialog
        // closing.
        auto* grid = dialog.findChild<QTableView*>("gridQW");
        auto* cell = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(cell, nullptr) << "no cell open for typing";
        cell->setText(text);
    }
    bool enabled(TfrmQuickWayDefine& dialog, const char* button) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(button))->isEnabled();
    }
    // The first QStatusBar child is read; it is empty when no message is shown.
    static QString status(TfrmQuickWayDefine& dialog) {
        return dialog.findChild<QStatusBar*>()->currentMessage();
    }
    // The rows of a channel as "row:definition:default", in order.
    static QString rows(const QString& channel) {
        // Rows come back ordered by FRow and joined by spaces. For example, two rows give "1:{0}:1
        // 2:{1}:1", and a channel with no rows gives "".
        QSqlQuery q = OpenQuery("select FRow,FDefine,isDefault from QuickWayDefine where FName=? "
                                "order by FRow",
                                {channel});
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + ':' + q.value(1).toString() + ':' +
                       q.value(2).toString();
        return out.join(' ');
    }
};

// When the dialog opens on a built-in channel, delete is off, restore is on and the row buttons
// are off.
TEST_F(QuickWayDefineTest, ChannelsAreAddedMadeDefaultAndDeleted) {
    TfrmQuickWayDefine dialog("淘宝");
    EXPECT_EQ(dialog.channel(), "淘宝");
    EXPECT_EQ(status(dialog), "当前自定义通道：[淘宝]，是否默认：[否]。");
    EXPECT_FALSE(enabled(dialog, "btnDel"));
    EXPECT_TRUE(enabled(dialog, "btnBackFormat"));
    EXPECT_FALSE(rowButton(dialog, "增加行")->isEnabled()) << "built-in rows are read-only";
    EXPECT_FALSE(rowButton(dialog, "修改行")->isEnabled());

    // With no answer scripted, the name prompt counts as cancelled, so only that one prompt is
    // recorded.
    click(dialog, "btnNew"); // cancelled
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->last().caption, "新增通道");
    EXPECT_EQ(prompts->last().text, "请输入通道名称：");
    const struct {
        const char* name;
        const char* message;
    } refused[] = {{"  ", "通道名称不能为空！"}, {"拍拍", "您输入的通道名称已存在，请更名！"}};
    for (const auto& r : refused) {
        prompts->answerText(r.name);
        click(dialog, "btnNew");
        EXPECT_EQ(prompts->last().text, r.message);
    }
    EXPECT_EQ(dialog.findChild<QComboBox*>("comBoxQW")->count(), 3);

    // A name containing an apostrophe is stored intact. The new channel becomes current with a
    // single empty, non-default row 1, and delete and the row buttons switch on while restore
    // switches off.
    prompts->answerText("it's");
    click(dialog, "btnNew");
    EXPECT_EQ(dialog.channel(), "it's");
    EXPECT_EQ(rows("it's"), "1::0");
    EXPECT_EQ(dialog.qryQW().recordCount(), 1);
    EXPECT_EQ(status(dialog), "当前自定义通道：[it's]，是否默认：[否]。");
    EXPECT_TRUE(enabled(dialog, "btnDel"));
    EXPECT_FALSE(enabled(dialog, "btnBackFormat"));
    EXPECT_TRUE(rowButton(dialog, "增加行")->isEnabled());

    // Another channel is made default directly in the table first. A sum of one afterwards shows
    // that setting a default clears every other default.
    ExecSQL("update QuickWayDefine set isDefault=1 where FName='拍拍'");
    click(dialog, "btnDefault");
    EXPECT_EQ(prompts->last().kind, "inform");
    EXPECT_EQ(prompts->last().caption, "提示");
    EXPECT_EQ(prompts->last().text, "成功将[it's]设为默认的自定义快速通道！");
    EXPECT_EQ(status(dialog), "当前自定义通道：[it's]，是否默认：[是]。");
    EXPECT_EQ(count("select sum(isDefault) from QuickWayDefine"), 1);
    EXPECT_EQ(rows("it's"), "1::1");

    // Declining the confirmation leaves the rows. Accepting removes all of the channel's rows, and
    // the dialog returns to the channel it was opened on with the combo back to three entries.
    prompts->answerNo();
    click(dialog, "btnDel");
    EXPECT_EQ(prompts->last().text, "确实要删除名称为[it's]的自定义快速通道吗？\r"
                                    "请务必谨慎操作，删除后将不可恢复！");
    EXPECT_EQ(rows("it's"), "1::1");
    prompts->answerYes();
    click(dialog, "btnDel");
    EXPECT_EQ(rows("it's"), "");
    EXPECT_EQ(dialog.channel(), "淘宝");
    EXPECT_EQ(dialog.findChild<QComboBox*>("comBoxQW")->count(), 3);
}

// The rows of 'other' are seeded beside the current channel to check that edits and renumbering
// touch only rows of the channel shown.
TEST_F(QuickWayDefineTest, RowsAreWrittenByChannelAndRowNumber) {
    ExecSQL("insert into QuickWayDefine(FName,FRow,FDefine,isDefault) values "
            "('mine',1,'{0}',1),('other',1,'x',0),('other',2,'y',0)");
    TfrmQuickWayDefine dialog("mine");
    dialog.show();
    DataSet& qry = dialog.qryQW();
    // A new row takes the next number, one past the existing row 1. While it is open, adding
    // another is disabled.
    rowButton(dialog, "增加行")->click();
    EXPECT_EQ(qry.value("FRow").toInt(), 2);
    EXPECT_FALSE(rowButton(dialog, "增加行")->isEnabled());
    type(dialog, "{1}");
    rowButton(dialog, "保存修改")->click();
    // The new row copies isDefault 1 from its default channel.
    EXPECT_EQ(rows("mine"), "1:{0}:1 2:{1}:1") << "a row of the default channel is default";

    // first() makes row 1 current, so the edit and delete buttons act on it and not on the row
    // just added.
    qry.first();
    rowButton(dialog, "修改行")->click();
    type(dialog, "{10}");
    rowButton(dialog, "保存修改")->click();
    EXPECT_EQ(rows("mine"), "1:{10}:1 2:{1}:1");
    EXPECT_EQ(rows("other"), "1:x:0 2:y:0");

    qry.first();
    prompts->answerNo();
    // Declining keeps both rows. Accepting deletes row 1 and moves the former row 2 down to number
    // 1.
    rowButton(dialog, "删除行")->click();
    EXPECT_EQ(prompts->last().text, "确实要删除该行格式定义吗？");
    EXPECT_EQ(rows("mine"), "1:{10}:1 2:{1}:1");
    prompts->answerYes();
    rowButton(dialog, "删除行")->click();
    EXPECT_EQ(rows("mine"), "1:{1}:1") << "renumbered";
    EXPECT_EQ(rows("other"), "1:x:0 2:y:0");
    ASSERT_EQ(qry.recordCount(), 1);
    EXPECT_EQ(qry.value("FRow").toInt(), 1);

    // Deleting the last remaining row is refused outright: the single recorded message is the
    // refusal, with no confirmation asked first.
    prompts->clear();
    rowButton(dialog, "删除行")->click();
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->last().text,
              "每个自定义通道至少应该有一行格式定义。\r现在只剩下一行，不允许再删除！");
    EXPECT_EQ(rows("mine"), "1:{1}:1");

    // An edit still open is not lost when the dialog closes.
    rowButton(dialog, "修改行")->click();
    type(dialog, "{4}");
    dialog.close();
    EXPECT_EQ(rows("mine"), "1:{4}:1");
}

// The built-in channel is first changed and made default so that restoring has something visible
// to undo.
TEST_F(QuickWayDefineTest, BuiltInChannelIsRestoredNotDefault) {
    ExecSQL("update QuickWayDefine set FDefine='{0}',isDefault=1 where FName='拍拍'");
    {
        TfrmQuickWayDefine dialog("拍拍");
        prompts->answerNo();
        click(dialog, "btnBackFormat");
        EXPECT_EQ(prompts->last().text, "是否确实要把“拍拍”快速通道还原为默认的格式？");
        EXPECT_EQ(rows("拍拍"), "1:{0}:1");
        prompts->answerYes();
        click(dialog, "btnBackFormat");
        // Restoring rewrites the channel's single row to its built-in format and clears isDefault,
        // which the status bar then reports.
        EXPECT_EQ(rows("拍拍"), "1:{0}，{4}，{3}，{1}，{5}:0");
        EXPECT_EQ(status(dialog), "当前自定义通道：[拍拍]，是否默认：[否]。");
    }
    // With the table empty, every channel button and the row add button are off and the status bar
    // stays blank.
    ExecSQL("delete from QuickWayDefine");
    TfrmQuickWayDefine empty("淘宝");
    for (const char* button : {"btnDel", "btnDefault", "btnBackFormat"})
        EXPECT_FALSE(enabled(empty, button)) << button;
    EXPECT_FALSE(rowButton(empty, "增加行")->isEnabled());
    EXPECT_EQ(status(empty), "");
}

// The zero-delay timer fires from the event loop running while the pane's button has the dialog
// open. The lambda then records the dialog's channel, adds a channel and closes the dialog; if no
// dialog is visible it does nothing and `opened` stays empty.
TEST_F(QuickWayDefineTest, OpenedFromThePaneOnItsChannelAndReadAgainAfter) {
    TfrmBillList window;
    window.show();
    auto* pane = window.findChild<QuickFillPane*>("tsQuickWay");
    ASSERT_NE(pane, nullptr);
    auto* channels = pane->findChild<QComboBox*>("comBoxQW");
    channels->setCurrentText("拍拍");
    QString opened;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TfrmQuickWayDefine*>(w);
                dialog && dialog->isVisible()) {
                opened = dialog->channel();
                prompts->answerText("新通道");
                dialog->btnNewClick();
                dialog->close();
            }
    });
    pane->findChild<QPushButton*>("btnSetQW")->click();
    EXPECT_EQ(opened, "拍拍");
    // After the dialog closes the pane rereads its channels, so the count goes from three to four
    // and includes the new name.
    EXPECT_EQ(channels->count(), 4);
    EXPECT_NE(channels->findText("新通道"), -1);
    EXPECT_EQ(pane->channel(), "淘宝") << "no default channel: 淘宝 is preselected";
}

} // namespace
