/*
 * Takes a snapshot of what a table view shows. It walks the horizontal header in visual order,
 * keeping only the logical columns that are not hidden. It then reads the display value and the
 * edit value of every model row for exactly those columns. So titles, widths, rows[r] and
 * values[r] all line up index by index.
 */
#include "widgets/GridContent.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

GridContent GridContent::of(QTableView* grid) {
    GridContent c;
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model)
        return c;
    // Lazily loaded rows are fetched first so that rowCount covers the whole model, not only what
    // has been scrolled in.
    while (model->canFetchMore({}))
        model->fetchMore({});
    const QHeaderView* header = grid->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // A logical index of -1 means the visual position has no section; such positions are
        // skipped along with hidden columns.
        if (logical < 0 || grid->isColumnHidden(logical))
            continue;
        columns << logical;
        c.titles << model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        c.widths << grid->columnWidth(logical);
    }
    const int rowCount = model->rowCount();
    c.rows.reserve(rowCount);
    c.values.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QVariantList row, values;
        row.reserve(columns.size());
        values.reserve(columns.size());
        for (int col : columns) {
            const QModelIndex index = model->index(r, col);
            const QVariant v = index.data(Qt::DisplayRole);
            // A missing display value is stored as an empty string, so every cell stays a string
            // for text().
            row << (v.isValid() ? v : QVariant(QString()));
            values << index.data(Qt::EditRole);
        }
        c.rows << row;
        c.values << values;
    }
    return c;
}
