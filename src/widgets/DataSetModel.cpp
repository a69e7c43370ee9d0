/*
 * Adapts a DataSet to a Qt table model. Columns are the visible fields: m_columns maps each column
 * to its field index. m_rows caches the row count; rowInserted and rowRemoved update it one row at
 * a time, and rebuild recomputes it when rows are reset or fields change. Edits and sorting go
 * back to the DataSet, through moveTo and setValue or through setSort and requery. The DataSet's
 * current record and the attached view's current row are kept in step in both directions, and
 * m_syncing stops each side from reacting to the change it just caused.
 */
#include "widgets/DataSetModel.h"

#include "core/DataSet.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_ds(dataSet)
{
    // Rows reset or a field change in visibility or layout means a full model reset.
    connect(m_ds, &DataSet::rowsReset, this, &DataSetModel::rebuild);
    connect(m_ds, &DataSet::fieldsChanged, this, &DataSetModel::rebuild);
    connect(m_ds, &DataSet::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        ++m_rows;
        endInsertRows();
    });
    connect(m_ds, &DataSet::rowRemoved, this, [this](int row) {
        // An out-of-range removal is ignored, so m_rows never goes below the rows the view knows
        // about.
        if (row < 0 || row >= m_rows)
            return;
        beginRemoveRows({}, row, row);
        --m_rows;
        endRemoveRows();
    });
    connect(m_ds, &DataSet::rowChanged, this, [this](int row) {
        // Covers columns 0 to n-1 of the row; it is skipped with no visible column, because
        // index(row, -1) would be invalid.
        if (row >= 0 && row < m_rows && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    // When the DataSet moves, the view's current row follows it.
    connect(m_ds, &DataSet::currentChanged, this, &DataSetModel::syncViewToDataSet);
    rebuild();
}

void DataSetModel::rebuild()
{
    beginResetModel();
    m_columns.clear();
    if (m_ds) {
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            if (m_ds->field(i).visible)
                m_columns.push_back(i);
        // An inactive DataSet shows its columns but no rows.
        m_rows = m_ds->isActive() ? m_ds->recordCount() : 0;
    } else {
        m_rows = 0;
    }
    endResetModel();
    // A reset drops the view's current index, so it is placed on recNo again.
    syncViewToDataSet();
}

int DataSetModel::fieldOfColumn(int column) const
{
    // -1 for any column outside the visible ones.
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : -1;
}

int DataSetModel::columnOfField(const QString& name) const
{
    // A hidden field is not in m_columns, so indexOf gives -1 for it.
    return m_ds ? int(m_columns.indexOf(m_ds->fieldIndex(name))) : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    const int f = fieldOfColumn(index.column());
    // A row at or past recordCount gives an empty value.
    if (!m_ds || f < 0 || index.row() >= m_ds->recordCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Display uses the DataSet's formatted text, while editors get the raw value.
        return m_ds->displayText(index.row(), f);
    case Qt::EditRole:
        return m_ds->value(index.row(), f);
    case Qt::TextAlignmentRole: {
        // Numbers line up on the right, unless shown as a looked-up name.
        const int t = m_ds->field(f).type.id();
        // A numeric field with onGetText is shown as text and is left-aligned.
        const bool number =
            !m_ds->field(f).onGetText &&
            (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
             t == QMetaType::UInt || t == QMetaType::ULongLong);
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int f = fieldOfColumn(index.column());
    if (role != Qt::EditRole || !m_ds || f < 0 || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Moving would leave the row, dropping a new one nothing was typed into yet.
    if (index.row() != m_ds->recNo())
        m_ds->moveTo(index.row());
    // If the move could not leave the current row, false is returned, so the value is not written
    // into the wrong record.
    if (m_ds->recNo() != index.row())
        return false;
    m_ds->setValue(m_ds->field(f).name, value);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers keep the default row numbers.
    if (orientation == Qt::Vertical || !m_ds)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int f = fieldOfColumn(section);
    if (f < 0)
        return {};
    if (role == Qt::DisplayRole)
        return m_ds->field(f).displayLabel.isEmpty() ? m_ds->field(f).name
                                                     : m_ds->field(f).displayLabel;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    const int f = fieldOfColumn(index.column());
    if (!m_ds || f < 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const DataSet::Field& field = m_ds->field(f);
    // A cell is editable only when the DataSet, the field and its calculation all allow it: not
    // read-only, field not read-only, field not calculated.
    if (!m_ds->readOnly() && !field.readOnly && !field.isCalculated)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::isSortable(int column) const
{
    const int f = fieldOfColumn(column);
    if (!m_ds || f < 0)
        return false;
    const DataSet::Field& field = m_ds->field(f);
    // Blob fields, calculated fields and names containing ';' are refused.
    return !field.isBlob && !field.isCalculated && !field.name.contains(QLatin1Char(';'));
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_ds)
        return;
    // A negative column clears the sort order.
    if (column < 0) {
        m_ds->setSort({});
    } else {
        if (!isSortable(column))
            return;
        const QString name = m_ds->field(fieldOfColumn(column)).name;
        // Example: column "Name" in descending order sorts by "Name DESC".
        m_ds->setSort(order == Qt::DescendingOrder ? name + QStringLiteral(" DESC") : name);
    }
    // Only an active DataSet is queried again; an inactive one just keeps the new sort.
    if (m_ds->isActive())
        m_ds->requery();
}

void DataSetModel::attachView(QAbstractItemView* view)
{
    m_view = view;
    // Without a selection model the view is stored but not connected, and syncViewToDataSet
    // returns early for it.
    if (!view || !view->selectionModel())
        return;
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Ignores changes caused by syncViewToDataSet and rows that are already current.
                if (m_syncing || !m_ds || !current.isValid() || current.row() == m_ds->recNo())
                    return;
                m_syncing = true;
                try {
                    m_ds->moveTo(current.row());
                } catch (...) {
                    m_syncing = false;
                    syncViewToDataSet();
                    throw;
                }
                m_syncing = false;
                // A row that could not be left (its post failed) stays current.
                if (m_ds->recNo() != current.row())
                    syncViewToDataSet();
            });
    syncViewToDataSet();
}

void DataSetModel::syncViewToDataSet()
{
    if (m_syncing || !m_view || !m_view->selectionModel() || !m_ds)
        return;
    const int row = m_ds->recNo();
    // There is nothing to select when recNo is out of range or no column is visible.
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    const QModelIndex cur = m_view->currentIndex();
    if (cur.isValid() && cur.row() == row)
        return;
    m_syncing = true;
    // The current column is kept and the whole row is selected; m_syncing makes the
    // currentRowChanged handler ignore this change.
    m_view->selectionModel()->setCurrentIndex(index(row, cur.isValid() ? cur.column() : 0),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    m_syncing = false;
}
