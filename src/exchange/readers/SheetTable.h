#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One sheet or table read from an outside file: its rows with the columns in
// file order. Cells keep the type the file gave them (text, number, date,
// date-time, time, truth value); an invalid QVariant is an empty cell.
struct SheetTable {
    QString name;
    // Captions of the columns: field names for database tables, "F1", "F2"...
    // for spreadsheets, whose first row is data like any other.
    QStringList columns;
    QList<QVariantList> rows;
    // What the reader could not bring over, said to the user once.
    QStringList notes;

    int columnCount() const { return int(columns.size()); }
    QVariant cell(int row, int column) const;
    // The text a cell stands for when it is stored: whole numbers without
    // exponent or decimals (tracking numbers, phones typed as numbers),
    // dates as "yyyy-MM-dd", date-times as "yyyy-MM-dd hh:mm:ss".
    QString text(int row, int column) const;
    static QString cellText(const QVariant& value);
    // Spreadsheet columns are named by position.
    static QStringList positionalColumns(int count);
    // Rows beyond the last one holding a value are formatting only.
    void dropTrailingEmptyRows();
};
