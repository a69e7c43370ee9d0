/*
 * Keeps one SheetTable for the grid view, together with a skip flag for each row; edits and
 * removals change only this copy. setTable replaces both together, and removeRows cuts both in
 * step, so m_skipped is always as long as the rows. importedRows copies the table minus the
 * flagged rows.
 */
#include "exchange/windows/SheetTableModel.h"

#include <QColor>
#include <QFont>

void SheetTableModel::setTable(SheetTable table) {
    beginResetModel();
    m_table = std::move(table);
    // A new table starts with every row to be imported.
    m_skipped = QList<bool>(m_table.rows.size(), false);
    endResetModel();
}

void SheetTableModel::setImported(int row, bool imported) {
    // No signals are sent when the state is unchanged or the row is out of range.
    if (row < 0 || row >= m_skipped.size() || m_skipped.at(row) == !imported)
        return;
    m_skipped[row] = !imported;
    // The whole row is refreshed because the grey colour and the strike-out apply to every cell.
    // qMax keeps the end column at 0 for a table with no columns.
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
    emit headerDataChanged(Qt::Vertical, row, row);
}

bool SheetTableModel::isImported(int row) const {
    return row >= 0 && row < m_skipped.size() && !m_skipped.at(row);
}

SheetTable SheetTableModel::importedRows() const {
    // The copy keeps the name, columns and notes; only the rows are filtered.
    SheetTable imported = m_table;
    imported.rows.clear();
    for (int r = 0; r < m_table.rows.size(); ++r)
        if (!m_skipped.at(r))
            imported.rows << m_table.rows.at(r);
    return imported;
}

int SheetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int SheetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // value() yields false past the end, so an index beyond the flags is drawn as imported.
    if (m_skipped.value(index.row()) && role == Qt::ForegroundRole)
        return QColor(Qt::gray);
    if (m_skipped.value(index.row()) && role == Qt::FontRole) {
        QFont font;
        font.setStrikeOut(true);
        return font;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_table.text(index.row(), index.column());
}

bool SheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    QVariantList& row = m_table.rows[index.row()];
    // A row shorter than the table's column count accepts no edit beyond its own cells.
    if (index.column() >= row.size())
        return false;
    const QString text = value.toString();
    // Empty text is stored as an invalid variant, the same way the readers leave blank cells.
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
        return m_skipped.value(section) ? QStringLiteral("%1 不导入").arg(section + 1)
                                        : QVariant(section + 1);
    const QString number = QString::number(section + 1);
    const QString name = m_table.columns.value(section);
    // Example: section 2 with name "F3" shows just "3", while with name "Weight" it shows "3
    // Weight".
    return name.isEmpty() || name == u'F' + number ? number : number + u' ' + name;
}

bool SheetTableModel::removeRows(int row, int count, const QModelIndex& parent) {
    // A removal reaching past the end is refused whole, without removing any part of it.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_table.rows.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_table.rows.remove(row, count);
    m_skipped.remove(row, count);
    endRemoveRows();
    return true;
}
