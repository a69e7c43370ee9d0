/*
 * Builds a dialog for one grid column: fill puts a column's fields into the widgets, and column
 * reads them back out, clamping the radio ids into the enum ranges. The column kind decides
 * whether the upper title edit is enabled, both on screen and in what column keeps. Title and
 * data-source edits open the data item picker by button, double click or F2, and picking into a
 * title also copies its text into the data source.
 */
#include "designer/TfrmFmtClm.h"

#include "designer/OptionGroups.h"
#include "designer/TFuncWizFrm.h"
#include "designer/TZtBtnEdit.h"
#include "designer/TfrmSelect.h"
#include "designer/Units.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmFmtClm::TfrmFmtClm(bool allowSum, const QString& mainItems, const QString& detailItems,
                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmFmtClm"));
    setWindowTitle(QStringLiteral("栏目属性设置"));
    auto* layout = new QVBoxLayout(this);
    auto* typeBox = OptionGroups::make(this, QStringLiteral("rgpType"), QStringLiteral("栏目类型"),
                                       {QStringLiteral("单标题栏目"), QStringLiteral("双标题栏目"),
                                        QStringLiteral("起始栏目"), QStringLiteral("附属栏目")},
                                       rgpType);
    auto* top = new QHBoxLayout;
    top->addWidget(typeBox);

    // Picks into target; for a title, the picked text also becomes the data source, so picking an
    // item into the column title fills edFml with the same text.
    const auto pickInto = [this, mainItems, detailItems](TZtBtnEdit* target, bool toFormula) {
        TfrmSelect::pick(this, QStringLiteral("栏目数据项"), mainItems, target, detailItems);
        // A title picked from the data items is also where the column's data comes from.
        if (toFormula)
            edFml->setText(target->text());
    };
    auto* titles = new QGroupBox(QStringLiteral("栏目标题"), this);
    auto* titleForm = new QFormLayout(titles);
    edAuxCap = new TZtBtnEdit(titles);
    edAuxCap->setObjectName(QStringLiteral("edAuxCap"));
    edCaption = new TZtBtnEdit(titles);
    edCaption->setObjectName(QStringLiteral("edCaption"));
    titleForm->addRow(QStringLiteral("上层标题"), edAuxCap);
    titleForm->addRow(QStringLiteral("本栏标题"), edCaption);
    titleForm->addRow(OptionGroups::make(
        titles, QStringLiteral("rgpCapAlign"), QStringLiteral("对齐方式"),
        {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中")}, rgpCapAlign));
    // Titles start centred, the third option.
    OptionGroups::check(rgpCapAlign, 2);
    top->addWidget(titles, 1);
    layout->addLayout(top);

    auto* body = new QGroupBox(QStringLiteral("栏目内容"), this);
    auto* bodyForm = new QFormLayout(body);
    edFml = new TZtBtnEdit(body);
    edFml->setObjectName(QStringLiteral("edFml"));
    edPic = new TZtBtnEdit(body);
    edPic->setObjectName(QStringLiteral("edPic"));
    bodyForm->addRow(QStringLiteral("数据来源"), edFml);
    bodyForm->addRow(QStringLiteral("数字格式"), edPic);
    bodyForm->addRow(OptionGroups::make(
        body, QStringLiteral("rgpBodyAlign"), QStringLiteral("对齐方式"),
        {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中")},
        rgpBodyAlign));
    chkSum = new QCheckBox(QStringLiteral("合计"), body);
    chkSum->setObjectName(QStringLiteral("chkSum"));
    // The sum box stays in the form but is hidden when allowSum is false; column still reads its
    // checked state.
    chkSum->setVisible(allowSum);
    bodyForm->addRow(chkSum);
    layout->addWidget(body);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("宽度"), this));
    // Width is edited in 0.1 mm units, starting at 200, which is 20 mm; fill and column convert it
    // to and from template pixels.
    edWid = OptionGroups::lengthEdit(this, QStringLiteral("edWid"), 200);
    bottom->addWidget(edWid);
    auto* unit = new QLabel(QStringLiteral("度量单位：0.1毫米"), this);
    unit->setStyleSheet(QStringLiteral("color: blue;"));
    bottom->addWidget(unit);
    bottom->addStretch();
    layout->addLayout(bottom);
    OptionGroups::addButtons(this, layout, QStringLiteral("btnOK"), QStringLiteral("btnCancel"));

    for (TZtBtnEdit* title : {edAuxCap, edCaption}) {
        connect(title->addButton(QStringLiteral("…"), QStringLiteral("设置数据来源")),
                &QAction::triggered, this, [pickInto, title] { pickInto(title, true); });
        connect(title, &TZtBtnEdit::doubleClicked, this,
                [pickInto, title] { pickInto(title, true); });
    }
    connect(edFml->addButton(QStringLiteral("…"), QStringLiteral("设置数据来源")),
            &QAction::triggered, this, [pickInto, this] { pickInto(edFml, false); });
    connect(edFml, &TZtBtnEdit::doubleClicked, this, [pickInto, this] { pickInto(edFml, false); });
    // The function wizard adds its own button to the data source edit, next to the picker's.
    TFuncWizFrm::attachTo(edFml, this, mainItems, detailItems);
    connect(rgpType, &QButtonGroup::idToggled, this, [this] { typeChanged(); });
    // Runs once so that the upper title's enabled state matches the starting kind.
    typeChanged();
}

void TfrmFmtClm::typeChanged() {
    // Only double-title and group-start columns have an upper title.
    const int kind = rgpType->checkedId();
    edAuxCap->setEnabled(kind == int(ColumnKind::DoubleTitle) ||
                         kind == int(ColumnKind::GroupStart));
}

void TfrmFmtClm::setKind(ColumnKind kind) {
    OptionGroups::check(rgpType, int(kind));
    // typeChanged runs directly, so the upper title follows the kind without depending on the
    // toggle signal.
    typeChanged();
}

void TfrmFmtClm::fill(const TemplateGridColumn& c) {
    setKind(c.clmFlag);
    edAuxCap->setText(c.auxCap);
    edCaption->setText(c.caption);
    OptionGroups::check(rgpCapAlign, int(c.capAlign));
    edFml->setText(c.fml);
    edPic->setText(c.pic);
    OptionGroups::check(rgpBodyAlign, int(c.align));
    chkSum->setChecked(c.reqSum);
    // Units::toTenthMm turns the stored pixel width into the spin box's 0.1 mm units.
    edWid->setValue(Units::toTenthMm(c.width));
}

TemplateGridColumn TfrmFmtClm::column() const {
    TemplateGridColumn c;
    c.clmFlag = ClampColumnKind(rgpType->checkedId());
    if (c.clmFlag == ColumnKind::DoubleTitle || c.clmFlag == ColumnKind::GroupStart)
        c.auxCap = edAuxCap->text();
    c.caption = edCaption->text();
    c.capAlign = ClampAlign(rgpCapAlign->checkedId());
    c.fml = edFml->text();
    c.pic = edPic->text();
    c.align = ClampAlign(rgpBodyAlign->checkedId());
    c.reqSum = chkSum->isChecked();
    c.width = Units::toPixels(edWid->value());
    return c;
}
