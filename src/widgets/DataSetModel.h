#pragma once

#include "core/DataSet.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

// Shows a DataSet in a QTableView: the visible fields are the columns with
// their display labels as titles, cells show the display text and edits
// write through the data set. The view's current row follows the data
// set's and the other way round once attachView() was called.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_ds; }
    // Data set field index of a model column, -1 when out of range.
    int fieldOfColumn(int column) const;
    int columnOfField(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Sorts the data set by the column's field ("field" or "field DESC"),
    // re-reads it and returns to the same row; a negative column removes
    // the sort. Columns that cannot be sorted are ignored.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool isSortable(int column) const;

    // Keeps the view's current row and the data set's current row together.
    void attachView(QAbstractItemView* view);

private:
    void rebuild();
    void syncViewToDataSet();

    QPointer<DataSet> m_ds;
    QPointer<QAbstractItemView> m_view;
    QVector<int> m_columns; // visible field indexes
    int m_rows = 0;
    bool m_syncing = false;
};
