/*
 * Turns sheet rows into waybills. RowReader builds the value of every mapped column for a row,
 * skips rows whose order items are all blank, replaces the sender columns with the default sender
 * when asked, and normalizes the date and the postcodes. run then numbers the waybills when the
 * mapping leaves the number blank, replaces the company name with its cached id, and adds each row
 * to a WaybillStore; it flushes and commits once at the end. preview uses the same reader and
 * counts but writes nothing and keeps only the first `shown` waybills with their sheet rows.
 */
#include "exchange/import/WaybillImport.h"

#include "core/DataRoutines.h"
#include "core/SqlDialect.h"
#include "core/SqlSavepoint.h"
#include "waybills/logic/WaybillColumns.h"
#include "waybills/logic/WaybillNumbering.h"
#include "waybills/logic/WaybillStore.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// What an import takes from the default sender instead of the sheet.
const QStringList& senderColumns() {
    static const QStringList columns =
        WaybillColumns::withRole(WaybillColumns::Address, WaybillColumns::Group::Sender);
    return columns;
}

// A row none of whose order items (the recipient, the goods, the notes)
// holds text is no waybill.
const QStringList& contentColumns() {
    static const QStringList columns = WaybillColumns::orderItems();
    return columns;
}

QHash<QString, QString> defaultSender() {
    QHash<QString, QString> sender;
    // Only the first matching sender is read. With no default sender the hash stays empty, and the
    // sender columns then read as empty strings.
    QSqlQuery q = OpenQuery(QStringLiteral("select ") + senderColumns().join(u',') +
                                QStringLiteral(" from fromInfo where isDefault=?"),
                            {1});
    if (q.next()) {
        for (const QString& column : senderColumns())
            sender.insert(column, q.value(column).toString());
    }
    return sender;
}

class CompanyIds {
public:
    int id(const QString& name) {
        // A blank name maps to 0 without a query. A name that is not found is cached as 0 too, so
        // each distinct name is looked up at most once.
        if (name.trimmed().isEmpty())
            return 0;
        auto it = m_ids.constFind(name);
        if (it != m_ids.constEnd())
            return *it;
        const QString found =
            GetFieldValue(QStringLiteral("shipName"), SqlCondition(QStringLiteral("=?"), {name}),
                          QStringLiteral("ID"), {}, QStringLiteral("shipType"), QMetaType::QString)
                .toString();
        const int id = IsInteger(found) ? found.toInt() : 0;
        m_ids.insert(name, id);
        return id;
    }

private:
    QHash<QString, int> m_ids;
};

// A postcode typed as a number has lost its leading zeros (050000 became
// 50000); Chinese postcodes have six digits, so they are put back.
QString postcode(const QVariant& cell, const QString& text) {
    const bool number = cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::LongLong;
    // Only cells the sheet typed as numbers are padded: a numeric 50000 becomes "050000", while a
    // text cell keeps its text.
    if (number && text.size() < 6 && IsInteger(text) && text.toInt() > 0)
        return text.rightJustified(6, u'0');
    return text;
}

QString storedDate(const QVariant& cell, const QString& text) {
    QDateTime when;
    // A typed date cell is used as it is; otherwise the text is parsed. When nothing valid
    // results, including for an empty text, today at midnight is stored.
    if (cell.typeId() == QMetaType::QDate)
        when = cell.toDate().startOfDay();
    else if (cell.typeId() == QMetaType::QDateTime)
        when = cell.toDateTime();
    else
        when = StrToDateTimeDef(text);
    if (!when.isValid())
        when = QDate::currentDate().startOfDay();
    return when.toString(QLatin1String(SqlDialect::StoredDateTimeFormat));
}
// Turns the sheet's rows into the values of the mapped columns: the texts
// of their sheet columns joined, the default sender's where it is used,
// the date and the postcodes as stored.
class RowReader {
public:
    RowReader(const SheetTable& sheet, const ImportMapping& mapping, bool useDefaultSender)
        : m_sheet(sheet), m_columns(ImportMapping::columns()), m_useDefaultSender(useDefaultSender),
          m_senderIndexes(indexesOf(senderColumns())),
          m_contentIndexes(indexesOf(contentColumns())),
          m_postcodeIndexes(indexesOf(WaybillColumns::withRole(WaybillColumns::Postcode))),
          m_dateIndex(int(m_columns.indexOf(QStringLiteral("FDate")))) {
        // m_sources[i] lists the 0-based sheet columns for column i; items() and columns() share
        // one order.
        for (const QString& item : ImportMapping::items())
            m_sources << mapping.sheetColumns(item, sheet.columnCount());
        if (useDefaultSender)
            m_sender = defaultSender();
    }

    // The row's values; false for a row with no order item, which is no waybill.
    bool read(int row, QStringList& values) const {
        for (int i = 0; i < m_columns.size(); ++i) {
            // values is reused from row to row and sized by the caller, so each entry is cleared
            // before it is refilled.
            values[i].clear();
            for (int c : m_sources.at(i))
                values[i] += m_sheet.text(row, c);
        }
        if (m_useDefaultSender) {
            // The default sender overrides sender columns even when the mapping gives them sheet
            // columns.
            for (int i = 0; i < m_senderIndexes.size(); ++i)
                values[m_senderIndexes[i]] = m_sender.value(senderColumns().at(i));
        }
        bool empty = true;
        for (int i : m_contentIndexes)
            empty = empty && values.at(i).trimmed().isEmpty();
        // Only kept rows get their date and postcodes adjusted.
        if (!empty)
            adjust(row, values);
        return !empty;
    }

private:
    QList<int> indexesOf(const QStringList& names) const {
        QList<int> indexes;
        for (const QString& name : names)
            indexes << int(m_columns.indexOf(name));
        return indexes;
    }

    // A cell the sheet typed (a date, a number) says more than its text.
    void adjust(int row, QStringList& values) const {
        const QList<int>& dateSource = m_sources.at(m_dateIndex);
        // The typed cell counts only when the date comes from exactly one sheet column. Joined or
        // unmapped dates go through their text, so an unmapped date becomes today.
        const QVariant dateCell =
            dateSource.size() == 1 ? m_sheet.cell(row, dateSource.first()) : QVariant();
        values[m_dateIndex] = storedDate(dateCell, values.at(m_dateIndex));
        for (int i : m_postcodeIndexes) {
            // A postcode is adjusted only when it comes from a single sheet column and the default
            // sender has not replaced it.
            if (!(m_useDefaultSender && m_senderIndexes.contains(i)) && m_sources.at(i).size() == 1)
                values[i] = postcode(m_sheet.cell(row, m_sources.at(i).first()), values.at(i));
        }
    }

    const SheetTable& m_sheet;
    const QStringList& m_columns;
    const bool m_useDefaultSender;
    const QList<int> m_senderIndexes;
    const QList<int> m_contentIndexes;
    const QList<int> m_postcodeIndexes;
    const int m_dateIndex;
    QList<QList<int>> m_sources;
    QHash<QString, QString> m_sender;
};

} // namespace

WaybillImport::Result WaybillImport::run(const SheetTable& sheet, const ImportMapping& mapping,
                                         bool useDefaultSender, const Progress& progress) {
    // An invalid mapping throws here, before the savepoint opens or any row is read.
    mapping.check();
    const QStringList& columns = ImportMapping::columns();
    const int companyIndex = int(columns.indexOf(QStringLiteral("shipType")));
    const int numberIndex = int(columns.indexOf(QStringLiteral("FNo")));
    // Numbers are assigned only when the mapping gives the number item no column.
    const bool numbered = mapping.isBlank(ImportMapping::items().at(numberIndex));

    Result result;
    // Every write from here until commit() belongs to this one savepoint.
    SqlSavepoint transaction;
    // Taken under the write lock, so an import or a save of another program
    // cannot give the same numbers meanwhile.
    QString nextNo = numbered ? WaybillNumbering::firstImported() : QString();
    const RowReader reader(sheet, mapping, useDefaultSender);
    CompanyIds companies;
    WaybillStore store(columns);

    const int total = int(sheet.rows.size());
    QStringList values(columns.size());
    for (int r = 0; r < total; ++r) {
        // Reports before each row with (row, total), and finally with (total, total).
        if (progress)
            progress(r, total);
        if (!reader.read(r, values)) {
            ++result.skipped;
            continue;
        }
        if (numbered)
            values[numberIndex] = nextNo;
        QVariantList row;
        for (int i = 0; i < values.size(); ++i)
            row << (i == companyIndex ? QVariant(companies.id(values.at(i)))
                                      : QVariant(values.at(i)));
        store.add(row);
        ++result.imported;
        if (numbered)
            nextNo = IncNumStr(nextNo);
    }
    // Buffered rows are flushed before the commit, so they fall inside the savepoint.
    store.flush();
    if (progress)
        progress(total, total);
    transaction.commit();
    return result;
}

WaybillImport::Preview WaybillImport::preview(const SheetTable& sheet, const ImportMapping& mapping,
                                              bool useDefaultSender, int shown) {
    mapping.check();
    const QStringList& columns = ImportMapping::columns();
    const int companyIndex = int(columns.indexOf(QStringLiteral("shipType")));
    const RowReader reader(sheet, mapping, useDefaultSender);
    CompanyIds companies;
    Preview preview;
    QStringList values(columns.size());
    // Reads every row so the counts match what run would report, but stores nothing and assigns no
    // numbers.
    for (int r = 0; r < sheet.rows.size(); ++r) {
        if (!reader.read(r, values)) {
            ++preview.counts.skipped;
            continue;
        }
        ++preview.counts.imported;
        if (preview.waybills.size() < shown) {
            // values holds text, so the preview shows the company id as a number in text form.
            values[companyIndex] = QString::number(companies.id(values.at(companyIndex)));
            preview.sheetRows << r;
            preview.waybills << values;
        }
    }
    return preview;
}
