#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The numbers waybills are given, all taken through GetNextNo. A new
// waybill of the entry page is offered one by the way the settings choose:
// counted on from the company's highest number or its last entered one, or
// the date and the count of the day's waybills. An import without a number
// column counts on from the highest number of all.
class WaybillNumbering {
public:
    // The number for a new waybill of that company; empty when the
    // settings want none proposed.
    static QString proposed(const QVariant& company, const QDate& today = QDate::currentDate());
    // The number of the first imported waybill: the successor of the highest
    // stored number, or the day followed by "0000" when it has none.
    static QString firstImported(const QDate& today = QDate::currentDate());
    // The successor of a waybill number: the trailing digits counted on with
    // their width kept; empty when there are none or they do not fit 64 bits.
    static QString IncBillNo(const QString& number);
};
