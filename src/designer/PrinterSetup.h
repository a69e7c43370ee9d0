#pragma once

#include "printing/template/Template.h"

#include <functional>
#include <optional>

class QPrinter;

// Printer set-up ("打印机"): puts the template's stored paper and orientation
// on the printer, lets the user change them in the system's dialog and
// takes back what was chosen, as the template's page settings.
class PrinterSetup {
public:
    // `dialog` shows the set-up dialog on the printer; false when cancelled.
    // The new settings, or nullopt when cancelled or refused (the user has
    // been told why).
    static std::optional<TemplatePageSettings> run(QPrinter& printer,
                                                   const TemplatePageSettings& stored,
                                                   const std::function<bool(QPrinter&)>& dialog);
    // What the printer holds, written as page settings over `settings`.
    static TemplatePageSettings readBack(const QPrinter& printer, TemplatePageSettings settings);
};
