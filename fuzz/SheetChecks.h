#pragma once

// Reading a workbook the way the import window does: open it, take every
// sheet, turn every cell into the text that would be stored. A reader may
// refuse with a message; it may not crash, hang, run out of memory or hand
// back a table whose rows do not match its columns.

#include "FuzzInput.h"
#include "exchange/readers/SheetReader.h"

#include <memory>

inline void ReadEverySheet(const QString& path) {
    try {
        std::unique_ptr<SheetReader> reader = SheetReader::open(path);
        const QStringList names = reader->sheetNames();
        if (!names.isEmpty() && !names.contains(reader->defaultSheet()))
            abort();
        for (const QString& sheet : names) {
            const SheetTable table = reader->read(sheet);
            if (table.columns != SheetTable::positionalColumns(table.columnCount()))
                abort();
            for (int r = 0; r < table.rows.size(); ++r) {
                if (table.rows[r].size() != table.columnCount())
                    abort();
                for (int c = 0; c < table.columnCount(); ++c)
                    (void)table.text(r, c);
            }
        }
    } catch (const AppError& e) {
        CheckRefusal(e);
    }
}
