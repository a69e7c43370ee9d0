/*
 * Picks data item names from one of three ";"-separated lists (system variables, main items,
 * detail items) and inserts them into a target line edit. The left list chooses which list fills
 * the right one, and OK is enabled only while something is selected. accept() joins the selected
 * names with "-" and inserts them at the target's caret before closing; pick() runs the dialog
 * modally on the stack.
 */
#include "designer/TfrmSelect.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelect::TfrmSelect(const QString& caption, const QString& mainItems, QLineEdit* target,
                       const QString& detailItems, QWidget* parent)
    : QDialog(parent), m_target(target) {
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(caption);
    // The order must match the type rows below: row 0 is system, 1 is main, 2 is detail.
    m_lists = {systemItems(), mainItems, detailItems};
    auto* layout = new QHBoxLayout(this);
    listBoxType = new QListWidget(this);
    listBoxType->setObjectName(QStringLiteral("listBoxType"));
    listBoxType->addItems(
        {QStringLiteral("系统变量"), QStringLiteral("主项数据"), QStringLiteral("明细数据")});
    listBoxType->setFixedWidth(90);
    lstbSel = new QListWidget(this);
    lstbSel->setObjectName(QStringLiteral("lstbSel"));
    lstbSel->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    layout->addWidget(listBoxType);
    layout->addWidget(lstbSel, 1);
    layout->addLayout(buttons);
    resize(420, 320);

    // Connected before setCurrentRow(1) at the end, so that call is what first fills the item
    // list.
    connect(listBoxType, &QListWidget::currentRowChanged, this, &TfrmSelect::fillItems);
    connect(lstbSel, &QListWidget::itemSelectionChanged, this,
            [this] { btnOK->setEnabled(!lstbSel->selectedItems().isEmpty()); });
    connect(lstbSel, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelect::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    listBoxType->setCurrentRow(1);
}

const QString& TfrmSelect::systemItems() {
    static const QString items = QStringLiteral("页号;页数;分类页号;分类页数;打印日期;");
    return items;
}

// Splits on ";" and keeps the part before "=" of each piece, trimmed: "a=1; b ;;" gives ["a",
// "b"].
QStringList TfrmSelect::items(const QString& list) {
    QStringList out;
    for (const QString& piece : list.split(QLatin1Char(';'))) {
        const QString item = piece.section(QLatin1Char('='), 0, 0).trimmed();
        if (!item.isEmpty())
            out << item;
    }
    return out;
}

// An out-of-range row, such as -1 when no type is current, leaves the list empty and OK disabled.
void TfrmSelect::fillItems(int type) {
    lstbSel->clear();
    if (type >= 0 && type < m_lists.size())
        lstbSel->addItems(items(m_lists[type]));
    if (lstbSel->count() > 0)
        lstbSel->setCurrentRow(0);
    btnOK->setEnabled(!lstbSel->selectedItems().isEmpty());
}

// Names are gathered in list order, not click order; with nothing selected the dialog stays open.
// A null target still accepts without inserting.
void TfrmSelect::accept() {
    QStringList chosen;
    for (int i = 0; i < lstbSel->count(); ++i) {
        if (lstbSel->item(i)->isSelected())
            chosen << lstbSel->item(i)->text();
    }
    if (chosen.isEmpty())
        return;
    if (m_target)
        m_target->insert(chosen.join(QLatin1Char('-')));
    QDialog::accept();
}

bool TfrmSelect::pick(QWidget* parent, const QString& caption, const QString& mainItems,
                      QLineEdit* target, const QString& detailItems) {
    TfrmSelect picker(caption, mainItems, target, detailItems, parent);
    // True only for an accepted dialog, which means something was chosen.
    return picker.exec() == QDialog::Accepted;
}
