#pragma once

#include "printing/print/PrinterCalibration.h"

#include <QString>
#include <optional>

// Where the pages of a print or preview job go when not to the template's
// own printer: a PDF file (command line, tests) or a printer chosen by the
// caller in place of the template's "PRINTERNAME".
struct PrintOutput {
    QString pdfFile;
    QString printerName;
    // False for a caller that only reads the database (the command line's
    // print): the pages follow the printer's margins, the template stays as
    // stored.
    bool storeFollowedMargins = true;
    // A correction of the paper feed for this job only, in place of the
    // printer's calibration; a PDF file takes none unless given one here.
    std::optional<PrintOffset> offset;

    bool toPdf() const { return !pdfFile.isEmpty(); }
};
