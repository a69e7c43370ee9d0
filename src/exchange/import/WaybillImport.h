#pragma once

#include "exchange/import/ImportMapping.h"
#include "exchange/readers/SheetTable.h"

#include <functional>

// Stores the rows of an outside sheet as waybills, all or none: a failure
// half-way leaves the waybill table as it was.
class WaybillImport {
public:
    struct Result {
        int imported = 0;
        int skipped = 0; // rows without any recipient or goods item
    };
    // Called before each row with the rows done and the rows in all.
    using Progress = std::function<void(int done, int total)>;

    // Checks the mapping first (AppError with the message naming the item).
    // With `defaultSender` the sender items come from the sender book's
    // default entry instead of the sheet.
    static Result run(const SheetTable& sheet, const ImportMapping& mapping, bool defaultSender,
                      const Progress& progress = {});

    // What run would store, storing nothing: the counts and the first
    // `shown` waybills, each a value per ImportMapping::columns() as it
    // would be stored. A number the import gives out is left blank: it is
    // only taken when the waybills are stored.
    struct Preview {
        Result counts;
        QList<int> sheetRows; // the sheet row of each waybill shown
        QList<QStringList> waybills;
    };
    static Preview preview(const SheetTable& sheet, const ImportMapping& mapping,
                           bool defaultSender, int shown);
};
