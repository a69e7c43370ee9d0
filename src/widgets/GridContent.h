#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

class QTableView;

// What a grid shows, as the user sees it: the titles and display values of
// the visible columns in their on-screen order, for every row of the model
// (not only the rows scrolled into view).
struct GridContent {
    QStringList titles;
    QList<int> widths; // on-screen column widths, pixels
    QList<QVariantList> rows;
    // The values behind the shown ones (a date as stored, not as shown),
    // for files that keep a value's kind.
    QList<QVariantList> values;
    // Lines of column statistics (counts, sums) printed under the last row,
    // one text per shown column; the grid itself does not know them.
    QList<QStringList> footer;

    static GridContent of(QTableView* grid);
    QString text(int row, int column) const { return rows.at(row).at(column).toString(); }
};
