#pragma once

#include <QString>
#include <QVariant>

// What an Excel number format makes of a cell's number: a date, a time or
// both (Excel keeps dates as day counts, so the format is the only thing
// that tells a date column from an amount), or the text the sheet shows
// ("05718888666" for 5718888666 under "00000000000").
class ExcelNumberFormat {
public:
    enum class Kind { Number, Date, Time, DateTime };

    // A cell's format: its kind and, for numbers, its code.
    struct Format {
        Kind kind = Kind::Number;
        QString code; // empty for General
    };

    // Built-in formats by id, including the ids Chinese Excel writes for its
    // 年月日 and 时分秒 formats without a format record.
    static Kind builtIn(int id);
    static Format builtInFormat(int id);
    // A format code: date and time letters count only outside quoted text,
    // bracketed sections (other than elapsed-time [h] [m] [s]) and escapes.
    static Kind classify(const QString& code);
    static Format format(const QString& code);

    // The number as a sheet shows it under `code`: digit placeholders
    // 0 # ?, decimals, thousands separators and scaling commas, percent,
    // exponents, quoted and escaped text, sections for negatives and zero;
    // 15 significant digits, as Excel keeps. General, text and fractions
    // show the number's own digits.
    static QString numberText(double value, const QString& code);
    // A whole number below 2^53 as its digits, anything else in 15
    // significant digits: the text of a number typed without a format.
    static QString generalText(double value);

    // The cell value for serial `serial` shown with `kind`; day 0 is
    // 1899-12-30 (1904-01-01 with the 1904 date system).
    static QVariant value(double serial, Kind kind, bool date1904);
    // A cell holding `number` under `format`: a date or time for those
    // kinds, the number itself under General, else the text it shows.
    static QVariant cell(double number, const Format& format, bool date1904);
};
