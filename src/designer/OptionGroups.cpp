/*
 * Builds the common parts of option dialogs: titled radio-button groups, an OK and Cancel row, and
 * two-decimal length spin boxes. Each widget is given the object name passed in.
 */
#include "designer/OptionGroups.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QGroupBox* OptionGroups::make(QWidget* parent, const QString& name, const QString& title,
                              const QStringList& items, QButtonGroup*& group) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    // The button group is parented to the box and is deleted with it. The caller gets it back
    // through the reference to read checkedId later.
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    layout->addStretch();
    // The first item starts checked. With no items nothing is checked, because check ignores an id
    // that has no button.
    check(group, 0);
    return box;
}

void OptionGroups::addButtons(QDialog* dialog, QBoxLayout* layout, const QString& okName,
                              const QString& cancelName, const QString& ok, const QString& cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* okBtn = new QPushButton(ok, dialog);
    okBtn->setObjectName(okName);
    // Making OK the default button lets Enter in the dialog accept it.
    okBtn->setDefault(true);
    auto* cancelBtn = new QPushButton(cancel, dialog);
    cancelBtn->setObjectName(cancelName);
    QObject::connect(okBtn, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancelBtn, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(okBtn);
    row->addWidget(cancelBtn);
    layout->addLayout(row);
}

void OptionGroups::check(QButtonGroup* group, int id) {
    // An id with no button in the group changes nothing, and the previous check stays.
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

QDoubleSpinBox* OptionGroups::lengthEdit(QWidget* parent, const QString& name, double value,
                                         double maximum) {
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setDecimals(2);
    // The lower bound is 0, so negative lengths cannot be entered.
    e->setRange(0, maximum);
    e->setGroupSeparatorShown(false);
    e->setValue(value);
    return e;
}
