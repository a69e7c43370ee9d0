/*
 * Exercises the designer's dialogs without showing them: each is built, its editors are set
 * directly, and its result is read back. Lengths pass between 96-per-inch pixels and tenths of a
 * millimetre through Units, and the label, grid and page dialogs rely on that conversion. The
 * column editor and every message box are replaced, so nothing modal blocks. The editor is
 * replaced by the editColumn hook, and the message boxes by the scripted prompter that
 * PrompterGuard installs, which records each prompt and gives scripted answers.
 */
#include "designer/ColumnList.h"
#include "designer/TFuncWizFrm.h"
#include "designer/TZtBtnEdit.h"
#include "designer/TfrmFmtClm.h"
#include "designer/TfrmFmtGd.h"
#include "designer/TfrmFmtLbl.h"
#include "designer/TfrmPageFmt.h"
#include "designer/TfrmSelect.h"
#include "designer/Units.h"
#include "support/ScriptedPrompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <gtest/gtest.h>

TEST(DesignerDialogs, LengthsInTenthsOfAMillimetre) {
    // 96 pixels is one inch, which is 25.4 mm or 254 tenths.
    EXPECT_DOUBLE_EQ(Units::toTenthMm(96), 254.0);
    // 100 tenths is 10 mm, or 37.8 pixels, which rounds to 38. 200 tenths gives 75.6, which rounds
    // to 76.
    EXPECT_EQ(Units::toPixels(100.0), 38);
    EXPECT_EQ(Units::toPixels(200.0), 76);

    TemplateLabel label;
    label.setRect(QRect(96, 10, 65, 17));
    label.formula = QStringLiteral("收件人");
    // With a label given, the dialog is the single form, filled from that label.
    TfrmFmtLbl dialog(&label, QString(), QString());
    // The left edge of 96 pixels is shown as 254.00, with two decimals.
    EXPECT_EQ(dialog.edLeft->text(), QStringLiteral("254.00"));
    // 100.00 tenths becomes 38 pixels in the result. The left box, left as shown, converts back to
    // exactly 96.
    dialog.edWid->setValue(100.0);
    dialog.chkLineBot->setChecked(true);
    dialog.edSuffix->setText(QStringLiteral("先生"));
    const TemplateLabel changed = dialog.result();
    EXPECT_EQ(changed.width, 38);
    EXPECT_EQ(changed.left, 96);
    EXPECT_TRUE(changed.drawBottom);
    EXPECT_EQ(changed.suffixText, QStringLiteral("先生"));
}

// The multiple form changes only what was entered: an empty size keeps each
// label's own.
TEST(DesignerDialogs, MultipleLabelsTakeOnlyWhatWasEntered) {
    // A null label selects the multiple form, whose size boxes start empty.
    TfrmFmtLbl dialog(nullptr, QString(), QString());
    dialog.edHgh->setValue(100.0);
    dialog.chkTransParent->setChecked(true);
    TemplateLabel label;
    label.setRect(QRect(5, 5, 70, 17));
    // applyCommon writes only the entered height, 100 tenths or 38 pixels, and the transparency.
    // The untouched width keeps 70.
    dialog.applyCommon(label);
    EXPECT_EQ(label.width, 70);
    EXPECT_EQ(label.height, 38);
    EXPECT_TRUE(label.transparent);
}

TEST(DesignerDialogs, PickerInsertsChosenItemsAtTheCaret) {
    QLineEdit target(QStringLiteral("[]"));
    target.setCursorPosition(1);
    // The type name picks row 1 of the type list. Items are split on ';', the text after '=' is
    // not shown, and the empty entry is dropped, so three items remain.
    TfrmSelect picker(QStringLiteral("标签数据项"), QStringLiteral("收件人;寄件人= x ;;电话"),
                      &target, QString());
    EXPECT_EQ(picker.typeList()->currentRow(), 1);
    ASSERT_EQ(picker.itemList()->count(), 3);
    EXPECT_EQ(picker.itemList()->item(1)->text(), QStringLiteral("寄件人"));
    // Items are selected out of order, yet they are inserted in list order, joined by '-', at the
    // caret between the brackets.
    picker.itemList()->clearSelection();
    picker.itemList()->item(2)->setSelected(true);
    picker.itemList()->item(0)->setSelected(true);
    picker.accept();
    EXPECT_EQ(target.text(), QStringLiteral("[收件人-电话]"));
    // The system list yields five pickable items.
    EXPECT_EQ(TfrmSelect::items(TfrmSelect::systemItems()).size(), 5);
}

TEST(DesignerDialogs, FunctionWizardBuildsCalls) {
    PrompterGuard prompter;
    const struct {
        const char* function;
        const char* e;
        const char* v1;
        const char* v2;
        const char* call;
    } cases[] = {
        {"SmallToBig", "", "金额", "", "SmallToBig(金额)"},
        {"if", "a>b", "1", "2", "if(a>b,1,2)"},
        {"Max", "", "a", "b", "Max(a,b)"},
        {"Spacer", "", "收件人", " ", "Spacer(收件人,' ')"},
        {"DateToChi", "日期", "yyyy", "", "DateToChi(日期,yyyy)"},
        {"CountByPage", "", "", "", "CountByPage()"},
    };
    for (const auto& c : cases) {
        // A fresh wizard is built for each case, so no case inherits another's choice.
        TFuncWizFrm wizard{QString(), QString()};
        // An argument typed for another function does not leak into this one.
        wizard.functions()->setCurrentRow(3);
        wizard.expression()->setText(QStringLiteral("stale"));
        const auto found =
            wizard.functions()->findItems(QString::fromUtf8(c.function), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        wizard.functions()->setCurrentItem(found.front());
        // When a case has no expression, the editor keeps whatever the switch of function left in
        // it. The expected call shows that "stale" never reaches the result.
        if (*c.e)
            wizard.expression()->setText(QString::fromUtf8(c.e));
        wizard.value1()->setText(QString::fromUtf8(c.v1));
        wizard.value2()->setText(QString::fromUtf8(c.v2));
        // Spacer quotes its second value in single quotes, if takes all three values, and
        // CountByPage takes none.
        EXPECT_EQ(wizard.result(), QString::fromUtf8(c.call)) << c.function;
    }
    TFuncWizFrm wizard{QString(), QString()};
    // Accepting with no function chosen prompts, and the result stays empty.
    wizard.accept();
    EXPECT_EQ(prompter->last().text, QStringLiteral("请选择一个函数！"));
    EXPECT_EQ(wizard.result(), QString());
}

TEST(DesignerDialogs, GridColumnsAddDeleteAndExchange) {
    PrompterGuard prompter;
    TemplateGrid grid;
    TfrmFmtGd dialog(grid, QString(), QString());
    std::optional<ColumnKind> presetKind;
    // The hook stands in for the modal column dialog. Returning true acts as OK, and the preset
    // kind is recorded before the edit.
    dialog.editColumn = [&](TfrmFmtClm& column) {
        presetKind = column.column().clmFlag;
        column.edCaption->setText(QStringLiteral("品名"));
        return true;
    };
    dialog.addColumn();
    EXPECT_EQ(*presetKind, ColumnKind::SingleTitle);
    ASSERT_EQ(dialog.columns().size(), 1u);
    // The preset 200.00 tenths becomes 76 pixels, as in Units::toPixels(200.0).
    EXPECT_EQ(dialog.columns()[0].width, 76) << "the preset 200.00 is 20 mm";
    EXPECT_EQ(dialog.columns()[0].capAlign, TemplateAlign::Center);

    // After a group member the next column is preset as one too.
    dialog.editColumn = [&](TfrmFmtClm& column) {
        presetKind = column.column().clmFlag;
        column.setKind(ColumnKind::GroupMember);
        column.edAuxCap->setText(QStringLiteral("不存"));
        column.edCaption->setText(QStringLiteral("数量"));
        return true;
    };
    dialog.addColumn();
    EXPECT_EQ(dialog.columns()[1].auxCap, QString()) << "a member has no upper title";
    dialog.editColumn = [&](TfrmFmtClm& column) {
        presetKind = column.column().clmFlag;
        column.edCaption->setText(QStringLiteral("单价"));
        return true;
    };
    dialog.addColumn();
    EXPECT_EQ(*presetKind, ColumnKind::GroupMember);

    // Dropped below the last entry: exchanged with the last.
    dialog.lstbHead->setCurrentRow(0);
    // A point far below the last entry maps to the last row, 2.
    const int below = dialog.lstbHead->dropRow(QPoint(5, 10000));
    EXPECT_EQ(below, 2);
    // Rows 0 and 2 swap and row 1 stays in place.
    dialog.exchange(0, below);
    EXPECT_EQ(dialog.columns()[2].caption, QStringLiteral("品名"));
    EXPECT_EQ(dialog.columns()[0].caption, QStringLiteral("单价"));

    // The confirmation is answered yes, so the deletion goes ahead.
    prompter->answerYes();
    dialog.lstbHead->setCurrentRow(2);
    dialog.deleteColumn();
    EXPECT_EQ(prompter->last().text, QStringLiteral("确认删除本栏目吗?"));
    EXPECT_EQ(dialog.lstbHead->currentRow(), 1) << "the last removed: the previous is selected";

    // With automatic row count, the result's bodyRowCount is 0.
    dialog.chkAutoRowCount->setChecked(true);
    const TemplateGrid result = dialog.result();
    EXPECT_EQ(result.bodyRowCount, 0);
    EXPECT_EQ(result.columns.size(), 2u);
    // The grid width is derived from its two remaining columns.
    EXPECT_EQ(result.width, result.computedWidth());
}

TEST(DesignerDialogs, PageDialogChecksSmallPaper) {
    const struct {
        int width, length;
        bool asks;
    } cases[] = {{450, 3000, true}, {500, 500, false}, {2300, 1270, false}};
    for (const auto& c : cases) {
        PrompterGuard prompter;
        prompter->answerNo();
        // The default page shows a width of 2100 tenths and automatic margins, which disable the
        // top margin editor.
        TfrmPageFmt dialog(TemplatePage(), TemplatePageSettings(), {});
        EXPECT_EQ(dialog.lbePaperWidth->value(), 2100);
        EXPECT_TRUE(dialog.chkAutoMgn->isChecked());
        EXPECT_FALSE(dialog.edTop->isEnabled());
        dialog.lbePaperWidth->setValue(c.width);
        dialog.lbePaperLength->setValue(c.length);
        dialog.accept();
        EXPECT_EQ(prompter->calls().size(), c.asks ? 1 : 0) << c.width;
        EXPECT_EQ(dialog.result(), c.asks ? QDialog::Rejected : QDialog::Accepted) << c.width;
        if (!c.asks) {
            // An accepted custom size is stored under paper code "256", with the width as a
            // decimal string.
            EXPECT_EQ(dialog.settings().paperSize, QStringLiteral("256"));
            EXPECT_EQ(dialog.settings().paperWidth, QString::number(c.width));
        }
    }
}

// An auto-sized label fits its text; a right-aligned one keeps its right edge.
TEST(DesignerDialogs, AutoSizeKeepsTheRightEdgeOfRightAlignedLabels) {
    for (TemplateAlign align : {TemplateAlign::Left, TemplateAlign::Right}) {
        TemplateLabel label;
        label.setRect(QRect(100, 50, 300, 40));
        label.font.height = -12;
        label.prefixText = QStringLiteral("收件人");
        label.alignment = align;
        label.autoSize = true;
        // autoSize shrinks the 300 x 40 box to its text. The top stays at 50 in both cases. A
        // right-aligned label keeps 100 + 300 = 400 as its right edge, and a left-aligned one
        // keeps 100 as its left.
        TfrmFmtLbl::autoSize(label);
        EXPECT_LT(label.width, 100);
        EXPECT_LT(label.height, 40);
        EXPECT_EQ(label.top, 50);
        if (align == TemplateAlign::Right)
            EXPECT_EQ(label.left + label.width, 400);
        else
            EXPECT_EQ(label.left, 100);
    }
}
