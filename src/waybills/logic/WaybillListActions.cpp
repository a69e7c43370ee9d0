/*
 * Deletes stored waybills together with their goods lines, and builds the address that traces a
 * shipment from the company's stored tracking URL and the waybill number. deleteWaybills runs its
 * batches inside one SqlSavepoint and reaches commit only after every batch has run. trackingUrl
 * reports every refusal as an AppError with text the user can act on.
 */
#include "waybills/logic/WaybillListActions.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/SqlSavepoint.h"
#include "waybills/logic/WaybillPrinting.h"

#include <QSqlQuery>

namespace {

// Few enough placeholders for every database's limit on one statement.
constexpr qsizetype kIdsPerStatement = 500;

} // namespace

void WaybillListActions::deleteWaybills(const QVariantList& ids) {
    SqlSavepoint transaction;
    // Each batch holds at most 500 IDs, which keeps every statement under the placeholder limit;
    // 1,200 IDs run as 500, 500 and 200.
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement) {
        const SqlCondition which = WaybillPrinting::idsCondition(ids.mid(from, kIdsPerStatement));
        // The goods-line delete reuses the same condition and values, with its column renamed to
        // expressDetail's ListID, so both deletes hit the same waybills.
        const SqlCondition lines(
            QString(which.text())
                .replace(QStringLiteral("and ID in"), QStringLiteral("and ListID in")),
            which.values());
        ExecSQLParams(QStringLiteral("delete from expressDetail where 1=1 ") + lines.text(),
                      lines.values());
        ExecSQLParams(QStringLiteral("delete from expressList where 1=1 ") + which.text(),
                      which.values());
    }
    transaction.commit();
}

QUrl WaybillListActions::trackingUrl(const QVariant& shipType, const QString& number) {
    QString address;
    // A blank company skips the lookup and leaves the address empty, so the check below throws.
    if (!shipType.toString().trimmed().isEmpty()) {
        QSqlQuery q = OpenQuery(QStringLiteral("select traceExpressUrl from shipType where ID=?"),
                                {shipType});
        if (q.next())
            address = q.value(0).toString().trimmed();
    }
    if (number.trimmed().isEmpty() || address.isEmpty())
        throw AppError(
            QStringLiteral("无法跟踪此快件，可能是以下原因：\r1、没有录入快递公司；\r2、"
                           "没有录入快递单号；\r3、没有为快递公司设置对应的快件跟踪URL。"));
    const QUrl url(address + number.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        throw AppError(QStringLiteral("快件跟踪URL“") + address +
                       QStringLiteral("”不是以http://或https://开头的网址，无法打开，"
                                      "请在快递公司档案中改正。"));
    return url;
}
