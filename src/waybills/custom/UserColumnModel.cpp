/*
 * Extends DataSetModel with the user-column definitions, so each model column can be traced back
 * to its definition by field name. It uses that link to colour the cells of columns whose
 * fieldType is 3 and to give their titles a hint. All other roles pass through to DataSetModel.
 */
#include "waybills/custom/UserColumnModel.h"

#include <QBrush>
#include <QColor>

UserColumnModel::UserColumnModel(DataSet* dataSet, const QList<WaybillColumns::UserColumn>& columns,
                                 QObject* parent)
    : DataSetModel(dataSet, parent), m_userColumns(columns) {}

const WaybillColumns::UserColumn* UserColumnModel::userColumn(int column) const {
    // A negative field means the model column maps to no data-set field. Name matching is
    // case-insensitive, and the first match wins.
    const int f = fieldOfColumn(column);
    if (f < 0)
        return nullptr;
    const QString name = dataSet()->field(f).name;
    for (const WaybillColumns::UserColumn& u : m_userColumns)
        if (u.name.compare(name, Qt::CaseInsensitive) == 0)
            return &u;
    // The returned pointer points into m_userColumns, which only the constructor sets.
    return nullptr;
}

QVariant UserColumnModel::data(const QModelIndex& index, int role) const {
    // Both roles are answered here, with an empty value for other columns, so DataSetModel is
    // never asked for background or foreground.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        const WaybillColumns::UserColumn* u = userColumn(index.column());
        if (u && u->fieldType == 3)
            return QBrush(role == Qt::BackgroundRole ? QColor(Qt::darkCyan) : QColor(Qt::white));
        return {};
    }
    return DataSetModel::data(index, role);
}

QVariant UserColumnModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        const WaybillColumns::UserColumn* u = userColumn(section);
        // Columns of any other fieldType get no title hint at all, not even the base class's.
        return u && u->fieldType == 3 ? QVariant(u->expression) : QVariant();
    }
    return DataSetModel::headerData(section, orientation, role);
}
