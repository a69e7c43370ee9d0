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
};
