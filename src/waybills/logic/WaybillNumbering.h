#pragma once

#include <QString>
#include <QVariant>

// The number a new waybill is offered, by the way the settings choose:
// counted on from the company's highest number or its last entered one, or
// the date and the count of the day's waybills.
class WaybillNumbering {
public:
    // The number for a new waybill of that company; empty when the
    // settings want none proposed.
    static QString proposed(const QVariant& company);
    // The successor of a waybill number: the trailing digits counted on with
    // their width kept; empty when there are none or they do not fit 64 bits.
    static QString IncBillNo(const QString& number);
};
