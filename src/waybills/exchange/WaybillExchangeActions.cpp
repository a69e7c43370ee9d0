/*
 * Implements the two exchange actions on top of WaybillExchangeFile, using Prompter for every file
 * dialog and message, and plugs them into BrowsePage's static hooks. Export turns the list's IDs
 * into numbers and writes them. Import runs under a progress window and turns a RowsetXml parse
 * error into an AppError.
 */
#include "waybills/exchange/WaybillExchangeActions.h"

#include "core/AppError.h"
#include "core/Prompter.h"
#include "core/RowsetXml.h"
#include "waybills/browse/BrowsePage.h"
#include "waybills/logic/WaybillExchangeFile.h"
#include "widgets/TFrmGaugeBar.h"

#include <QDir>

namespace {
// The same filter string is passed to both the save and the open dialog.
const QString FileFilter = QStringLiteral("*.xml|*.xml");
} // namespace

bool WaybillExchangeActions::nmayImpClick(const QVariantList& ids, const QDateTime& now) {
    const QString chosen = Prompter::current().saveFile(QStringLiteral("供他人导入"), FileFilter,
                                                        WaybillExchangeFile::proposedFileName(now));
    if (chosen.isEmpty())
        return false;
    // The file is written under the name withExtension returns, and the success message shows that
    // path with native separators.
    const QString path = WaybillExchangeFile::withExtension(chosen);
    QList<qlonglong> waybills;
    for (const QVariant& id : ids)
        waybills << id.toLongLong();
    WaybillExchangeFile::write(path, waybills);
    Prompter::current().inform(QStringLiteral("数据导出成功，文件保存在\r") +
                                   QDir::toNativeSeparators(path),
                               QStringLiteral("系统提示"));
    return true;
}

bool WaybillExchangeActions::nImpDatClick(QWidget* parent,
                                          const std::function<void()>& afterImport) {
    const QString path = Prompter::current().openFile(QStringLiteral("导入业务数据"), FileFilter);
    if (path.isEmpty())
        return false;
    // The gauge lives on this call's stack, so it closes on every exit, a throw included.
    TFrmGaugeBar gauge(parent);
    WaybillExchangeFile::Result result;
    try {
        result =
            WaybillExchangeFile::import(path, gauge.Follow(QStringLiteral("正在导入业务数据…")));
    } catch (const RowsetXml::Error&) {
        // Only RowsetXml::Error is turned into the Unreadable AppError; any other exception passes
        // through unchanged.
        throw AppError(WaybillExchangeFile::Unreadable);
    }
    if (afterImport)
        afterImport();
    gauge.hide();
    Prompter::current().inform(QStringLiteral("业务数据导入完毕，共有%1条记录，导入成功%2条记录，\r"
                                              "为避免覆盖，同一快递公司同一单号的记录不会被导入。")
                                   .arg(result.total)
                                   .arg(result.imported),
                               QStringLiteral("提示"));
    return true;
}

void WaybillExchangeActions::WireBrowsePage() {
    // The hooks use the current time for the proposed name and drop the true/false result.
    BrowsePage::ExportForOthers = [](QWidget*, const QVariantList& ids) { nmayImpClick(ids); };
    BrowsePage::ImportWaybills = [](QWidget* page, const std::function<void()>& afterImport) {
        nImpDatClick(page, afterImport);
    };
}
