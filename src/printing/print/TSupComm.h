#pragma once

#include "printing/print/PrintOutput.h"
#include "printing/render/PrintMode.h"

#include <QString>
#include <functional>

class DataSet;
struct PrintPart;

// Print support: sets up a print form for a template and runs a mode on it.
class TSupComm {
public:
    explicit TSupComm(PrintOutput output = {});

    // Loads the template `code` into a new print form with the caller's
    // organisation text, "|name@value" variables and data set, then runs
    // `mode`. Printing to a printer needs one
    // installed ("系统没有安装任何打印机驱动。请先安装打印机驱动！" otherwise);
    // preview and PDF output do not. True when the mode ran to its end.
    bool RunTemplate(const QString& code, const QString& userOrg, const QString& itemValues,
                     DataSet* dataSet, int copies, PrintMode mode, const QString& groupField);

    // Template copies placed by the last print or preview.
    int copiesPrinted() const { return m_copiesPrinted; }
    // Where the last print went: the printer's name or the PDF file; blank
    // after a preview or a design run.
    const QString& lastTarget() const { return m_lastTarget; }

    // Further parts of the next print or preview after the data set and
    // print variables RunTemplate is given (PrintParts).
    void setNextPart(std::function<bool(PrintPart&)> next) { m_nextPart = std::move(next); }

private:
    PrintOutput m_output;
    std::function<bool(PrintPart&)> m_nextPart;
    int m_copiesPrinted = 0;
    QString m_lastTarget;
};
