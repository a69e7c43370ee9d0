/*
 * Provides a row of tool buttons that move through and edit one DataSet. Each button calls act.
 * act first closes the grid editors open on that data set, runs the matching DataSet call and
 * shows any exception in a message box. It then refreshes which buttons are enabled and emits
 * actionDone. updateEnabled also runs on the data set's state, current-row and reset signals.
 */
#include "waybills/DataNavigator.h"

#include "core/ShowAppException.h"
#include "widgets/DataSetModel.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

QString hintOf(DataNavigator::Button b) {
    // The table is indexed by the button's enum value, so its nine texts must keep the order
    // First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel.
    static const char* const hints[] = {"第一", "向前", "向后", "最后", "增加",
                                        "删除", "修改", "保存", "取消"};
    return QString::fromUtf8(hints[b]);
}

} // namespace

DataNavigator::DataNavigator(DataSet* dataSet, QList<Button> buttons, QWidget* parent)
    : QWidget(parent), m_ds(dataSet) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (Button b : buttons) {
        auto* tb = new QToolButton(this);
        tb->setText(hintOf(b));
        tb->setToolTip(hintOf(b));
        tb->setAutoRaise(true);
        connect(tb, &QToolButton::clicked, this, [this, b] { act(b); });
        row->addWidget(tb);
        // The pairs serve button() and updateEnabled. A button listed twice gets two tool buttons,
        // and button() returns the first of them.
        m_buttons.push_back({b, tb});
    }
    connect(dataSet, &DataSet::stateChanged, this, &DataNavigator::updateEnabled);
    connect(dataSet, &DataSet::currentChanged, this, &DataNavigator::updateEnabled);
    connect(dataSet, &DataSet::rowsReset, this, &DataNavigator::updateEnabled);
    updateEnabled();
}

QToolButton* DataNavigator::button(Button which) const {
    for (const auto& [b, tb] : m_buttons)
        if (b == which)
            return tb;
    return nullptr;
}

void DataNavigator::commitOpenCells(bool keepTyping) {
    // This searches every item view in the window. It acts only on views whose model is a
    // DataSetModel on this data set and that have an editor open on the current cell.
    for (QAbstractItemView* view : window()->findChildren<QAbstractItemView*>()) {
        const auto* model = qobject_cast<DataSetModel*>(view->model());
        const QModelIndex cell = view->currentIndex();
        QWidget* editor = view->indexWidget(cell);
        if (!model || model->dataSet() != m_ds || !editor)
            continue;
        // What the delegate itself does when its cell loses the focus.
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(cell);
        // With keepTyping false (only for Cancel), the editor closes without committing, so the
        // typed text is dropped.
        if (keepTyping)
            emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DataNavigator::act(Button which) {
    if (!m_ds)
        return;
    // Open cells are committed before the call, so Post saves what is being typed and moving away
    // does not lose it.
    commitOpenCells(which != Cancel);
    // The buttons report like every window does: the message box of the
    // error, and silence for a declined question.
    try {
        switch (which) {
        case First:
            m_ds->first();
            break;
        case Prior:
            m_ds->prior();
            break;
        case Next:
            m_ds->next();
            break;
        case Last:
            m_ds->last();
            break;
        case Insert:
            m_ds->append();
            break;
        case Delete:
            m_ds->remove();
            break;
        case Edit:
            m_ds->edit();
            break;
        case Post:
            m_ds->post();
            break;
        case Cancel:
            m_ds->cancel();
            break;
        }
    } catch (...) {
        // Whatever was thrown, the buttons' states are still refreshed and actionDone is still
        // emitted afterwards.
        ShowAppException(std::current_exception());
    }
    updateEnabled();
    emit actionDone(which);
}

void DataNavigator::updateEnabled() {
    const bool active = m_ds && m_ds->isActive();
    const bool editing = active && (m_ds->state() == DataSet::State::Edit ||
                                    m_ds->state() == DataSet::State::Insert);
    // An inactive data set counts as both empty and read-only, so every button except Post and
    // Cancel goes disabled.
    const bool empty = !active || m_ds->isEmpty();
    const bool readOnly = !active || m_ds->readOnly();
    for (const auto& [b, tb] : m_buttons) {
        bool on = active;
        switch (b) {
        case First:
        case Prior:
            // On record 0, First and Prior are off. With 5 records, record 4 turns off Next and
            // Last.
            on = active && !empty && m_ds->recNo() > 0;
            break;
        case Next:
        case Last:
            on = active && !empty && m_ds->recNo() < m_ds->recordCount() - 1;
            break;
        case Insert:
            // While a record is being edited or inserted, only Post and Cancel stay available
            // among the editing buttons.
            on = !readOnly && !editing;
            break;
        case Delete:
        case Edit:
            on = !readOnly && !editing && !empty;
            break;
        case Post:
        case Cancel:
            on = editing;
            break;
        }
        tb->setEnabled(on);
    }
}
