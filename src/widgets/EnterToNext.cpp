/*
 * Handles the Enter key for a window. When the focus sits in an item view, Enter moves the current
 * cell to the next visible column, or to the first visible column of the next row. Anywhere else
 * it hands the focus to the next enabled, visible, tab-focusable control inside the window.
 */
#include "widgets/EnterToNext.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace {

// The nearest item view among the focused widget and its parents is used, so an open cell editor,
// a child of the view, still counts as being in the grid.
QAbstractItemView* gridHolding(QWidget* focus, QAbstractItemView* grid) {
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            return view;
    }
    return focus && grid && grid->isAncestorOf(focus) ? grid : nullptr;
}

// Table columns come in the header's visual order and skip hidden ones, so dragged columns are
// visited as shown; other views take every model column in index order.
QList<int> visibleColumns(QAbstractItemView* view) {
    QList<int> out;
    const int count = view->model()->columnCount(view->rootIndex());
    if (auto* table = qobject_cast<QTableView*>(view)) {
        const QHeaderView* header = table->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (logical >= 0 && !table->isColumnHidden(logical))
                out << logical;
        }
        return out;
    }
    for (int c = 0; c < count; ++c)
        out << c;
    return out;
}

// Follows the focus chain from the focused widget, or from the window when nothing has focus, and
// stops after one full turn. Controls outside the window are passed over, and with no fitting
// control the focus stays put.
void focusNextControl(QWidget* window, QWidget* from) {
    QWidget* w = from ? from : window;
    for (QWidget* next = w->nextInFocusChain(); next && next != w;
         next = next->nextInFocusChain()) {
        if (next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus) &&
            window->isAncestorOf(next)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

bool EnterToNext(QWidget* window, QAbstractItemView* grid, int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != '\r')
        return false;
    if (!window)
        return false;
    QWidget* focus = window->focusWidget();
    if (!focus)
        focus = QApplication::focusWidget();
    QAbstractItemView* view = gridHolding(focus, grid);
    if (!view) {
        focusNextControl(window, focus);
        return true;
    }
    QAbstractItemModel* model = view->model();
    if (!model)
        return true;
    const QList<int> columns = visibleColumns(view);
    if (columns.isEmpty())
        return true;
    QModelIndex current = view->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    // With visible columns [0, 2, 3]: in column 2, at is 1 and Enter moves to column 3; in column
    // 3, at is 2, so the code wraps to column 0 of the next row. A hidden current column or no
    // current cell gives -1 and also wraps.
    const int at = current.isValid() ? int(columns.indexOf(current.column())) : -1;
    if (at >= 0 && at + 1 < columns.size()) {
        view->setCurrentIndex(model->index(row, columns[at + 1], view->rootIndex()));
        return true;
    }
    // At the last column: next row, first column; the last row stays put.
    const int nextRow = row + 1 < model->rowCount(view->rootIndex()) ? row + 1 : row;
    view->setCurrentIndex(model->index(nextRow, columns.first(), view->rootIndex()));
    return true;
}
