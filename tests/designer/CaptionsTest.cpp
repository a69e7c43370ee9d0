#include "core/TdmMain.h"
#include "designer/TfrmBarCodeProp.h"
#include "designer/TfrmFmtDsn.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

// The designer's caption names the template as the template list does, not
// by its internal code.
TEST(DesignerCaptions, TheWindowIsNamedAfterTheTemplate) {
    TempAppDir dir;
    PrompterGuard prompter;
    TdmMain::PrepareDatabase();
    const QString code = TemplateStore::codeFor(TemplateStore::create(QStringLiteral("顺丰面单")));
    {
        TfrmFmtDsn dsn;
        dsn.LoadFormat(code);
        EXPECT_EQ(dsn.windowTitle(), QStringLiteral("Morrowin软件打印系统[顺丰面单]"));
    }
    TdmMain::closeConnection();
}

// The barcode dialog's options are plain Chinese, and the third one still
// sets the tall guard bars.
TEST(DesignerCaptions, BarcodeOptionsSpeakChinese) {
    TemplateBarcode barcode;
    TfrmBarCodeProp dialog(barcode, QString(), QString());
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
        EXPECT_FALSE(box->text().contains(latin)) << box->text().toStdString();
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        EXPECT_FALSE(group->title().contains(latin)) << group->title().toStdString();
    auto* tall = dialog.findChild<QCheckBox*>(QStringLiteral("chkTallGuardBars"));
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->text(), QStringLiteral("加高保护条"));
    tall->setChecked(!barcode.tallGuardBars);
    EXPECT_EQ(dialog.result().tallGuardBars, !barcode.tallGuardBars);
}

// At 1024 x 768 every printable item's name shows whole in the left panel.
TEST(DesignerCaptions, PrintableItemNamesAreNotCut) {
    TempAppDir dir;
    PrompterGuard prompter;
    TdmMain::PrepareDatabase();
    const QString code = TemplateStore::codeFor(TemplateStore::create(QStringLiteral("面单")));
    {
        TfrmFmtDsn dsn;
        dsn.FPrintItems = QStringLiteral(
            "收件人姓名;寄件人单位名称;收件人单位名称;收件人详细地址;寄件人联系电话号码");
        dsn.LoadFormat(code);
        dsn.resize(1024, 768);
        dsn.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dsn));
        const auto boxes =
            dsn.findChild<QGroupBox*>(QStringLiteral("gBoxPrintItems"))->findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), 5);
        for (const QCheckBox* box : boxes) {
            SCOPED_TRACE(box->text().toStdString());
            // The list's host widget sits in the scroll area's viewport.
            const QWidget* viewport = box->parentWidget()->parentWidget();
            EXPECT_GE(box->width(), box->sizeHint().width());
            EXPECT_LE(box->mapTo(viewport, QPoint(box->sizeHint().width(), 0)).x(),
                      viewport->width());
            EXPECT_EQ(box->toolTip(), box->text());
        }
    }
    TdmMain::closeConnection();
}
