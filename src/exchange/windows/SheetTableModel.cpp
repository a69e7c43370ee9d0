#include "exchange/windows/SheetTableModel.h"

void SheetTableModel::setTable(SheetTable table) {
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int SheetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int SheetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_table.text(index.row(), index.column());
}

bool SheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    QVariantList& row = m_table.rows[index.row()];
    if (index.column() >= row.size())
        return false;
    const QString text = value.toString();
    row[index.column()] = text.isEmpty() ? QVariant() : QVariant(text);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString number = QString::number(section + 1);
    const QString name = m_table.columns.value(section);
    return name.isEmpty() || name == u'F' + number ? number : number + u' ' + name;
}

bool SheetTableModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_table.rows.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_table.rows.remove(row, count);
    endRemoveRows();
    return true;
}
