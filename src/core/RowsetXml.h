#pragma once

#include "core/AppError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// A recordset in the XML form ADO persists (Recordset.Save ... adPersistXML),
// the form exchange files take between our installations and the Windows
// ones. The writer produces the bytes ADO writes for a recordset opened on an
// Access table; the reader accepts what ADO and hand-edited copies hold:
// pending-change sections, BOMs, UTF-16, declarations, either quote style,
// raw control characters in values.
class RowsetXml {
public:
    // Column types a persisted recordset can carry (dt:type with rs:dbtype).
    enum class Type {
        TinyInt,          // i1
        UnsignedTinyInt,  // ui1, Access Byte
        SmallInt,         // i2, Access Integer
        UnsignedSmallInt, // ui2
        Integer,          // int, Access Long and AutoNumber
        UnsignedInt,      // ui4
        BigInt,           // i8
        UnsignedBigInt,   // ui8
        Single,           // r4
        Double,           // float
        Currency,         // number/currency, Access Currency
        Numeric,          // number/numeric: exactly `scale` decimals
        Decimal,          // number/decimal
        Boolean,          // boolean
        Date,             // dateTime/variantdate, Access Date/Time
        DBDate,           // date
        DBTime,           // time
        DBTimeStamp,      // dateTime/timestamp
        FileTime,         // dateTime/filetime
        Guid,             // uuid, "{...}"
        String,           // string (Text, Memo with isLong)
        Binary,           // bin.hex
    };

    struct Column {
        QString name; // the field's own name, whatever name the rows use for it
        Type type = Type::String;
        qint64 maxLength = 0;     // characters for text, bytes for binary; 0: the type's size
        int precision = 0;        // numeric and decimal only
        int scale = 0;            // numeric and decimal only
        bool isLong = false;      // memo and long binary
        bool fixedLength = false; // padded text (numbers are always fixed)
        bool nullable = true;
        bool keyColumn = false;
        bool autoIncrement = false;
        // A key column the cursor fetched without being asked; not one of
        // the columns the writer of the file chose.
        bool hidden = false;
        QString baseTable; // the table and column the values come from
        QString baseColumn;

        friend bool operator==(const Column&, const Column&) = default;
    };

    QList<Column> columns;
    // One value per column, in column order; a null QVariant is NULL. Values
    // read from a file are typed: integers qlonglong (ui8 qulonglong), the
    // floating and number kinds double, Boolean bool, Date and the other date
    // kinds QDateTime (DBDate QDate, DBTime QTime), Binary QByteArray, the
    // rest QString.
    QList<QVariantList> rows;

    // Index of the column named `name` (any case; visible columns first),
    // -1 when there is none.
    int indexOf(const QString& name) const;
    // The value of column `name` in row `row`; null when the file has no
    // such column.
    QVariant value(int row, const QString& name) const;

    // The file as ADO writes it: UTF-8 without BOM or declaration, TAB
    // indentation, CRLF line ends, single quotes, ADO's attribute order and
    // line wrapping, every row committed. NULLs are left out; TAB, CR and LF
    // in values are written as character references so that they survive
    // any XML parser. A value that cannot be written in its column's type
    // (text in a number column, NaN) is written as NULL.
    QByteArray toXml() const;
    // Writes toXml() to `path` (replacing it); AppError naming the file when
    // it cannot be written.
    void writeFile(const QString& path) const;

    // Reads a persisted recordset: the plain rows with updates applied, then
    // the inserted rows; deleted rows are left out. Throws RowsetXml::Error
    // for anything that is not one.
    static RowsetXml fromXml(const QByteArray& bytes);
    static RowsetXml readFile(const QString& path);

    // The column an Access table's definition item describes ("FNo VarChar(20)
    // null default ..."), as ADO reports it for a recordset on that table.
    static Column jetColumn(const QString& table, const QString& definitionItem);

    // Why a file could not be read (in Chinese, with the line where known).
    // Callers show their own message and may add this detail.
    class Error : public AppError {
    public:
        using AppError::AppError;
    };
};
