/*
 * Accessors and conversions for a table that has been read. cell and text return an empty value
 * for any position outside the rows. cellText turns each stored type into the text that is saved.
 * dropTrailingEmptyRows trims rows from the end only.
 */
#include "exchange/readers/SheetTable.h"

#include "core/SqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

QVariant SheetTable::cell(int row, int column) const {
    if (row < 0 || row >= rows.size())
        return {};
    const QVariantList& r = rows.at(row);
    return column >= 0 && column < r.size() ? r.at(column) : QVariant();
}

QString SheetTable::text(int row, int column) const {
    return cellText(cell(row, column));
}

QString SheetTable::cellText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    // For example, 5718888666.0 gives "5718888666", 1.5 gives "1.5", and 1e20 gives "1e+20".
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Below 2^53 a whole double is exact, so it prints as the integer typed.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        // Truth values are stored as "1" or "0".
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return value.toDate().toString(QLatin1String(SqlDialect::StoredDateFormat));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QLatin1String(SqlDialect::StoredDateTimeFormat));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return value.toString();
    }
}

// A count of 3 gives F1, F2, F3; zero or a negative count gives an empty list.
QStringList SheetTable::positionalColumns(int count) {
    QStringList names;
    names.reserve(count);
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("F%1").arg(i);
    return names;
}

void SheetTable::dropTrailingEmptyRows() {
    auto isEmpty = [](const QVariantList& row) {
        for (const QVariant& v : row) {
            // A cell is empty when it is invalid or an empty string. A zero, or a string of
            // spaces, keeps the row. Empty rows between filled ones are left in place.
            if (v.isValid() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                return false;
        }
        return true;
    };
    while (!rows.isEmpty() && isEmpty(rows.constLast()))
        rows.removeLast();
}
