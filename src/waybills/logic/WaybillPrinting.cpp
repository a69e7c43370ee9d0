/*
 * Prepares waybill data for printing with templates and runs the print jobs. It labels a list's
 * fields, turns one waybill row into print variables and prints either the editor's waybill or a
 * stored selection. printStored reads the selection into a paged data set. A template with at most
 * one grid row gets that data set as a whole, keyed by ID. Any other template gets a callback that
 * moves to each waybill in turn and loads its goods lines and variables. A job that reached its
 * printer or file is logged through WaybillPrintingLog, with the destination that
 * PrintWithTemplate reports.
 */
#include "waybills/logic/WaybillPrinting.h"

#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "core/ValueText.h"
#include "printing/print/PrintWithTemplate.h"
#include "waybills/logic/BrowseFilter.h"
#include "waybills/logic/GoodsLines.h"
#include "waybills/logic/WaybillEditor.h"
#include "waybills/logic/WaybillPrintingLog.h"

#include <QSqlQuery>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QHash<int, QString> WaybillPrinting::companyNames() {
    QHash<int, QString> names;
    QSqlQuery q = OpenQuery(QStringLiteral("select ID,shipName from shipType"));
    while (q.next())
        names.insert(q.value(0).toInt(), q.value(1).toString());
    return names;
}

void WaybillPrinting::labelFields(DataSet& waybills,
                                  const QList<WaybillColumns::UserColumn>& user) {
    const QHash<int, QString> companies = companyNames();
    for (int i = 0; i < waybills.fieldCount(); ++i) {
        DataSet::Field& f = waybills.field(i);
        f.displayLabel = WaybillColumns::caption(f.name, user);
        if (sameName(f.name, QStringLiteral("ID")))
            f.visible = false;
        else if (sameName(f.name, QStringLiteral("FDate")))
            f.displayFormat = QStringLiteral("yyyy-MM-dd");
        else if (sameName(f.name, QStringLiteral("shipType")))
            f.onGetText = [companies](const QVariant& v) {
                return v.isNull() ? QString() : companies.value(v.toInt());
            };
    }
    waybills.notifyFieldsChanged();
}

QList<TemplateEntry> WaybillPrinting::listTemplates() {
    // A template missing from the map reads as 0 grid rows, so it is offered.
    const QHash<int, int> gridRows = TemplateStore::gridRowCounts();
    QList<TemplateEntry> offered;
    for (const TemplateEntry& t : TemplateStore::list())
        if (gridRows.value(t.id) <= 1)
            offered << t;
    return offered;
}

QList<PrintItemText::Item> WaybillPrinting::parameterItems(WaybillEditor& editor) {
    // A negative index means no company is chosen, and the company variable becomes empty.
    const int index = editor.companyIndex();
    return parameterItems(editor.qryEdit(), editor.workingColumns(),
                          index >= 0 ? editor.companies().at(index).text : QString());
}

QList<PrintItemText::Item> WaybillPrinting::parameterItems(const DataSet& waybill,
                                                           const QStringList& columns,
                                                           const QString& company) {
    const auto text = [&waybill](const QString& column) {
        // The result is empty text when the data set is closed, lacks the column or has no row.
        const int field = waybill.isActive() ? waybill.fieldIndex(column) : -1;
        return field >= 0 && !waybill.isEmpty()
                   ? ValueText::editText(waybill.value(waybill.recNo(), field))
                   : QString();
    };
    QList<PrintItemText::Item> items;
    for (const WaybillColumns::Column& c : WaybillColumns::standard())
        items.push_back(
            {c.caption, c.entry == WaybillColumns::Entry::CompanyCombo ? company : text(c.name)});
    BrowseFilter filter;
    filter.setFields(columns, WaybillColumns::userColumns(WaybillColumns::UserOrder::ByCaption));
    for (const BrowseFilter::Field& f : filter.fields())
        if (!WaybillColumns::find(f.column))
            items.push_back({f.caption, text(f.column)});
    return items;
}

QList<PrintItemText::Item> WaybillPrinting::lastStoredItems() {
    const QStringList columns = WaybillColumns::working(WaybillColumns::userColumns());
    DataSet last;
    last.setSql(QStringLiteral("select ") + columns.join(u',') +
                QStringLiteral(" from expressList where ID = (select max(ID) from expressList)"));
    last.setReadOnly(true);
    last.open();
    if (last.isEmpty())
        return {};
    // A null company gives an empty name instead of a lookup for ID 0.
    const QVariant company = last.value(QStringLiteral("shipType"));
    return parameterItems(last, columns,
                          company.isNull() ? QString() : companyNames().value(company.toInt()));
}

bool WaybillPrinting::printEditor(WaybillEditor& editor, int templateId, PrintMode mode,
                                  const PrintOutput& output) {
    // Design prints nothing and so saves nothing. Print and preview save first, then reload the
    // saved record by LastSavedID, so the template sees the stored values and listId is set.
    if (mode != PrintMode::Design && editor.isEditing()) {
        if (!editor.save(false))
            return false;
        editor.LoadEditRecord(editor.LastSavedID);
    }
    const QString code = TemplateStore::codeFor(templateId);
    QString reached;
    if (!PrintWithTemplate(code, mode, editor.detail(), QStringLiteral("ListID"),
                           PrintItemText::join(parameterItems(editor)), output, &reached))
        return false;
    // Only a real print is logged, and only for a waybill that has a positive listId.
    if (mode == PrintMode::Print && editor.listId() > 0)
        WaybillPrintingLog::record({editor.listId()}, TemplateStore::nameOf(code), reached, 1);
    return true;
}

namespace {

// The print log of a batch that reached its printer or file: every waybill
// the job was given, read again from the job's own rows.
void logBatch(DataSet& printed, const QString& code, const QString& reached) {
    QVariantList ids;
    const int id = printed.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < printed.recordCount(); ++row)
        ids << printed.value(row, id);
    WaybillPrintingLog::record(ids, TemplateStore::nameOf(code), reached, 1);
}

} // namespace

SqlCondition WaybillPrinting::idsCondition(const QVariantList& ids) {
    QStringList marks;
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    return SqlCondition(QStringLiteral("and ID in (") + marks.join(u',') + u')', ids);
}

bool WaybillPrinting::printStored(int templateId, const SqlCondition& which, bool byNumber,
                                  const PrintOutput& output, int* printed) {
    const QList<WaybillColumns::UserColumn> user = WaybillColumns::userColumns();
    DataSet qryPrint;
    // With byNumber the rows are ordered by FNo; otherwise they follow the browse list's order.
    qryPrint.setSql(QStringLiteral("select ") + WaybillColumns::working(user).join(u',') +
                        QStringLiteral(" from expressList where 1=1 ") + which.text() +
                        (byNumber ? QStringLiteral(" order by FNo") : BrowseFilter::order()),
                    which.values());
    qryPrint.setReadOnly(true);
    qryPrint.setPageRows(256);
    qryPrint.open();
    labelFields(qryPrint, user);
    // The count is taken before printing, so it reports how many waybills the job is given even
    // when the job fails.
    if (printed)
        *printed = qryPrint.recordCount();
    const QString code = TemplateStore::codeFor(templateId);
    QString reached;
    // This is the same rule as listTemplates: a template with 0 or 1 grid rows prints the whole
    // selection as one data set.
    if (TemplateStore::gridRowCounts().value(templateId) <= 1) {
        if (!PrintWithTemplate(code, PrintMode::Print, &qryPrint, QStringLiteral("ID"), QString(),
                               output, &reached))
            return false;
        logBatch(qryPrint, code, reached);
        return true;
    }

    // A goods grid prints the lines of one waybill: each waybill is printed
    // as the entry page prints it, one after the other in the same job.
    const QStringList columns = WaybillColumns::working(user);
    const QList<WaybillColumns::UserColumn> lineColumns = WaybillColumns::detailColumns();
    const QHash<int, QString> companies = companyNames();
    // One goods-line data set is reused: each step of the callback refills it for the current
    // waybill.
    DataSet lines;
    lines.setReadOnly(true);
    int next = 0;
    const bool done = PrintWithTemplate(
        code, PrintMode::Print,
        [&](PrintPart& part) {
            // Returning false once every row has been visited ends the job; an empty selection
            // prints nothing.
            if (next >= qryPrint.recordCount())
                return false;
            qryPrint.moveTo(next++);
            // The lines are read by the waybill's ID and matched through ListID, as on the entry
            // page.
            GoodsLines::readLines(lines, lineColumns, qryPrint.value(QStringLiteral("ID")));
            const QVariant company = qryPrint.value(QStringLiteral("shipType"));
            part.dataSet = &lines;
            part.itemValues = PrintItemText::join(
                parameterItems(qryPrint, columns,
                               company.isNull() ? QString() : companies.value(company.toInt())));
            return true;
        },
        QStringLiteral("ListID"), output, &reached);
    // The batch is logged only when the job reached its printer or file.
    if (done)
        logBatch(qryPrint, code, reached);
    return done;
}
