#include "app/gui/WindowWiring.h"

#include "designer/TfrmFmtDsn.h"
#include "exchange/windows/TfrmImp.h"
#include "exchange/windows/TfrmQueryStat.h"
#include "printing/print/TemplateDesigner.h"
#include "printing/render/TfrmVchFmt.h"
#include "shell/main/TfrmMain.h"

namespace {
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
    wireImport(TfrmMain::Window::ImportExcel, ImportMapping::Kind::Excel);
    wireImport(TfrmMain::Window::ImportAccess, ImportMapping::Kind::Access);
    wireImport(TfrmMain::Window::ImportParadox, ImportMapping::Kind::Paradox);
    TfrmMain::SetOpener(TfrmMain::Window::QueryStat,
                        [](TfrmMain& main) { main.OpenMDIChild<TfrmQueryStat>(); });
}
