/*
 * Runs Qt's preview dialog modally with a paint callback and carries any exception the callback
 * throws out of the dialog's event loop. The first failure is stored, the dialog is closed, and
 * the exception is rethrown after exec returns. RegisterPrintPreviewDialog installs this dialog,
 * parented to the active window, as the preview for the print engine.
 */
#include "widgets/PrintPreviewDialog.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <exception>

void ShowPrintPreview(QPrinter& printer, const QString& title, const PrintPreviewPaint& paint,
                      QWidget* parent) {
    QPrintPreviewDialog dialog(&printer, parent ? parent : QApplication::activeWindow());
    dialog.setWindowTitle(title);
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* device) {
        // After a failure, later repaint requests do nothing, so the error is neither repeated nor
        // replaced.
        if (failure)
            return;
        try {
            paint(*device);
        } catch (...) {
            failure = std::current_exception();
            // The reject is queued, so the dialog closes after this paint handler has returned
            // rather than from inside it.
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        }
    });
    dialog.resize(1000, 800);
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
}

void RegisterPrintPreviewDialog() {
    RegisterPrintPreview(
        [](QPrinter& printer, const QString& title, const PrintPreviewPaint& paint) {
            ShowPrintPreview(printer, title, paint);
        });
}
