#include "designer/PrinterCalibrationDialog.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types into a millimetre box as a person does: everything selected, then
// the number.
void type(QDoubleSpinBox* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    box->interpretText();
}

} // namespace

// The window shows what applies to the chosen printer and template, and
// stores the typed numbers for the printer or, ticked, for the template on
// it; unticked again, the template follows the printer.
TEST(PrinterCalibrationDialog, ShowsAndStoresPerPrinterOrTemplate) {
    TempAppDir dir;
    ASSERT_TRUE(PrinterCalibration::store("HP-1020", {}, PrintOffset{15, -5}));
    PrinterCalibrationDialog dialog({"Epson", "HP-1020"}, "HP-1020", "fmt_7");
    dialog.show();
    EXPECT_EQ(dialog.comBoxPrinters->currentText(), "HP-1020");
    EXPECT_DOUBLE_EQ(dialog.edX->value(), 1.5);
    EXPECT_DOUBLE_EQ(dialog.edY->value(), -0.5);
    EXPECT_FALSE(dialog.chkThisTemplate->isChecked());

    type(dialog.edX, "2.3");
    type(dialog.edY, "-1.1");
    dialog.chkThisTemplate->setChecked(true);
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(PrinterCalibration::stored("HP-1020", "fmt_7"), (PrintOffset{23, -11}));
    EXPECT_EQ(PrinterCalibration::stored("HP-1020"), (PrintOffset{15, -5}));

    // Another printer shows its own (none); coming back shows the template's.
    dialog.comBoxPrinters->setCurrentText("Epson");
    EXPECT_DOUBLE_EQ(dialog.edX->value(), 0);
    EXPECT_FALSE(dialog.chkThisTemplate->isChecked());
    dialog.comBoxPrinters->setCurrentText("HP-1020");
    EXPECT_DOUBLE_EQ(dialog.edX->value(), 2.3);
    EXPECT_TRUE(dialog.chkThisTemplate->isChecked());

    dialog.chkThisTemplate->setChecked(false);
    type(dialog.edX, "0.4");
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(PrinterCalibration::stored("HP-1020", "fmt_7"), std::nullopt);
    EXPECT_EQ(PrinterCalibration::offsetFor("HP-1020", "fmt_7"), (PrintOffset{4, -11}));
}
