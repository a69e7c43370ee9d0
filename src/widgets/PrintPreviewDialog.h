#pragma once

#include "printing/print/PrintPreview.h"

class QWidget;

// Qt's preview window over `printer`, drawn by `paint`. An error thrown while
// painting closes the window and is thrown on once it has closed, because
// Qt's event loop cannot carry it. `parent` defaults to the active window.
void ShowPrintPreview(QPrinter& printer, const QString& title, const PrintPreviewPaint& paint,
                      QWidget* parent = nullptr);

// Makes the print engine's preview mode use this window.
void RegisterPrintPreviewDialog();
