#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

// What the browse list does to the stored waybills it shows, without
// widgets: deleting a selection with its goods lines, and the address that
// traces a shipment on its courier's site.
class WaybillListActions {
public:
    // Deletes the waybills and their goods lines in one transaction: all of
    // them or, on an error, none.
    static void deleteWaybills(const QVariantList& ids);

    // The tracking address of the company `shipType` with the number
    // appended. Fails with the reasons the user can mend when the company,
    // the number or the company's address is missing, and refuses anything
    // but a web address, since the text comes from a user's settings and is
    // handed to the system to open.
    static QUrl trackingUrl(const QVariant& shipType, const QString& number);
};
