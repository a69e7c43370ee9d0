#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The numbers of one worksheet as the workbook stream holds them, with the
// number format of each cell, and the cached results of formula cells.
// freexl hides both: it drops formulas, and it tells dates from numbers
// by rules that miss the Chinese date formats and lose times of day.
class BiffCells {
public:
    // Reads the worksheet named `sheet` (or the `index`-th one when its name
    // cannot be matched); empty when the stream cannot be understood, so the
    // caller keeps what freexl gave.
    static BiffCells read(const QString& path, const QString& sheet, int index);

    // The same parser reading text as well: the stand-in for workbooks that
    // freexl refuses (a chart sheet, an empty shared string, drawing
    // objects). No names when the stream cannot be read this way either
    // (encrypted, Excel 95 and older).
    static QStringList sheetNames(const QString& path);
    // The sheets the workbook keeps out of sight.
    static QStringList hiddenSheets(const QString& path);
    static BiffCells readWithText(const QString& path, const QString& sheet);
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // The cell's typed value: a number shown through its format (a date,
    // time or plain number), or a formula's cached text or truth value.
    // Invalid when the cell holds no number and no formula result.
    QVariant value(int row, int column) const { return m_cells.value(key(row, column)); }
    bool isEmpty() const { return m_cells.isEmpty(); }

private:
    static quint64 key(int row, int column) {
        return (quint64(quint32(row)) << 16) | quint16(column);
    }
    void insert(int row, int column, const QVariant& value);
    QHash<quint64, QVariant> m_cells;
    int m_rows = 0;
    int m_columns = 0;

    friend class BiffScanner;
};
