/*
 * Edits a barcode element: the constructor fills the widgets from the given barcode, and result
 * copies that barcode and overwrites only the formula, type and three options, so its position,
 * size and font carry through. The type list and the stored type meet through the list index both
 * ways. The preview redraws when the type or an option changes.
 */
#include "designer/TfrmBarCodeProp.h"

#include "designer/ElementPreview.h"
#include "designer/OptionGroups.h"
#include "designer/TZtBtnEdit.h"
#include "designer/TfrmSelect.h"
#include "printing/barcode/BarcodePainter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

TfrmBarCodeProp::TfrmBarCodeProp(const TemplateBarcode& barcode, const QString& mainItems,
                                 const QString& detailItems, QWidget* parent)
    : QDialog(parent), m_barcode(barcode) {
    setObjectName(QStringLiteral("frmBarCodeProp"));
    setWindowTitle(QStringLiteral("条码属性"));
    auto* layout = new QVBoxLayout(this);
    auto* first = new QGroupBox(this);
    auto* form = new QFormLayout(first);
    edFml = new TZtBtnEdit(first);
    edFml->setObjectName(QStringLiteral("edFml"));
    edFml->setText(barcode.formula);
    // The button opens the data item picker with edFml as its target.
    connect(edFml->addButton(QStringLiteral("…"), QStringLiteral("设置数据来源")),
            &QAction::triggered, this, [this, mainItems, detailItems] {
                TfrmSelect::pick(this, QStringLiteral("条码数据项"), mainItems, edFml, detailItems);
            });
    comBoxType = new QComboBox(first);
    comBoxType->setObjectName(QStringLiteral("comBoxType"));
    comBoxType->addItems(BarcodeTypeNames());
    // The combo's index is the barcode type's enum value, and BarcodeTypeFromIndex maps it back in
    // result.
    comBoxType->setCurrentIndex(int(barcode.type));
    form->addRow(QStringLiteral("数据来源"), edFml);
    form->addRow(QStringLiteral("条码类型"), comBoxType);
    layout->addWidget(first);

    auto* options = new QGroupBox(QStringLiteral("选项"), this);
    auto* optionsLayout = new QHBoxLayout(options);
    chkCheckChar = new QCheckBox(QStringLiteral("检验和"), options);
    chkCheckChar->setObjectName(QStringLiteral("chkCheckChar"));
    chkShowCode = new QCheckBox(QStringLiteral("目读数字"), options);
    chkShowCode->setObjectName(QStringLiteral("chkShowCode"));
    chkTallGuardBars = new QCheckBox(QStringLiteral("加高保护条"), options);
    chkTallGuardBars->setObjectName(QStringLiteral("chkTallGuardBars"));
    chkCheckChar->setChecked(barcode.checkChar);
    chkShowCode->setChecked(barcode.showCode);
    chkTallGuardBars->setChecked(barcode.tallGuardBars);
    for (QCheckBox* b : {chkCheckChar, chkShowCode, chkTallGuardBars})
        optionsLayout->addWidget(b);
    layout->addWidget(options);

    barCodeEffect = new ElementPreview(this);
    barCodeEffect->setObjectName(QStringLiteral("barCodeEffect"));
    barCodeEffect->setMinimumSize(260, 110);
    layout->addWidget(barCodeEffect, 1);
    OptionGroups::addButtons(this, layout, QStringLiteral("btnOk"), QStringLiteral("btnCancel"));

    connect(comBoxType, &QComboBox::currentIndexChanged, this, &TfrmBarCodeProp::updatePreview);
    for (QCheckBox* b : {chkCheckChar, chkShowCode, chkTallGuardBars})
        connect(b, &QCheckBox::toggled, this, &TfrmBarCodeProp::updatePreview);
    // Runs once so that the options' enabled state and the preview match the starting barcode.
    updatePreview();
}

TemplateBarcode TfrmBarCodeProp::result() const {
    TemplateBarcode b = m_barcode;
    b.formula = edFml->text();
    b.type = BarcodeTypeFromIndex(comBoxType->currentIndex());
    b.checkChar = chkCheckChar->isChecked();
    b.showCode = chkShowCode->isChecked();
    b.tallGuardBars = chkTallGuardBars->isChecked();
    return b;
}

void TfrmBarCodeProp::updatePreview() {
    // A 2-D code has no check character, digits or guard bars to choose.
    const bool linear = !IsMatrixBarcode(BarcodeTypeFromIndex(comBoxType->currentIndex()));
    for (QCheckBox* b : {chkCheckChar, chkShowCode, chkTallGuardBars})
        b->setEnabled(linear);
    TemplateBarcode preview = result();
    // The preview always draws at 240 by 90, whatever the element's size, inside the preview's 260
    // by 110 minimum.
    preview.width = 240;
    preview.height = 90;
    // Only the type and the three options are wired to this; typing in the data source does not
    // redraw.
    barCodeEffect->setElement(preview);
}
