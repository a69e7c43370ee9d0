/*
 * Turns the list's own drag-and-drop into an exchange request: Qt moves nothing, and
 * exchange(from, to) names the two rows to swap.
 */
#include "designer/ColumnList.h"

#include <QDropEvent>

ColumnList::ColumnList(QWidget* parent) : QListWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

int ColumnList::dropRow(const QPoint& pos) const {
    if (count() == 0)
        return -1;
    if (QListWidgetItem* it = itemAt(pos))
        return row(it);
    // Outside every item: above the first row means row 0, anywhere else the last.
    return pos.y() < visualItemRect(item(0)).top() ? 0 : count() - 1;
}

void ColumnList::dropEvent(QDropEvent* event) {
    const int from = currentRow();
    const int to = dropRow(event->position().toPoint());
    // IgnoreAction stops the widget from moving the item itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (count() >= 2 && from >= 0 && to >= 0 && from != to)
        emit exchange(from, to);
}
