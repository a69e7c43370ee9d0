#pragma once

#include "exchange/readers/SheetTable.h"

#include <QString>
#include <QStringList>
#include <memory>

// Reads an outside file (Excel, Access, Paradox) without touching it: lists
// its sheets or tables and reads one of them. Failures throw AppError with a
// message the user can act on; no reader may take the program down.
class SheetReader {
public:
    virtual ~SheetReader() = default;
    // Sheets or tables in the file's own order.
    virtual QStringList sheetNames() const = 0;
    virtual SheetTable read(const QString& sheet) = 0;
    // Sheets the workbook keeps out of sight (a hidden page of notes or of
    // lookup lists); none for database tables.
    virtual QStringList hiddenSheets() const { return {}; }
    // The sheet taken when none is named: the first one shown.
    QString defaultSheet() const;

    // Whether a reader knows the file's extension (compared without regard
    // to case).
    static bool isKnownFile(const QString& path);
    // Chooses the reader by the file's extension; never null.
    static std::unique_ptr<SheetReader> open(const QString& path);
    // The default sheet when `sheet` is empty.
    static SheetTable readSheet(const QString& path, const QString& sheet = {});
    static QString noSuchSheet(const QString& sheet);
};
