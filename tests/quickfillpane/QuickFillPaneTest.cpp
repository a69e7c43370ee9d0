/*
 * Widget tests for QuickFillPane on a prepared database. The help label follows the channel combo
 * box in text and colour, and its shown or hidden state carries over to a new pane. Parsing pasted
 * text emits recipientParsed with a QuickFillResult. Oversized clipboard text is refused with a
 * warning. Children are found by object name, and PrompterGuard supplies a scripted prompter whose
 * recorded calls show which warnings the pane raised.
 */
#include "waybills/quickfillpane/QuickFillPane.h"

#include "core/DataRoutines.h"
#include "core/Settings.h"
#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "widgets/ShortcutWord.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class QuickFillPaneTest : public ::testing::Test {
protected:
    void SetUp() override { TdmMain::PrepareDatabase(); }
    void TearDown() override { TdmMain::closeConnection(); }
    TempAppDir dir;
    PrompterGuard prompter;

    // findChild returns nullptr for an unknown name, and the tests dereference the result at once.
    template <class W> static W* child(QWidget& pane, const char* name) {
        return pane.findChild<W*>(QString::fromLatin1(name));
    }
};

TEST_F(QuickFillPaneTest, HelpFollowsTheChannelAndRemembersItsState) {
    ExecSQL("insert into QuickWayDefine(FName,FRow,FDefine,isDefault) values ('mine',1,'{0}',0)");
    QuickFillPane pane;
    pane.show();
    auto* combo = child<QComboBox>(pane, "comBoxQW");
    auto* help = child<QLabel>(pane, "labQWHelp");
    // With no default row, the pane starts on the same channel that QuickWayChannels::Names
    // preselects.
    EXPECT_EQ(pane.channel(), "淘宝");
    const struct {
        const char* channel;
        const char* start;
        QColor colour;
    } cases[] = {
        {"淘宝", "　　该通道适用于普通淘宝卖家", Qt::blue},
        {"拍拍", "　　该通道适用于拍拍卖家", Qt::darkGreen},
        {"淘宝(发货管理)", "　　该通道适用于淘宝大卖家", Qt::darkRed},
        {"mine", "　　该快速通道格式可能是您自己定义的，没有相关操作说明。", Qt::black},
    };
    for (const auto& c : cases) {
        // Changing the combo text alone updates the help text and its colour; a user-defined
        // channel gets a generic text in black.
        combo->setCurrentText(c.channel);
        EXPECT_TRUE(help->text().startsWith(c.start)) << c.channel;
        EXPECT_EQ(help->palette().color(QPalette::WindowText), c.colour) << c.channel;
    }

    auto* toggle = child<QToolButton>(pane, "btnShowHideQWHelp");
    EXPECT_EQ(toggle->text(), "<");
    toggle->click();
    EXPECT_FALSE(pane.helpVisible());
    EXPECT_EQ(toggle->text(), ">");
    EXPECT_EQ(toggle->toolTip(), "显示帮助信息");
    // A new pane starts with the help hidden, so the state outlives the pane that set it.
    QuickFillPane again;
    EXPECT_FALSE(again.helpVisible());

    ExecSQL("delete from QuickWayDefine");
    // Help is shown first so that the label's text for an empty channel list can be checked.
    again.setHelpVisible(true);
    again.refreshChannels();
    EXPECT_TRUE(child<QLabel>(again, "labQWHelp")->text().startsWith("　　您还没有定义快速通道"));
}

TEST_F(QuickFillPaneTest, ParsingPastedTextHandsOverTheRecipient) {
    ExecSQL("update QuickWayDefine set isDefault=1 where FName='拍拍'");
    // The stored hotkey setting is what the one-key action's shortcut is built from, through
    // WordToShortcut.
    WriteComSys("HOTKEYONKEYIN", "16467", "16465");
    QuickFillPane pane;
    pane.show();
    EXPECT_EQ(pane.channel(), "拍拍");
    auto* text = child<QPlainTextEdit>(pane, "memo_QW");
    QSignalSpy spy(&pane, &QuickFillPane::recipientParsed);

    // The placeholder is never read as an order.
    EXPECT_EQ(text->toPlainText(), QString(QuickFillPane::Placeholder).replace('\r', '\n'));
    // Parsing while the placeholder is shown emits nothing and raises no warning.
    pane.parse();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(prompter->calls().isEmpty());

    QApplication::clipboard()->setText("李四，13900002222，广东省深圳市南山区，518000");
    QAction* oneKey = nullptr;
    for (QAction* a : pane.actions())
        if (a->text() == "一键填入")
            oneKey = a;
    ASSERT_TRUE(oneKey);
    EXPECT_EQ(oneKey->shortcut(), WordToShortcut(16467));
    // The action reads the clipboard, puts its text into the box and parses it under the default
    // channel set above.
    oneKey->trigger();
    ASSERT_EQ(spy.count(), 1);
    const auto result = spy.takeFirst().at(0).value<QuickFillResult>();
    EXPECT_EQ(result.value(QuickFillParser::Name), "李四");
    EXPECT_EQ(result.value(QuickFillParser::Phone), "13900002222");
    EXPECT_EQ(result.value(QuickFillParser::City), "广东 深圳");

    EXPECT_EQ(text->toPlainText(), "李四，13900002222，广东省深圳市南山区，518000");

    // A double click reads what the box holds now.
    text->setPlainText("\n\n");
    QTest::mouseDClick(text->viewport(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    text->setPlainText("只有一个词");
    // Help is hidden first so the test can see the failed parse show it again next to the warning.
    pane.setHelpVisible(false);
    QTest::mouseDClick(text->viewport(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().kind, "warn");
    EXPECT_EQ(prompter->last().caption, "警告");
    EXPECT_EQ(prompter->last().text, QuickFillParser::NothingFoundMessage);
    EXPECT_TRUE(pane.helpVisible());
}

// Ten megabytes copied out of a page (here on one line, as a page without
// line breaks comes) are no order: one-key paste and Ctrl+V into the box
// refuse them with a message at once and leave the box as it was, instead
// of holding the window for minutes while the box lays the text out.
TEST_F(QuickFillPaneTest, TenMegabytesArePastedNowhereAndTold) {
    ExecSQL("update QuickWayDefine set isDefault=1 where FName='拍拍'");
    QuickFillPane pane;
    pane.show();
    auto* text = child<QPlainTextEdit>(pane, "memo_QW");
    QSignalSpy spy(&pane, &QuickFillPane::recipientParsed);
    const QString order = QStringLiteral("李四，13900002222，广东省深圳市南山区，518000 ");
    // order is 32 characters long, so 10 * 1024 * 1024 / 2 / 32 = 163840 copies give 5242880
    // UTF-16 characters, ten megabytes.
    const QString huge = order.repeated(10 * 1024 * 1024 / 2 / order.size());
    const QString refusal = QuickFillParser::tooLongText(huge.size());
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("复制的内容太长（"))) << refusal.toStdString();
    QApplication::clipboard()->setText(huge);

    // The box holds the order beforehand, so the test can check that neither refused paste changed
    // it.
    text->setPlainText(order);
    pane.oneKeyAction()->trigger();
    text->setFocus();
    text->selectAll();
    // Ctrl+V over a full selection would replace the whole text if accepted.
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(text->toPlainText(), order);
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(prompter->calls().size(), 2);
    for (const ScriptedPrompter::Call& call : prompter->calls()) {
        EXPECT_EQ(call.kind, "warn");
        EXPECT_EQ(call.caption, "警告");
        EXPECT_EQ(call.text, refusal);
    }
    // An order of the largest size still goes in and is read.
    QApplication::clipboard()->setText(
        order + QString(QuickFillParser::MaxTextLength - order.size(), u' '));
    pane.oneKeyAction()->trigger();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(prompter->calls().size(), 2);
}

} // namespace
