#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// The data item picker: system variables, main items or detail items; the
// chosen ones, joined by "-", go into the target edit at its caret.
class TfrmSelect : public QDialog {
public:
    TfrmSelect(const QString& caption, const QString& mainItems, QLineEdit* target,
               const QString& detailItems, QWidget* parent = nullptr);

    // "页号;页数;分类页号;分类页数;打印日期;"
    static const QString& systemItems();
    // The items of a ";"-separated list: each cut before "=", trimmed, empty
    // ones dropped.
    static QStringList items(const QString& list);
    // Opens the picker; true when something was inserted.
    static bool pick(QWidget* parent, const QString& caption, const QString& mainItems,
                     QLineEdit* target, const QString& detailItems);

    QListWidget* typeList() const { return listBoxType; }
    QListWidget* itemList() const { return lstbSel; }

    void accept() override;

private:
    void fillItems(int type);

    QListWidget* listBoxType;
    QListWidget* lstbSel;
    QPushButton* btnOK;
    QLineEdit* m_target;
    QStringList m_lists;
};
