/*
 * Cycles one grid column through ascending, descending and unsorted on each call. It drives both
 * the model's sort and the header's sort indicator. The indicator's section, order and visibility
 * are the only record of where the cycle stands, so anything else that changes the indicator
 * changes the next step.
 */
#include "widgets/SortGridByTitle.h"

#include "widgets/DataSetModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

void SortGridByTitle(QTableView* grid, int column) {
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model || column < 0 || column >= model->columnCount())
        return;
    // A DataSetModel can refuse single columns; other models are asked to sort any column in
    // range.
    if (const auto* dataSetModel = qobject_cast<const DataSetModel*>(model)) {
        if (!dataSetModel->isSortable(column))
            return;
    }
    QHeaderView* header = grid->horizontalHeader();
    // The cycle continues only when the indicator is shown on this very column; otherwise it
    // starts again at ascending.
    const bool marked = header->isSortIndicatorShown() && header->sortIndicatorSection() == column;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!marked) {
        model->sort(column, Qt::AscendingOrder);
        header->setSortIndicator(column, Qt::AscendingOrder);
        header->setSortIndicatorShown(true);
    } else if (header->sortIndicatorOrder() == Qt::AscendingOrder) {
        model->sort(column, Qt::DescendingOrder);
        header->setSortIndicator(column, Qt::DescendingOrder);
    } else {
        // Column -1 is passed to the model's sort for the unsorted step, and the indicator is
        // hidden.
        model->sort(-1, Qt::AscendingOrder);
        header->setSortIndicatorShown(false);
    }
    QApplication::restoreOverrideCursor();
}
