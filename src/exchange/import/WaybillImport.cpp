#include "exchange/import/WaybillImport.h"

#include "core/DataRoutines.h"
#include "core/SqlDialect.h"
#include "core/SqlSavepoint.h"
#include "waybills/logic/WaybillColumns.h"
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
    if (number && text.size() < 6 && IsInteger(text) && text.toInt() > 0)
        return text.rightJustified(6, u'0');
    return text;
}

QString storedDate(const QVariant& cell, const QString& text) {
    QDateTime when;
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
} // namespace

WaybillImport::Result WaybillImport::run(const SheetTable& sheet, const ImportMapping& mapping,
                                         bool useDefaultSender, const Progress& progress) {
    mapping.check();
    const QStringList items = ImportMapping::items();
    const QStringList& columns = ImportMapping::columns();
    const int count = int(columns.size());
    QList<QList<int>> sources;
    for (const QString& item : items)
        sources << mapping.sheetColumns(item, sheet.columnCount());
    auto indexesOf = [&](const QStringList& names) {
        QList<int> indexes;
        for (const QString& name : names)
            indexes << int(columns.indexOf(name));
        return indexes;
    };
    const QList<int> senderIndexes = indexesOf(senderColumns());
    const QList<int> contentIndexes = indexesOf(contentColumns());
    const int companyIndex = int(columns.indexOf(QStringLiteral("shipType")));
    const int dateIndex = int(columns.indexOf(QStringLiteral("FDate")));
    const int numberIndex = int(columns.indexOf(QStringLiteral("FNo")));
    const QList<int> postcodeIndexes =
        indexesOf(WaybillColumns::withRole(WaybillColumns::Postcode));
    const bool numbered = mapping.isBlank(items.at(numberIndex));

    Result result;
    SqlSavepoint transaction;
    QString nextNo;
    if (numbered) {
        nextNo = GetNextNo(QStringLiteral("expressList"), QStringLiteral("FNo"), {}, {});
        if (nextNo.isEmpty())
            nextNo =
                QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0000");
    }
    const QHash<QString, QString> sender =
        useDefaultSender ? defaultSender() : QHash<QString, QString>();
    CompanyIds companies;
    WaybillStore store(columns);

    const int total = int(sheet.rows.size());
    QStringList values(count);
    for (int r = 0; r < total; ++r) {
        if (progress)
            progress(r, total);
        for (int i = 0; i < count; ++i) {
            values[i].clear();
            for (int c : sources.at(i))
                values[i] += sheet.text(r, c);
        }
        if (useDefaultSender) {
            for (int i = 0; i < senderIndexes.size(); ++i)
                values[senderIndexes[i]] = sender.value(senderColumns().at(i));
        }
        bool empty = true;
        for (int i : contentIndexes)
            empty = empty && values.at(i).trimmed().isEmpty();
        if (empty) {
            ++result.skipped;
            continue;
        }
        const QList<int>& dateSource = sources.at(dateIndex);
        const QVariant dateCell =
            dateSource.size() == 1 ? sheet.cell(r, dateSource.first()) : QVariant();
        values[dateIndex] = storedDate(dateCell, values.at(dateIndex));
        for (int i : postcodeIndexes) {
            if (!(useDefaultSender && senderIndexes.contains(i)) && sources.at(i).size() == 1)
                values[i] = postcode(sheet.cell(r, sources.at(i).first()), values.at(i));
        }
        if (numbered)
            values[numberIndex] = nextNo;
        QVariantList row;
        for (int i = 0; i < count; ++i)
            row << (i == companyIndex ? QVariant(companies.id(values.at(i)))
                                      : QVariant(values.at(i)));
        store.add(row);
        ++result.imported;
        if (numbered)
            nextNo = IncNumStr(nextNo);
    }
    store.flush();
    if (progress)
        progress(total, total);
    transaction.commit();
    return result;
}
