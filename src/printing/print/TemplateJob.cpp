#include "printing/print/TemplateJob.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/FileWriteError.h"
#include "core/Prompter.h"
#include "printing/print/PrintPreview.h"
#include "printing/print/PrinterCalibration.h"
#include "printing/render/TPrintDBGridEh.h"
#include "printing/render/TfrmVchFmt.h"
#include "printing/template/Template.h"
#include "printing/template/TemplateStore.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <cmath>
#include <memory>
#include <utility>

namespace {

const QString Caption = QStringLiteral("系统提示");
const QString JobTitle = QStringLiteral("打印预览(Morrowin软件)");
// What a high-resolution printer gives a PDF file, so a page comes out in the
// same units whichever device writes it.
constexpr int PdfResolution = 1200;

int g_activeJobs = 0;

// Marks a job as running for as long as it renders.
struct ActiveJob {
    ActiveJob() { ++g_activeJobs; }
    ~ActiveJob() { --g_activeJobs; }
    ActiveJob(const ActiveJob&) = delete;
    ActiveJob& operator=(const ActiveJob&) = delete;
};

PrintTarget targetFor(QPagedPaintDevice& device, int resolution, QPointF shiftMm) {
    const QPageLayout layout = device.pageLayout();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    PrintTarget t;
    t.dpiX = device.logicalDpiX();
    t.dpiY = device.logicalDpiY();
    t.pageSize = full.size();
    t.printableSize = paint.size();
    t.printableOffset = paint.topLeft() - full.topLeft();
    t.newPage = [&device] { device.newPage(); };
    t.shiftMm = shiftMm;
    return t;
}

void setUpPdf(QPdfWriter& writer) {
    writer.setResolution(PdfResolution);
    writer.setCreator(QString());
    writer.setTitle(JobTitle);
}

// A PDF page has no unprintable border.
void clearMargins(QPagedPaintDevice& device) {
    if (!device.setPageMargins(QMarginsF(0, 0, 0, 0)))
        throw AppError(QStringLiteral("无法设置页边距"));
}

// Qt gives a printer's page margins of its own (10 points on every side)
// whatever the printer; the border the printer cannot print on is what its
// driver declares for the paper, which Qt keeps as the layout's minimum.
void useUnprintableBorder(QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    if (!printer.setPageMargins(layout.minimumMargins(), layout.units()))
        throw AppError(QStringLiteral("无法设置页边距"));
}

} // namespace

TemplateJob::TemplateJob(TfrmVchFmt& form, PrintOutput output)
    : m_form(form), m_output(std::move(output)), m_writeMargins(m_output.storeFollowedMargins) {}

std::function<QStringList()>& TemplateJob::installedPrinters() {
    static std::function<QStringList()> list = [] { return QPrinterInfo::availablePrinterNames(); };
    return list;
}

bool TemplateJob::jobActive() {
    return g_activeJobs > 0;
}

void TemplateJob::ApplyPageSettings(QPrinter& printer, const TemplatePageSettings& settings,
                                    const QString& printerName) {
    const QString name = printerName.trimmed();
    if (!name.isEmpty() && installedPrinters()().contains(name))
        printer.setPrinterName(name);
    if (!printer.isValid())
        throw AppError(QStringLiteral("打印机“%1”无法使用").arg(printer.printerName()));
    applyPaper(printer, settings);
    useUnprintableBorder(printer);
}

void TemplateJob::applyPaper(QPagedPaintDevice& device, const TemplatePageSettings& settings) {
    const int code = settings.paperSizeCode();
    QPageSize size;
    if (code == 256) {
        const QSize tenths = settings.paperSize01mm();
        size = QPageSize(QSizeF(tenths.width() / 10.0, tenths.height() / 10.0),
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    } else if (QPageSize::id(code) != QPageSize::Custom) {
        size = QPageSize(QPageSize::id(code));
    }
    // An unknown paper code leaves the printer's own paper, as a driver does.
    if (size.isValid() && !device.setPageSize(size))
        throw AppError(QStringLiteral("打印机不支持纸张“%1”").arg(size.name()));
    device.setPageOrientation(settings.landscape() ? QPageLayout::Landscape
                                                   : QPageLayout::Portrait);
}

void TemplateJob::applyPdfPaper(QPagedPaintDevice& device, const TemplatePageSettings& settings) {
    applyPaper(device, settings);
    clearMargins(device);
}

bool TemplateJob::PreparePrinter(QPrinter& printer, const QString& code) {
    return prepare(printer.printerState() == QPrinter::Active, code,
                   [&](const TemplatePageSettings& settings) {
                       const QString name = m_output.toPdf()                 ? QString()
                                            : m_output.printerName.isEmpty() ? settings.printerName
                                                                             : m_output.printerName;
                       ApplyPageSettings(printer, settings, name);
                       if (m_output.toPdf())
                           clearMargins(printer);
                   });
}

bool TemplateJob::prepare(bool deviceBusy, const QString& code,
                          const std::function<void(const TemplatePageSettings&)>& apply) {
    if (jobActive() || deviceBusy) {
        Prompter::current().message(Prompter::Icon::Information, Caption,
                                    QStringLiteral("打印作业正在进行，请稍后再操作！"));
        return false;
    }
    QString error;
    try {
        const TemplatePageSettings settings = TemplateStore::readPageSettings(code);
        m_autoMargin = settings.autoMargins();
        apply(settings);
        return true;
    } catch (const AppError& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    Prompter::current().message(Prompter::Icon::Error, Caption,
                                QStringLiteral("无法完成打印或预览，以下是错误信息：\r") + error);
    return false;
}

bool TemplateJob::RunJob(QPrinter& printer, int copies, const QString& groupField) {
    if (!PreparePrinter(printer, m_form.FFmtCode))
        return false;
    printer.setDocName(JobTitle);
    printer.setCopyCount(std::max(1, copies));
    // The calibration belongs to the printer the pages reach; a file is
    // moved only by a correction given for the job.
    const PrintOffset shift =
        m_output.offset    ? *m_output.offset
        : m_output.toPdf() ? PrintOffset{}
                           : PrinterCalibration::offsetFor(printer.printerName(), m_form.FFmtCode);
    m_shiftMm = shift.mm();
    m_target = m_output.toPdf() ? m_output.pdfFile : printer.printerName();
    return paint(printer, printer.resolution(), m_target, groupField);
}

// The PDF file is written without a QPrinter: setting one up loads the
// system's print support and asks the print service for its default printer
// and that printer's driver file, which costs a command-line run more than
// drawing its first pages. Copies are a print service's matter; a PDF holds
// each page once either way.
bool TemplateJob::writePdf(const QString& groupField) {
    m_shiftMm = m_output.offset.value_or(PrintOffset{}).mm();
    m_target = m_output.pdfFile;
    return writePdfFile(m_output.pdfFile, groupField, [&](QPdfWriter& writer) {
        return prepare(false, m_form.FFmtCode, [&](const TemplatePageSettings& settings) {
            applyPdfPaper(writer, settings);
        });
    });
}

// Qt's print dialog offers printing into a PDF file; the pages go there the
// same safe way as the command line's, on the paper chosen in the dialog.
bool TemplateJob::writePrinterFile(QPrinter& printer, const QString& groupField) {
    return writePdfFile(printer.outputFileName(), groupField, [&](QPdfWriter& writer) {
        writer.setResolution(printer.resolution());
        writer.setPdfVersion(printer.pdfVersion());
        return writer.setPageLayout(printer.pageLayout());
    });
}

// The pages go to a temporary file beside the chosen one, which takes the
// chosen name only once all of it reached the disk: a disk that fills up
// midway leaves the earlier file there (or none), never one cut short that
// a shop would send on as the day's waybills.
bool TemplateJob::writePdfFile(const QString& fileName, const QString& groupField,
                               const std::function<bool(QPdfWriter&)>& setUp) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(FileWriteErrorText(fileName, file));
    QPdfWriter writer(&file);
    setUpPdf(writer);
    if (!setUp(writer) || !paint(writer, writer.resolution(), fileName, groupField))
        return false;
    // The last pages may still wait in the file's buffer: a commit alone
    // would not notice that they cannot be written.
    if (!file.flush() || !file.commit())
        return failed(FileWriteErrorText(fileName, file));
    return true;
}

bool TemplateJob::failed(const QString& why) {
    Prompter::current().message(Prompter::Icon::Error, Caption,
                                QStringLiteral("无法完成打印或预览，以下是错误信息：\r") + why);
    return false;
}

bool TemplateJob::paint(QPagedPaintDevice& device, int resolution, const QString& where,
                        const QString& groupField) {
    if (!confirmPaperFits(device, resolution))
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return failed(QStringLiteral("无法开始打印：%1").arg(where));
    if (!render(painter, device, resolution, groupField))
        return failed(QStringLiteral("无法完成打印：%1").arg(where));
    return true;
}

bool TemplateJob::render(QPainter& painter, QPagedPaintDevice& device, int resolution,
                         const QString& groupField) {
    ActiveJob active;
    try {
        PrintTarget target = targetFor(device, resolution, m_shiftMm);
        TPrintDBGridEh grid(m_form);
        if (m_writeMargins)
            grid.onMarginsWriteBack = [this](const MarginWriteBack& changes) {
                writeMargins(changes);
            };
        m_copiesPrinted = grid.RenderJob(painter, target, groupField, m_autoMargin);
        while (m_nextPart && m_nextPart()) {
            if (target.newPage)
                target.newPage();
            TPrintDBGridEh part(m_form);
            m_copiesPrinted += part.RenderJob(painter, target, groupField, m_autoMargin);
        }
    } catch (...) {
        painter.end();
        throw;
    }
    return painter.end();
}

bool TemplateJob::PrintTemplate(int copies, const QString& groupField) {
    if (m_output.toPdf())
        return writePdf(groupField);
    QPrinter printer(QPrinter::HighResolution);
    return RunJob(printer, copies, groupField);
}

bool TemplateJob::PreviewTemplate(int copies, const QString& groupField) {
    if (m_output.toPdf())
        return writePdf(groupField);
    QPrinter printer(QPrinter::HighResolution);
    if (!PreparePrinter(printer, m_form.FFmtCode))
        return false;
    printer.setDocName(JobTitle);
    printer.setCopyCount(std::max(1, copies));

    const PrintPreviewWindow& preview = RegisteredPrintPreview();
    if (!preview)
        throw AppError(QStringLiteral("没有可用的打印预览窗口，请打印到PDF文件。"));
    bool written = true;
    preview(printer, m_form.caption(), [&](QPrinter& device) {
        if (savesToFile(device)) {
            written = writePrinterFile(device, groupField);
            return;
        }
        QPainter painter(&device);
        render(painter, device, device.resolution(), groupField);
    });
    return written;
}

// The preview draws through a paint engine of its own; the printer draws
// into a file when the user chose "print to file" in the print dialog.
bool TemplateJob::savesToFile(QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() &&
           printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Pdf;
}

namespace {

QString elementName(const TemplateElement& e) {
    if (const TemplateLabel* label = e.label())
        return QStringLiteral("标签“%1”")
            .arg((label->prefixText + label->formula + label->suffixText).trimmed());
    if (const TemplateBarcode* barcode = e.barcode())
        return QStringLiteral("条形码“%1”").arg(barcode->formula.trimmed());
    if (const TemplatePicture* picture = e.picture())
        return QStringLiteral("图片“%1”").arg(QFileInfo(picture->path).fileName());
    return QStringLiteral("数据表格");
}

} // namespace

bool TemplateJob::confirmPaperFits(QPagedPaintDevice& device, int resolution) {
    const PrintTarget target = targetFor(device, resolution, m_shiftMm);
    TPrintDBGridEh geometry(m_form);
    geometry.LoadPageParams(m_autoMargin);
    if (geometry.SetupPage(target))
        geometry.SetupPage(target);
    const std::vector<const TemplateElement*> off = geometry.elementsOffPaper(target);
    if (off.empty())
        return true;
    constexpr size_t Named = 5;
    QStringList names;
    for (size_t i = 0; i < off.size() && i < Named; ++i)
        names << elementName(*off[i]);
    QString listed = names.join(QStringLiteral("、"));
    if (off.size() > Named)
        listed += QStringLiteral("等%1项").arg(off.size());
    const QSizeF paper = device.pageLayout().fullRect(QPageLayout::Millimeter).size();
    return Prompter::current().ask(
        QStringLiteral("以下项目超出纸张（宽%1毫米，高%2毫米），打印时会被裁掉：\n%3\n"
                       "是否仍然打印？")
            .arg(std::lround(paper.width()))
            .arg(std::lround(paper.height()))
            .arg(listed));
}

void TemplateJob::writeMargins(const MarginWriteBack& changes) {
    TemplateStore::updatePageMargins(m_form.FFmtCode, changes.topMm, changes.leftMm);
}
