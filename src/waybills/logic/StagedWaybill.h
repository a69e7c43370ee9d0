#pragma once

#include "core/DataSet.h"
#include "waybills/logic/WaybillColumns.h"

#include <QVariant>

// Stores the waybill of the editor's staging row in expressList, with its
// calculated columns worked out and its goods lines, in one transaction.
class StagedWaybill {
public:
    // The one-row table the editor works on.
    static inline const QString Table = QStringLiteral("expressList_Edit");

    // Inserts (ID -1) or updates the waybill; its ID afterwards. `columns`
    // is the working column list, ID first.
    static QVariant store(DataSet& edit, DataSet* detail, const QStringList& columns,
                          const QList<WaybillColumns::UserColumn>& userColumns);

private:
    static void calculateColumns(const QList<WaybillColumns::UserColumn>& userColumns);
    static void storeDetailLines(DataSet* detail, const QVariant& id, bool isNew);
};
