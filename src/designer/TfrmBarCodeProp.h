#pragma once

#include "printing/template/Template.h"

#include <QDialog>

class ElementPreview;
class QCheckBox;
class QComboBox;
class TZtBtnEdit;

// "条码属性": data source, symbology and options of a barcode, with a live
// preview drawn by the same code that prints it.
class TfrmBarCodeProp : public QDialog {
public:
    TfrmBarCodeProp(const TemplateBarcode& barcode, const QString& mainItems,
                    const QString& detailItems, QWidget* parent = nullptr);

    TemplateBarcode result() const;

    TZtBtnEdit* edFml;
    QComboBox* comBoxType;
    QCheckBox* chkCheckChar;
    QCheckBox* chkShowCode;
    QCheckBox* chkTallGuardBars;

private:
    void updatePreview();

    TemplateBarcode m_barcode;
    ElementPreview* barCodeEffect;
};
