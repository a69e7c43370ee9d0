#include "waybills/logic/WaybillExchangeFile.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/RowsetXml.h"
#include "core/SchemaUpgrade.h"
#include "core/SqlDialect.h"
#include "core/SqlSavepoint.h"
#include "waybills/logic/WaybillColumns.h"
#include "waybills/logic/WaybillStore.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// SQLite takes at most this many values in one statement.
constexpr int kIdsPerQuery = 500;

// The column as the table's definition declares it; a text column when the
// definition is not at hand.
RowsetXml::Column columnOf(const QStringList& items, const QString& name) {
    for (const QString& item : items)
        if (!SqlDialect::isKeyItem(item) &&
            item.trimmed().section(u' ', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            return RowsetXml::jetColumn(QStringLiteral("expressList"), item);
    RowsetXml::Column c;
    c.name = c.baseColumn = name;
    c.baseTable = QStringLiteral("expressList");
    c.maxLength = 255;
    return c;
}

// The stored row that makes a record a duplicate: the same number with the
// same company. No number is one number whether it reads NULL or '', and
// no company is no company whether it reads NULL, '' or 0: the start-up
// turns a NULL company into 0, and the same file imported again must still
// find its waybills.
bool isStored(const QVariant& number, bool hasCompany, const QVariant& company) {
    const bool numbered = !number.toString().isEmpty();
    QString sql = numbered
                      ? QStringLiteral("select 1 from expressList where FNo=?")
                      : QStringLiteral("select 1 from expressList where (FNo is null or FNo='')");
    QVariantList values;
    if (numbered)
        values << number.toString();
    if (hasCompany) {
        const QString key = company.toString().trimmed();
        if (key.isEmpty() || key == u"0") {
            sql += QStringLiteral(" and (shipType is null or shipType='' or shipType=0)");
        } else {
            sql += QStringLiteral(" and shipType=?");
            values << company;
        }
    }
    return !IsQueryEmpty(sql, values);
}

} // namespace

QString WaybillExchangeFile::proposedFileName(const QDateTime& now) {
    // The hour is not part of it, as the Windows installations name it.
    return QStringLiteral("Tovenmark业务数据_") + now.toString(QStringLiteral("yyyyMMddmmss"));
}

QString WaybillExchangeFile::withExtension(const QString& path) {
    return path.toLower().contains(QLatin1String(".xml")) ? path : path + QStringLiteral(".xml");
}

QList<qlonglong> WaybillExchangeFile::allIds() {
    QList<qlonglong> ids;
    QSqlQuery q = OpenQuery(QStringLiteral("select ID from expressList order by ID"));
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

void WaybillExchangeFile::write(const QString& path, const QList<qlonglong>& ids) {
    const QStringList names = WaybillColumns::working();
    const QStringList items = SqlDialect::splitItems(SchemaUpgrade::Definition("expressList"));
    RowsetXml file;
    for (const QString& name : names)
        file.columns << columnOf(items, name);

    QHash<qlonglong, QVariantList> byId;
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerQuery) {
        const QList<qlonglong> part = ids.mid(from, kIdsPerQuery);
        QVariantList values;
        for (qlonglong id : part)
            values << id;
        QSqlQuery q = OpenQuery(
            QStringLiteral("select %1 from expressList where ID in (%2)")
                .arg(names.join(u','), QStringList(part.size(), QStringLiteral("?")).join(u',')),
            values);
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < names.size(); ++i)
                row << q.value(i);
            byId.insert(q.value(0).toLongLong(), row);
        }
    }
    for (qlonglong id : ids)
        if (byId.contains(id))
            file.rows << byId.value(id);
    file.writeFile(path);
}

WaybillExchangeFile::Result WaybillExchangeFile::import(const QString& path,
                                                        const Progress& progress) {
    const RowsetXml file = RowsetXml::readFile(path);
    // ID is numbered anew; what stays with the writing installation is
    // not read back.
    QStringList columns = WaybillColumns::withRole(WaybillColumns::Exchanged);
    for (const WaybillColumns::UserColumn& u : WaybillColumns::userColumns())
        columns << u.name;
    QList<int> from;
    for (const QString& c : columns)
        from << file.indexOf(c);
    WaybillStore store(columns);
    const int companyAt = file.indexOf(QStringLiteral("shipType"));
    const int numberAt = file.indexOf(QStringLiteral("FNo"));

    Result result;
    result.total = int(file.rows.size());
    SqlSavepoint transaction;
    try {
        for (int r = 0; r < result.total; ++r) {
            if (progress)
                progress(r, result.total);
            const QVariantList& row = file.rows[r];
            const QVariant number = numberAt < 0 ? QVariant() : row[numberAt];
            if (isStored(number, companyAt >= 0, companyAt < 0 ? QVariant() : row[companyAt]))
                continue;
            QVariantList values;
            for (int i : from)
                values << (i < 0 ? QVariant() : row[i]);
            try {
                store.insert(values);
            } catch (const WaybillStore::Refused& e) {
                throw AppError(QStringLiteral("第%1条记录：").arg(r + 1) + e.text());
            }
            ++result.imported;
        }
        transaction.commit();
    } catch (const AppError& e) {
        transaction.rollback();
        throw AppError(QStringLiteral("导入时遇到错误,错误信息：\r") + e.text());
    }
    if (progress)
        progress(result.total, result.total);
    return result;
}
