#pragma once

#include "printing/template/Template.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class TZtBtnEdit;

// "栏目属性设置": one grid column; filled and read by the grid dialog.
class TfrmFmtClm : public QDialog {
public:
    TfrmFmtClm(bool allowSum, const QString& mainItems, const QString& detailItems,
               QWidget* parent = nullptr);

    void fill(const TemplateGridColumn& column);
    // The column as the dialog stands; the upper title only for kinds that
    // show one.
    TemplateGridColumn column() const;
    void setKind(ColumnKind kind);

    QButtonGroup* rgpType;
    TZtBtnEdit* edAuxCap;
    TZtBtnEdit* edCaption;
    QButtonGroup* rgpCapAlign;
    TZtBtnEdit* edFml;
    TZtBtnEdit* edPic;
    QButtonGroup* rgpBodyAlign;
    QCheckBox* chkSum;
    QDoubleSpinBox* edWid;

private:
    void typeChanged();
};
