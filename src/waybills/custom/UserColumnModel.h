#pragma once

#include "waybills/logic/WaybillColumns.h"
#include "widgets/DataSetModel.h"

// A data set shown with the user-defined columns it carries: calculated
// columns stand out in teal with white text and show their expression as
// the hint of their title.
class UserColumnModel : public DataSetModel {
    Q_OBJECT
public:
    UserColumnModel(DataSet* dataSet, const QList<WaybillColumns::UserColumn>& columns,
                    QObject* parent = nullptr);

    // The definition of the column shown at model column `column`, or null.
    const WaybillColumns::UserColumn* userColumn(int column) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<WaybillColumns::UserColumn> m_userColumns;
};
