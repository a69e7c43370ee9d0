#pragma once

#include <QString>
#include <functional>

class QPrinter;

// The preview window is a widget and lives above the printing library; the
// program registers it at start-up, as it registers the designer. The window
// calls `paint` whenever it needs the pages drawn onto the printer it
// previews; an error thrown by `paint` closes the window and is thrown on
// from the window's call.
using PrintPreviewPaint = std::function<void(QPrinter& printer)>;
using PrintPreviewWindow =
    std::function<void(QPrinter& printer, const QString& title, const PrintPreviewPaint& paint)>;

void RegisterPrintPreview(PrintPreviewWindow window);
// The registered window; empty until one is registered.
const PrintPreviewWindow& RegisteredPrintPreview();
