#pragma once

#include <QString>

// Where the pages of a print or preview job go when not to the template's
// own printer: a PDF file (command line, tests) or a printer chosen by the
// caller in place of the template's "PRINTERNAME".
struct PrintOutput {
    QString pdfFile;
    QString printerName;

    bool toPdf() const { return !pdfFile.isEmpty(); }
};
