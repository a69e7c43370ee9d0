#pragma once

#include "printing/print/PrintOutput.h"

#include <QString>

class DataSet;

// Print support: sets up a print form for a template and runs a mode on it.
class TSupComm {
public:
    explicit TSupComm(PrintOutput output = {});

    // Loads the template `code` into a new print form with the caller's
    // organisation text, "|name@value" variables and data set, then runs
    // `mode`: 1 preview, 2 print, 3 design. Printing to a printer needs one
    // installed ("系统没有安装任何打印机驱动。请先安装打印机驱动！" otherwise);
    // preview and PDF output do not. True when the mode ran to its end.
    bool RunTemplate(const QString& code, const QString& userOrg, const QString& itemValues,
                     DataSet* dataSet, int copies, int mode, const QString& groupField);

    // Template copies placed by the last print or preview.
    int copiesPrinted() const { return m_copiesPrinted; }

private:
    PrintOutput m_output;
    int m_copiesPrinted = 0;
};
