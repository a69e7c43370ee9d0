#pragma once

#include <QStringList>

class QBoxLayout;
class QButtonGroup;
class QDialog;
class QDoubleSpinBox;
class QGroupBox;
class QWidget;

// The option-group dialogs of the designer are built alike: titled groups of
// radio buttons whose index is the choice, the first one checked, and a row
// of "确定" and "取消" at the bottom.
class OptionGroups {
public:
    // A group box titled `title` holding one radio button per item; the
    // button ids are the item indexes.
    static QGroupBox* make(QWidget* parent, const QString& name, const QString& title,
                           const QStringList& items, QButtonGroup*& group);
    // "确定" and "取消" wired to accept and reject, added to `layout`.
    static void addButtons(QDialog* dialog, QBoxLayout* layout, const QString& okName,
                           const QString& cancelName, const QString& ok = QStringLiteral("确定"),
                           const QString& cancel = QStringLiteral("取消"));
    static void check(QButtonGroup* group, int id);
    // A length edit with two decimals ("#0.00"), from 0 to `maximum`.
    static QDoubleSpinBox* lengthEdit(QWidget* parent, const QString& name, double value,
                                      double maximum = 100000);
};
