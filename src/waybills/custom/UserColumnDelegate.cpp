/*
 * Paints and edits the cells of a grid by the input kind of each user-defined column, which kindOf
 * reads from a UserColumnModel. Pick-list and data-window cells get a button at the right; a
 * left-click release on it emits a signal for the grid, rather than starting an edit. Pick lists
 * edit in a PickListCombo filled from the option table named after the column. Any other kind uses
 * the default editor. The open editor is tracked in m_open so callers can commit it, and
 * setModelData writes only values that differ from what the cell holds.
 */
#include "waybills/custom/UserColumnDelegate.h"

#include "waybills/custom/PickListCombo.h"
#include "waybills/custom/UserColumnModel.h"
#include "waybills/logic/OptionTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
constexpr int kPickList = 1;
constexpr int kDataWindow = 2;
constexpr int kCalculated = 3;
constexpr int kButtonWidth = 18;
} // namespace

UserColumnDelegate::UserColumnDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int UserColumnDelegate::kindOf(const QAbstractItemModel* model, int column) {
    const auto* users = qobject_cast<const UserColumnModel*>(model);
    const WaybillColumns::UserColumn* u = users ? users->userColumn(column) : nullptr;
    // Any model that is not a UserColumnModel, or any column that is not user-defined, counts as
    // kind 0 and is treated as plain text.
    return u ? u->fieldType : 0;
}

QRect UserColumnDelegate::buttonRect(const QRect& cell) {
    // The button is at most half the cell: for a cell at x 100 with width 30, w is 15 and the rect
    // starts at 129 - 15 + 1 = 115.
    const int w = qMin(kButtonWidth, cell.width() / 2);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

int UserColumnDelegate::buttonWidth(const QAbstractItemModel* model, int column) {
    const int kind = kindOf(model, column);
    return kind == kPickList || kind == kDataWindow ? kButtonWidth : 0;
}

QSize UserColumnDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    // Adds the button width so that fitting a column to its contents leaves room for the button.
    return {text.width() + buttonWidth(index.model(), index.column()), text.height()};
}

QWidget* UserColumnDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    // kindOf returns kPickList only when the cast to UserColumnModel succeeded, so the cast below
    // yields a model whenever this branch is passed.
    if (kindOf(index.model(), index.column()) != kPickList) {
        m_open = QStyledItemDelegate::createEditor(parent, option, index);
        return m_open;
    }
    const auto* model = qobject_cast<const UserColumnModel*>(index.model());
    const QString table = model->userColumn(index.column())->name;
    // The option names are fetched through the lambda, with the column name captured by value, so
    // the combo can read the option table when it needs the list.
    m_open = new PickListCombo([table] { return OptionTable::names(table); }, parent);
    return m_open;
}

void UserColumnDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // m_open is a QPointer and clears itself when the editor is deleted; this also clears it as
    // soon as the view discards the editor.
    if (editor == m_open)
        m_open = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void UserColumnDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<PickListCombo*>(editor))
        combo->setEditText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

// A cell left as it was writes nothing: walking through the cells of a
// stored waybill must not start editing it.
void UserColumnDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    const QString stored = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<PickListCombo*>(editor)) {
        if (combo->currentText() != stored)
            model->setData(index, combo->currentText());
        return;
    }
    const QByteArray property = editor->metaObject()->userProperty().name();
    // Compares the editor's user property as a string with the stored value. An editor without a
    // user property always goes on to write.
    if (!property.isEmpty() && editor->property(property).toString() == stored)
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Enter ends the cell at once, as Tab does. Qt would hand the value over
// only after the key has been handled, when the grid has already moved on
// (to a new line from the last cell), and it would land on the line left.
bool UserColumnDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            // Returning false lets the key event continue to the editor after it has been
            // committed and closed.
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void UserColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const int kind = kindOf(index.model(), index.column());
    if (kind == kCalculated) {
        // Teal stays teal in the selected row: the colour says "not typed".
        QStyleOptionViewItem plain = option;
        // Only the selected flag is removed; focus and other states are painted as usual.
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        return;
    }
    if (kind != kPickList && kind != kDataWindow) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem text = option;
    // The text is painted in the cell less the button rect, so it never runs under the button.
    text.rect.setRight(buttonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    // Only the enabled bit is kept, so the button never looks pressed or focused when the row is
    // selected.
    button.state = option.state & QStyle::State_Enabled;
    button.palette = option.palette;
    if (kind == kDataWindow)
        button.text = QStringLiteral("…");
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    if (kind == kPickList) {
        QStyleOption arrow = button;
        // The arrow is inset four pixels on every side of the button.
        arrow.rect = button.rect.adjusted(4, 4, -4, -4);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, option.widget);
    }
}

bool UserColumnDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    const int kind = kindOf(index.model(), index.column());
    if (event->type() == QEvent::MouseButtonRelease && (kind == kPickList || kind == kDataWindow)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect).contains(mouse->position().toPoint())) {
            if (kind == kPickList)
                emit dropDownPressed(index);
            else
                emit editButtonPressed(index);
            // Consuming the release keeps the base class from opening the editor or treating it as
            // a click on the cell.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
