#pragma once

#include <QString>

class QTableView;
struct GridContent;

enum class ExportType { Excel, Text, Html, Rtf, Csv };

// "Excel文档(*.xlsx)|*.xlsx" and the like, for the save dialog.
QString ExportFilter(ExportType type);
// "xlsx", "txt", "htm", "rtf" or "csv".
QString ExportExtension(ExportType type);

// Writes the grid content as a file of the given type; Chinese text stays
// readable in the programs that open each type. Returns false with a reason
// in `error`; a file that could not be written completely is not left
// behind.
bool WriteGridFile(const GridContent& content, ExportType type, const QString& fileName,
                   QString* error = nullptr);

// The grid export of the list windows: asks for a file (proposing
// `defaultFileName`), writes every row with the titles and columns as
// displayed, and tells how long it took, or that it failed. Cancelling the
// dialog does nothing.
void ExportGrid(QTableView* grid, ExportType type, const QString& defaultFileName);
