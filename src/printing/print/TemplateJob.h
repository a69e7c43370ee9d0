#pragma once

#include "printing/print/PrintOutput.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;
class TfrmVchFmt;
struct MarginWriteBack;
struct TemplatePageSettings;

// One print or preview job of a loaded print form: prepares the printer from
// the template's page settings and renders the form onto it. Only one job
// runs at a time; a second one is told the printer is busy.
class TemplateJob {
public:
    TemplateJob(TfrmVchFmt& form, PrintOutput output = {});

    // Preview window (a PDF file when the output says so).
    bool PreviewTemplate(int copies, const QString& groupField);
    // System printer (or the PDF file).
    bool PrintTemplate(int copies, const QString& groupField);
    // Prepares `printer`, renders every copy of the form onto it and ends the
    // document. False when the printer could not be prepared (the user has
    // been told); rendering errors are thrown after the document is ended.
    bool RunJob(QPrinter& printer, int copies, const QString& groupField);

    // Selects the template's printer, paper and orientation on `printer`
    // (settings of the template `code`). Tells the user and returns false
    // when the printer is busy or cannot be set up.
    bool PreparePrinter(QPrinter& printer, const QString& code);

    // Paper and orientation of the page settings on `printer`; the printer
    // is selected by name first when `printerName` is not blank and known.
    // Throws AppError with the reason when the printer refuses them.
    static void ApplyPageSettings(QPrinter& printer, const TemplatePageSettings& settings,
                                  const QString& printerName);

    // Names of the printers installed on the system. Replaceable, so that a
    // machine without printers can be simulated.
    static std::function<QStringList()>& installedPrinters();
    // True while a job is being rendered.
    static bool jobActive();

    // Template copies placed by the last job.
    int copiesPrinted() const { return m_copiesPrinted; }
    // Where the pages of the last print went: the printer's name or the file.
    const QString& target() const { return m_target; }

    // Called after the form's records are printed: loads the form with the
    // next part of the job and returns true, which prints it from a new
    // sheet, or returns false to end the job.
    void setNextPart(std::function<bool()> next) { m_nextPart = std::move(next); }

private:
    // Checks that no job runs and `deviceBusy` is false, reads the page
    // settings of the template `code` and hands them to `apply`; tells the
    // user and returns false when that fails.
    bool prepare(bool deviceBusy, const QString& code,
                 const std::function<void(const TemplatePageSettings&)>& apply);
    // Paper size and orientation of the page settings; throws AppError when
    // the device refuses them.
    static void applyPaper(QPagedPaintDevice& device, const TemplatePageSettings& settings);
    // The same for a PDF page, which has no unprintable border.
    static void applyPdfPaper(QPagedPaintDevice& device, const TemplatePageSettings& settings);
    bool writePdf(const QString& groupField);
    bool writePrinterFile(QPrinter& printer, const QString& groupField);
    // Renders into the PDF file `fileName` once `setUp` has prepared the
    // writer (false: the user has been told why not); tells the user and
    // returns false when the file cannot be written.
    bool writePdfFile(const QString& fileName, const QString& groupField,
                      const std::function<bool(QPdfWriter&)>& setUp);
    static bool savesToFile(QPrinter& printer);
    // Tells the user the job did not complete and why; returns false.
    static bool failed(const QString& why);
    // Opens `device` (named `where` in the message when it cannot be opened)
    // and renders the form onto it.
    bool paint(QPagedPaintDevice& device, int resolution, const QString& where,
               const QString& groupField);
    // False when the device could not finish the document.
    bool render(QPainter& painter, QPagedPaintDevice& device, int resolution,
                const QString& groupField);
    void writeMargins(const MarginWriteBack& changes);
    // Asks before a job that would cut elements at the paper's edge; true
    // when nothing is cut or the user wants it printed anyway.
    bool confirmPaperFits(QPagedPaintDevice& device, int resolution);

    TfrmVchFmt& m_form;
    PrintOutput m_output;
    int m_copiesPrinted = 0;
    bool m_autoMargin = true;
    // Whether margins the job found are written back into the template.
    bool m_writeMargins = true;
    // The calibration this job moves its pages by (none for a preview).
    QPointF m_shiftMm;
    QString m_target;
    std::function<bool()> m_nextPart;
};
