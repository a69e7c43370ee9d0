#pragma once

#include <QList>
#include <QStringList>

// The records of made/waybills-lo.csv, header first: the source LibreOffice
// made the .xls and .xlsx waybill files from.
QList<QStringList> WaybillCsv();
