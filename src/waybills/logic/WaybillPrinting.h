#pragma once

#include "core/SqlCondition.h"
#include "printing/print/PrintItemText.h"
#include "printing/print/PrintOutput.h"
#include "printing/render/PrintMode.h"
#include "printing/template/TemplateStore.h"
#include "waybills/logic/WaybillColumns.h"

#include <QHash>
#include <QList>
#include <QString>

class DataSet;
class WaybillEditor;

// Waybills onto their couriers' forms, without widgets: the waybill in the
// editor (its values travel as print variables, its goods lines as the
// data) and stored waybills by the batch (every waybill its own group).
class WaybillPrinting {
public:
    // The names of the companies by their ID.
    static QHash<int, QString> companyNames();
    // Gives the columns of a list of waybills their captions, the date its
    // picture and the company its name, and hides ID.
    static void labelFields(DataSet& waybills, const QList<WaybillColumns::UserColumn>& user);

    // The templates a list of waybills may be printed with: those without
    // a goods grid, or with a grid that has no column, since a list hands
    // over no goods lines.
    static QList<TemplateEntry> listTemplates();

    // The print variables of the editor's waybill: every standard column in
    // the order of the vocabulary, then the user-defined ones by caption,
    // each under its caption; the company by its name.
    static QList<PrintItemText::Item> parameterItems(WaybillEditor& editor);
    // The same for the current row of `waybill`, which holds the `columns`
    // of expressList; the company by `company`.
    static QList<PrintItemText::Item>
    parameterItems(const DataSet& waybill, const QStringList& columns, const QString& company);
    // The same for the last stored waybill (the highest ID); empty when
    // none is stored. The designer shows it as sample data.
    static QList<PrintItemText::Item> lastStoredItems();

    // "打印", "预览", "设置" of the entry page for the template `templateId`
    // (PrintMode). Printing and previewing store a waybill being edited
    // first and print it as stored; a declined question or a failed save
    // prints nothing. A print that reached its printer or file is written
    // to the print log. False when nothing was printed.
    static bool printEditor(WaybillEditor& editor, int templateId, PrintMode mode,
                            const PrintOutput& output = {});

    // Prints the stored waybills that `which` selects ("and ..." on
    // expressList; blank for all) in one job, newest first or, with
    // `byNumber`, by number. Their rows are read as the job goes, so a long
    // batch takes no more memory than a short one. A template with a goods
    // grid prints every waybill as printEditor does, its goods lines in the
    // grid. `printed` receives the number of waybills handed to the job. A
    // job that reached its printer or file writes every waybill to the print
    // log, in one transaction; a failed one writes nothing.
    static bool printStored(int templateId, const SqlCondition& which, bool byNumber,
                            const PrintOutput& output = {}, int* printed = nullptr);
    // The condition "and ID in (...)" over the given IDs.
    static SqlCondition idsCondition(const QVariantList& ids);
};
