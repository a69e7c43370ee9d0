/*
 * Puts a template's stored paper size and orientation on a QPrinter, runs the caller's set-up
 * dialog on it, and reads the printer back into page settings. Messages go through Prompter with
 * one fixed title. Each refusal tells the user and ends the run with nullopt.
 */
#include "designer/PrinterSetup.h"

#include "core/AppError.h"
#include "core/Prompter.h"
#include "printing/print/TemplateJob.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Morrowin软件");

void tell(Prompter::Icon icon, const QString& text) {
    Prompter::current().message(icon, kTitle, text);
}

// A stored number; a value that is not one is reported and counts as 0.
int storedInt(const QString& text) {
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const int value = TemplatePageSettings::intValue(text, &ok);
    if (!ok)
        tell(Prompter::Icon::Warning, QStringLiteral("设置不正确，不能读入，请重新设置。"));
    return ok ? value : 0;
}

bool printerBusy() {
    // Returns true while a print job is active, after telling the user.
    if (!TemplateJob::jobActive())
        return false;
    tell(Prompter::Icon::Information, QStringLiteral("打印作业正在进行，请稍后再操作！"));
    return true;
}

} // namespace

std::optional<TemplatePageSettings>
PrinterSetup::run(QPrinter& printer, const TemplatePageSettings& stored,
                  const std::function<bool(QPrinter&)>& dialog) {
    if (TemplateJob::installedPrinters()().isEmpty()) {
        tell(Prompter::Icon::Information,
             QStringLiteral("操作系统没有安装打印机，您必须先安装打印机。"));
        return std::nullopt;
    }
    // While a job is active, the stored settings are not put on the printer. The check after the
    // dialog then ends the run if the job is still active.
    if (!printerBusy()) {
        TemplatePageSettings applied = stored;
        const int code = storedInt(stored.paperSize);
        // The stored size is written back as a plain number, which is 0 when the text could not be
        // read.
        applied.paperSize = QString::number(code);
        // 256 is the code readBack writes for a custom size. Width and length are then in tenths
        // of a millimetre and must each exceed 100, that is 10 mm.
        if (code == 256) {
            const int width = storedInt(stored.paperWidth);
            const int length = storedInt(stored.paperLength);
            if (width <= 100 || length <= 100) {
                tell(Prompter::Icon::Error,
                     QStringLiteral("您还未设置纸张大小或当前打印机不支持该纸张，请重新设置！"));
                return std::nullopt;
            }
        }
        try {
            // The settings go to the printer named in the stored settings. An AppError is shown
            // with its own text.
            TemplateJob::ApplyPageSettings(printer, applied, stored.printerName);
        } catch (const AppError& e) {
            tell(Prompter::Icon::Error, e.text());
            return std::nullopt;
        }
    }
    // The busy check runs again because a job may have started while the dialog was open.
    if (!dialog(printer) || printerBusy())
        return std::nullopt;
    return readBack(printer, stored);
}

TemplatePageSettings PrinterSetup::readBack(const QPrinter& printer,
                                            TemplatePageSettings settings) {
    const QPageLayout layout = printer.pageLayout();
    const QPageSize size = layout.pageSize();
    // Only a custom Qt page size becomes 256; any other size takes its Windows paper code.
    const int code = size.id() == QPageSize::Custom ? 256 : size.windowsId();
    settings.paperSize = QString::number(code);
    if (code == 256) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // Dimensions are in tenths of a millimetre: a custom page 100 mm wide is stored as "1000".
        // For standard sizes, width and length keep their old values.
        settings.paperWidth = QString::number(std::lround(mm.width() * 10));
        settings.paperLength = QString::number(std::lround(mm.height() * 10));
    }
    // Portrait is "0" and any other orientation is "1". Fields not read here keep the values
    // already in `settings`.
    settings.orientation =
        layout.orientation() == QPageLayout::Portrait ? QStringLiteral("0") : QStringLiteral("1");
    return settings;
}
