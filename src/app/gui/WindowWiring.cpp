/*
 * Connects the main window and other forms to the windows they open by handing them callbacks, so
 * those forms need not include one another. WireWindows registers an opener for each
 * TfrmMain::Window used here, fills TfrmBillList's static open hooks, plugs the format designer
 * into the print form's design mode and sets where sample records come from. It has to run before
 * any of these windows is requested, which main does before creating TfrmMain.
 */
#include "app/gui/WindowWiring.h"

#include "designer/SampleRecord.h"
#include "designer/TfrmFmtDsn.h"
#include "exchange/windows/TfrmImp.h"
#include "exchange/windows/TfrmQueryStat.h"
#include "printing/print/TemplateDesigner.h"
#include "printing/render/TfrmVchFmt.h"
#include "shell/main/TfrmMain.h"
#include "shell/syspar/TfrmSysPar.h"
#include "waybills/TfrmBillList.h"
#include "waybills/TfrmExpressCompany.h"
#include "waybills/TfrmFormAdmin.h"
#include "waybills/custom/TfrmCustomData.h"
#include "waybills/exchange/WaybillExchangeActions.h"
#include "waybills/logic/WaybillPrinting.h"
#include "waybills/templates/TfrmPrintFormtAdmin.h"

namespace {
// The three import windows differ only by kind; the dialog is modal and destroyed when exec
// returns.
void wireImport(TfrmMain::Window window, ImportMapping::Kind kind) {
    TfrmMain::SetOpener(window, [kind](TfrmMain& main) {
        TfrmImp dialog(kind, &main);
        dialog.exec();
    });
}
} // namespace

void WireWindows() {
    // Design mode of the print entry ("设置" of the waybill window).
    RegisterTemplateDesigner([](TfrmVchFmt& form) {
        TfrmFmtDsn designer(&form);
        designer.Design(form.FFmtCode, form.FUserOrg);
    });
    // The function itself is passed, not a result computed now.
    SampleRecord::setSource(&WaybillPrinting::lastStoredItems);
    wireImport(TfrmMain::Window::ImportExcel, ImportMapping::Kind::Excel);
    wireImport(TfrmMain::Window::ImportAccess, ImportMapping::Kind::Access);
    wireImport(TfrmMain::Window::ImportParadox, ImportMapping::Kind::Paradox);
    // OpenMDIChild opens the form inside the main window, unlike the modal express-company dialog
    // below.
    TfrmMain::SetOpener(TfrmMain::Window::QueryStat,
                        [](TfrmMain& main) { main.OpenMDIChild<TfrmQueryStat>(); });
    // The waybill window, its books and the express companies.
    TfrmMain::SetOpener(TfrmMain::Window::BillList,
                        [](TfrmMain& main) { main.OpenMDIChild<TfrmBillList>(); });
    TfrmMain::SetOpener(TfrmMain::Window::FormAdmin,
                        [](TfrmMain& main) { main.OpenMDIChild<TfrmFormAdmin>(); });
    TfrmMain::SetOpener(TfrmMain::Window::ExpressCompany, [](TfrmMain& main) {
        TfrmExpressCompany dialog(&main);
        dialog.exec();
    });
    // The waybill list opens the same dialog over its own parent widget.
    TfrmBillList::OpenExpressCompany = [](QWidget* parent) {
        TfrmExpressCompany dialog(parent);
        dialog.exec();
    };
    TfrmBillList::OpenSysPar = [](QWidget* parent) { TfrmSysPar::Open(parent); };
    // A plain function pointer, so its signature must match OpenTemplateAdmin.
    TfrmBillList::OpenTemplateAdmin = &TfrmPrintFormtAdmin::Execute;
    WaybillExchangeActions::WireBrowsePage();
    TfrmMain::SetOpener(TfrmMain::Window::CustomData,
                        [](TfrmMain& main) { TfrmCustomData::Open(&main); });
}
