#pragma once

#include "core/SqlCondition.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

// The print log: one row in printLog for every waybill of every job that
// reached a printer or a PDF file, so a shop prints no waybill twice and
// misses none. A preview or a job that fails writes nothing.
class WaybillPrintingLog {
public:
    // Writes one row per waybill of `ids` in one transaction: all of them
    // or, on an error, none.
    static void record(const QVariantList& ids, const QString& templateName, const QString& target,
                       int copies, const QDateTime& when = QDateTime::currentDateTime());

    // "and ..." conditions on expressList: waybills with a log row, and
    // waybills without one.
    static SqlCondition printed();
    static SqlCondition unprinted();

    // Select items on expressList for a list: how often each waybill was
    // printed (column PrintedTimes) and when last (column LastPrinted).
    static QStringList listColumns();
    static const QString TimesColumn;
    static const QString LastColumn;
};
