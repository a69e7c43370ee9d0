#include "designer/ElementPreview.h"
#include "designer/TZtBtnEdit.h"
#include "designer/TfrmBarCodeProp.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// The barcode dialog offers the 2-D kinds after the ten older ones; picking
// one shows it in the preview, greys out the options a 2-D code has not,
// and is what the dialog gives back.
TEST(BarcodeDialog, OffersTheTwoDimensionalKinds) {
    TemplateBarcode barcode;
    barcode.formula = QStringLiteral("单号+'|'+收件人姓名");
    TfrmBarCodeProp dialog(barcode, QString(), QString());
    QStringList listed;
    for (int i = 0; i < dialog.comBoxType->count(); ++i)
        listed << dialog.comBoxType->itemText(i);
    EXPECT_EQ(listed.mid(9), QStringList({"Code128", "QR Code", "Data Matrix", "PDF417"}));

    const auto* preview = static_cast<const ElementPreview*>(
        dialog.findChild<QWidget*>(QStringLiteral("barCodeEffect")));
    ASSERT_NE(preview, nullptr);
    const struct {
        BarcodeKind kind;
        bool options;
    } cases[] = {{BarcodeKind::QRCode, false},
                 {BarcodeKind::Code39, true},
                 {BarcodeKind::DataMatrix, false},
                 {BarcodeKind::PDF417, false},
                 {BarcodeKind::UPC_A, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(BarcodeTypeNames().at(int(c.kind)).toStdString());
        dialog.comBoxType->setCurrentIndex(int(c.kind));
        for (const QCheckBox* b :
             {dialog.chkCheckChar, dialog.chkShowCode, dialog.chkTallGuardBars})
            EXPECT_EQ(b->isEnabled(), c.options);
        ASSERT_EQ(preview->content().elements().size(), 1u);
        EXPECT_EQ(preview->content().elements().front().barcode()->type, c.kind);
        EXPECT_EQ(dialog.result().type, c.kind);
        EXPECT_EQ(dialog.result().formula, barcode.formula);
    }
}

} // namespace
