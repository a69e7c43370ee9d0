#pragma once

#include "core/SqlCondition.h"

#include <QString>

class QComboBox;

// Fills a drop-down from a table: the first selected column gives the item
// texts (rows where it is blank are skipped) and, when `keyField` is given
// and is not the display list itself, that column gives each item's key
// (item data, Qt::UserRole) and the order. `extraCondition` is appended
// after "where 1=1" (it starts with "and ") with its values. Selects `itemIndex` when the list has
// that many items. Table and column names must be plain names; anything else is refused.
void FillComboFromTable(QComboBox* combo, const QString& displayFields, const QString& keyField,
                        const QString& table, const SqlCondition& extraCondition, int itemIndex);
