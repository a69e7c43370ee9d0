#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The option table of a pick-list or data-window column: a table named like
// the column, holding its options (FCode, FName). Its name comes from
// customField and must be spliced into statements, so every use checks it
// first.
class OptionTable {
public:
    // Whether `name` is of the program's own form ("user_" and six letters)
    // and such a table exists; a column defined since the last start has
    // none yet.
    static bool isOptionTable(const QString& name);
    // The options of a pick list in the order of their codes. A missing
    // table fails with the database's text.
    static QStringList names(const QString& table);
    // The option of row `id`; null when there is no such row.
    static QVariant nameOf(const QString& table, int id);
};
