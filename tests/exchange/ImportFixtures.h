#pragma once

#include <QList>
#include <QStringList>

// The records of made/waybills-lo.csv, header first: the source LibreOffice
// made the .xls and .xlsx waybill files from.
QList<QStringList> WaybillCsv();

// A real Excel 97 workbook cut off half-way, as a failed copy leaves it:
// written into `folder`, its path returned.
QString BrokenWorkbook(const QString& folder);
