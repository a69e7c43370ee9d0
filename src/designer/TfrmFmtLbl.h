#pragma once

#include "printing/template/Template.h"

#include <QDialog>

class ElementPreview;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class TZtBtnEdit;

// "标签属性设置": the properties of one label, or with no label the common
// properties given to several selected labels at once.
class TfrmFmtLbl : public QDialog {
public:
    // `label` null opens the multiple form. `mainItems` and `detailItems`
    // feed the data item picker and the function wizard.
    TfrmFmtLbl(const TemplateLabel* label, const QString& mainItems, const QString& detailItems,
               QWidget* parent = nullptr);

    // The edited label (single form); its text, size and position follow the
    // dialog, auto size measured again.
    TemplateLabel result() const;
    // Multiple form: what every selected label takes.
    void applyCommon(TemplateLabel& label) const;

    // A label that sizes itself to its text: text width + 4 by text height +
    // 2; a right-aligned one keeps its right edge.
    static void autoSize(TemplateLabel& label);

    TZtBtnEdit* edCnt;
    TZtBtnEdit* edFml;
    TZtBtnEdit* edPic;
    TZtBtnEdit* edSuffix;
    QDoubleSpinBox* edLeft;
    QDoubleSpinBox* edTop;
    QDoubleSpinBox* edWid;
    QDoubleSpinBox* edHgh;
    QCheckBox* chkFollowGrid;
    QCheckBox* chkLineTop;
    QCheckBox* chkLineBot;
    QCheckBox* chkLineLeft;
    QCheckBox* chkLineRht;
    QCheckBox* chkTransParent;
    QCheckBox* chkAutoSize;
    QButtonGroup* rgpAlign;
    QButtonGroup* rgpLayout;

private:
    QGroupBox* buildData();
    QGroupBox* buildPlace();
    QHBoxLayout* buildLook();
    void fill();
    void restrictForm();
    void connectPreview();
    TemplateLabel collect() const;
    void updatePreview();

    bool m_multiple;
    TemplateLabel m_label;
    TemplateFont m_font;
    ElementPreview* blEffect = nullptr;
    QGroupBox* m_dataGroup = nullptr;
    QLabel* m_labCnt = nullptr;
    QLabel* m_labPic = nullptr;
    QLabel* m_labLeft = nullptr;
    QLabel* m_labTop = nullptr;
    QString m_mainItems, m_detailItems;
};
