#pragma once

#include "core/AppError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// Where waybill rows reach expressList, so that a stored waybill looks the
// same whichever way it came in (entry page, command line, sheet import,
// exchange file):
// - a text column holds '' where the writer had no text, as the column's
//   default says, never NULL: a condition on = '' then finds every blank one;
// - a whole number that does not fit its column (a company key of 300 in a
//   one-byte column) is refused with a message instead of being stored where
//   the next export would drop it.
class WaybillStore {
public:
    // A value refused before it reached the database.
    class Refused : public AppError {
    public:
        using AppError::AppError;
    };

    // Rows of these columns of expressList, standard or user-defined.
    explicit WaybillStore(const QStringList& columns);

    // The value as column `index` stores it. Throws Refused for a value a
    // number column cannot hold.
    QVariant stored(int index, const QVariant& value) const;
    // Stores one row (values in column order) at once.
    void insert(const QVariantList& values);
    // Stores one row with the next few: a statement per row spends much of
    // a long import on preparing statements. `flush` stores those held back.
    void add(const QVariantList& values);
    void flush();

    // The select list that reads `columns` from a row laid out like a
    // waybill (the entry page's staging row) as they are to be stored.
    static QString storedColumns(const QStringList& columns);

private:
    enum class Kind { Text, Whole, Other };
    struct Column {
        QString name;
        Kind kind = Kind::Other;
        qlonglong lowest = 0;
        qlonglong highest = 0;
    };
    static QList<Column> columnsOf(const QStringList& names);
    QString insertSql(int rows) const;

    QList<Column> m_columns;
    QVariantList m_held;
    int m_heldRows = 0;
};
