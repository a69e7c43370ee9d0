#pragma once

#include "printing/print/PrintOutput.h"
#include "printing/render/PrintMode.h"

#include <QString>
#include <functional>

class DataSet;

// The one print entry of the program: previews, prints or designs (PrintMode) the template `code`
// over the records of `dataSet`. `groupField` separates groups of records ("ID" for a batch of
// waybills, "ListID" for the goods lines of one waybill); `itemValues` carries extra print
// variables as "|name@value|name@value". Refusals are thrown as AppError:
// "请先保存数据后再打印或预览！" while the data set is being edited,
// "当前没有任何数据，不能打印或预览！" when it is empty and no variables are
// given. The data set is back on its current record afterwards.
// Returns true when the job ran to its end; `reached` then receives where a
// print went: the printer's name or the PDF file (blank for a preview).
bool PrintWithTemplate(const QString& code, PrintMode mode, DataSet* dataSet,
                       const QString& groupField, const QString& itemValues,
                       const PrintOutput& output = {}, QString* reached = nullptr);

// One part of a job that prints several records each the way a print of it
// alone would (a waybill with its goods lines): its data set and its print
// variables. Every part starts on a new sheet with its own page numbers.
struct PrintPart {
    DataSet* dataSet = nullptr;
    QString itemValues;
};
// Fills in the next part of such a job; false when there is none left. A
// part's data set is used until the next part is asked for.
using PrintParts = std::function<bool(PrintPart&)>;

// PrintWithTemplate over the parts `parts` hands out, in one job. The
// refusals are those of the first part. False when there is no part.
bool PrintWithTemplate(const QString& code, PrintMode mode, const PrintParts& parts,
                       const QString& groupField, const PrintOutput& output = {},
                       QString* reached = nullptr);

// The organisation text ("软件使用单位") handed to every print job.
void SetPrintUserOrg(const QString& userOrg);
QString PrintUserOrg();
