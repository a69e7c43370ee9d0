#pragma once

#include <QString>
#include <QStringList>

namespace PdfMerge {
// Joins the PDF files `parts`, written by this program's PDF writer, into one
// file `target`: every page of parts[0], then every page of parts[1], ...
// Throws AppError with a Chinese message naming the file when a part cannot be
// read or is not in the form the writer gives; `target` is then left as it was
// (write through QSaveFile).
void merge(const QStringList& parts, const QString& target);
} // namespace PdfMerge
