#pragma once

#include <QDateTime>
#include <QVariantList>
#include <functional>

class QWidget;

// The waybill list's exchange entries: "供他人导入" writes the listed
// waybills for another installation, "导入业务数据" stores such a file's
// waybills here. Failures are thrown as AppError for the caller's error
// display.
class WaybillExchangeActions {
public:
    // Asks for a file (proposing a name made of `now`) and writes the
    // waybills with these IDs to it. False when the user cancelled.
    static bool nmayImpClick(const QVariantList& ids,
                             const QDateTime& now = QDateTime::currentDateTime());
    // Asks for a file and stores its waybills in one transaction, those
    // already stored for the same company left out, with a progress window
    // over `parent`. `afterImport` runs once they are stored, before the
    // closing message (the caller re-reads its list there). False when the
    // user cancelled.
    static bool nImpDatClick(QWidget* parent, const std::function<void()>& afterImport);
    // Offers both in the context menu of the waybill list (the browse page
    // reads its hooks when it is built).
    static void WireBrowsePage();
};
