/*
 * Gives new waybill numbers through GetNextNo, in the way the BILLNONEWTYPE setting chooses, and
 * computes the successor of a number. The counted-on modes and the import pass IncBillNo as the
 * successor. The day mode builds its number from FDate and today's date instead.
 */
#include "waybills/logic/WaybillNumbering.h"

#include "core/DataRoutines.h"
#include "core/Settings.h"
#include "core/SqlCondition.h"

#include <limits>

namespace {
const QString Table = QStringLiteral("expressList");
const QString Field = QStringLiteral("FNo");
} // namespace

QString WaybillNumbering::proposed(const QVariant& company, const QDate& today) {
    // Only the low byte of the setting chooses the mode, so 257 reads as 1; 2 and any other
    // unlisted value propose nothing.
    const int mode =
        ReadComSys(QStringLiteral("BILLNONEWTYPE"), QStringLiteral("0")).toInt() & 0xFF;
    const NumberingRule countedOn{.successor = IncBillNo};
    switch (mode) {
    case 0:
        return GetNextNo(Table, Field, SqlCondition(QStringLiteral("and shipType=?"), {company}),
                         {}, countedOn);
    case 1:
        // The company's highest ID is its last entered waybill, which is not always its highest
        // number.
        return GetNextNo(Table, Field,
                         SqlCondition(QStringLiteral("and ID=(select max(ID) from expressList "
                                                     "where shipType=?)"),
                                      {company}),
                         {}, countedOn);
    case 3:
        // The day's waybills of all companies count.
        return GetNextNo(Table, Field, {}, {},
                         {.kind = NumberingRule::Kind::DayAndCount,
                          .dayField = QStringLiteral("FDate"),
                          .day = today});
    default:
        return {};
    }
}

QString WaybillNumbering::firstImported(const QDate& today) {
    // There is no condition, so every stored waybill counts.
    return GetNextNo(
        Table, Field, {}, {},
        {.first = today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0000")});
}

QString WaybillNumbering::IncBillNo(const QString& number) {
    // The maximum itself is refused so that adding one can never overflow.
    const auto fits = [](const QString& digits) {
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        return ok && n < std::numeric_limits<qint64>::max();
    };
    if (fits(number))
        return IncNumStr(number);
    // Scans back to the start of the trailing digits; for "SF0099" start stops at 2, which gives
    // the prefix "SF" and the run "0099".
    qsizetype start = number.size();
    while (start > 0 && number.at(start - 1) >= u'0' && number.at(start - 1) <= u'9')
        --start;
    const QString run = number.mid(start);
    // There is no successor when there are no trailing digits ("ABC") or when the run is too long
    // for 64 bits.
    if (run.isEmpty() || !fits(run))
        return {};
    return number.left(start) + IncNumStr(run);
}
