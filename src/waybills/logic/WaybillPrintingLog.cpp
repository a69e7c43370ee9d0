/*
 * Keeps the print history of waybills in printLog and turns it into SQL fragments for queries on
 * expressList. record inserts the rows of one print job. printed, unprinted and listColumns all
 * end in the same correlated subquery tail, which ties printLog.ListID to expressList.ID, so each
 * fragment only works inside a query whose outer table is named expressList.
 */
#include "waybills/logic/WaybillPrintingLog.h"

#include "core/DataRoutines.h"
#include "core/SqlSavepoint.h"

const QString WaybillPrintingLog::TimesColumn = QStringLiteral("PrintedTimes");
const QString WaybillPrintingLog::LastColumn = QStringLiteral("LastPrinted");

namespace {

// The closing parenthesis ends the subquery each caller opens: "and exists(select 1" plus this
// tail reads "and exists(select 1 from printLog where printLog.ListID=expressList.ID)".
const QString OfThisWaybill =
    QStringLiteral(" from printLog where printLog.ListID=expressList.ID)");

} // namespace

void WaybillPrintingLog::record(const QVariantList& ids, const QString& templateName,
                                const QString& target, int copies, const QDateTime& when) {
    // Every insert runs before the single commit, so the job's rows are written as a group.
    SqlSavepoint transaction;
    for (const QVariant& id : ids)
        ExecSQLParams(QStringLiteral("insert into printLog(ListID,FTime,FTemplate,FTarget,FCopies) "
                                     "values(?,?,?,?,?)"),
                      {id, when, templateName, target, copies});
    transaction.commit();
}

SqlCondition WaybillPrintingLog::printed() {
    return SqlCondition(QStringLiteral("and exists(select 1") + OfThisWaybill);
}

SqlCondition WaybillPrintingLog::unprinted() {
    return SqlCondition(QStringLiteral("and not exists(select 1") + OfThisWaybill);
}

QStringList WaybillPrintingLog::listColumns() {
    return {
        QStringLiteral("(select count(*)") + OfThisWaybill + QStringLiteral(" as ") + TimesColumn,
        QStringLiteral("(select max(FTime)") + OfThisWaybill + QStringLiteral(" as ") + LastColumn};
}
