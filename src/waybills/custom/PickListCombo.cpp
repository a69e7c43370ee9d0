/*
 * An editable combo box that reloads its list from m_options every time it drops down, keeping the
 * typed text across the reload.
 */
#include "waybills/custom/PickListCombo.h"

#include "core/ShowAppException.h"

#include <QAbstractItemView>

PickListCombo::PickListCombo(std::function<QStringList()> options, QWidget* parent)
    : QComboBox(parent), m_options(std::move(options)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addItem(QString());
}

void PickListCombo::showPopup() {
    const QString text = currentText();
    QStringList items;
    bool read = false;
    // If m_options throws, read stays false and the old list stays without dropping down.
    RunGuarded([&] {
        items = m_options();
        read = true;
    });
    if (!read)
        return;
    // An empty result still gives one blank row to show.
    if (items.isEmpty())
        items << QString();
    clear();
    addItems(items);
    // clear and addItems replace the current text, so the text read beforehand is put back.
    setEditText(text);
    // The list is as wide as its longest option, never narrower than the cell.
    view()->setMinimumWidth(qMax(width(), view()->sizeHintForColumn(0) + 24));
    QComboBox::showPopup();
}
