#pragma once

#include "exchange/readers/SheetTable.h"

#include <QAbstractTableModel>

// The import window's in-memory copy of a sheet: cells can be edited and
// rows removed without the file ever being written.
class SheetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(SheetTable table);
    const SheetTable& table() const { return m_table; }
    // Rows kept in sight but not imported (a title row and what stands
    // above it): shown greyed and struck through.
    void setImported(int row, bool imported);
    bool isImported(int row) const;
    // The rows that are to become waybills.
    SheetTable importedRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Columns are titled by their number, which is what the mapping asks
    // for, followed by the table's own field name where it has one.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    SheetTable m_table;
    QList<bool> m_skipped; // per row of m_table
};
