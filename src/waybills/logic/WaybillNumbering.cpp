#include "waybills/logic/WaybillNumbering.h"

#include "core/DataRoutines.h"
#include "core/Settings.h"
#include "core/SqlCondition.h"

#include <QDate>
#include <QDateTime>
#include <limits>

QString WaybillNumbering::proposed(const QVariant& company) {
    const int mode =
        ReadComSys(QStringLiteral("BILLNONEWTYPE"), QStringLiteral("0")).toInt() & 0xFF;
    switch (mode) {
    case 0:
        return GetNextNo(QStringLiteral("expressList"), QStringLiteral("FNo"),
                         SqlCondition(QStringLiteral("and shipType=?"), {company}), {}, IncBillNo);
    case 1:
        return GetNextNo(QStringLiteral("expressList"), QStringLiteral("FNo"),
                         SqlCondition(QStringLiteral("and ID=(select max(ID) from expressList "
                                                     "where shipType=?)"),
                                      {company}),
                         {}, IncBillNo);
    case 3: {
        const QDate today = QDate::currentDate();
        const int count = GetFieldValue(QStringLiteral("FDate"),
                                        SqlCondition(QStringLiteral(">=? and FDate<=?"),
                                                     {QDateTime(today, QTime(0, 0, 0)),
                                                      QDateTime(today, QTime(23, 59, 59))}),
                                        QStringLiteral("count(*)+1"), SqlCondition(),
                                        QStringLiteral("expressList"), QMetaType::Int)
                              .toInt();
        return today.toString(QStringLiteral("yyyyMMdd")) +
               QString::number(count).rightJustified(4, u'0');
    }
    default:
        return {};
    }
}

QString WaybillNumbering::IncBillNo(const QString& number) {
    const auto fits = [](const QString& digits) {
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        return ok && n < std::numeric_limits<qint64>::max();
    };
    if (fits(number))
        return IncNumStr(number);
    qsizetype start = number.size();
    while (start > 0 && number.at(start - 1) >= u'0' && number.at(start - 1) <= u'9')
        --start;
    const QString run = number.mid(start);
    if (run.isEmpty() || !fits(run))
        return {};
    return number.left(start) + IncNumStr(run);
}
