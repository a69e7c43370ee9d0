#pragma once

#include <QString>
#include <QVariant>

// What an Excel number format makes of a cell's number: a plain number, or
// a date, time or both. Excel keeps dates as day counts, so the format is
// the only thing that tells a date column from an amount.
class ExcelNumberFormat {
public:
    enum class Kind { Number, Date, Time, DateTime };

    // Built-in formats by id, including the ids Chinese Excel writes for its
    // 年月日 and 时分秒 formats without a format record.
    static Kind builtIn(int id);
    // A format code: date and time letters count only outside quoted text,
    // bracketed sections (other than elapsed-time [h] [m] [s]) and escapes.
    static Kind classify(const QString& code);
    // The cell value for serial `serial` shown with `kind`; day 0 is
    // 1899-12-30 (1904-01-01 with the 1904 date system).
    static QVariant value(double serial, Kind kind, bool date1904);
};
