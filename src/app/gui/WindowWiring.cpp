#include "app/gui/WindowWiring.h"

#include "designer/TfrmFmtDsn.h"
#include "printing/print/TemplateDesigner.h"
#include "printing/render/TfrmVchFmt.h"
#include "shell/main/TfrmMain.h"

void WireWindows() {
    // Design mode of the print entry ("设置" of the waybill window).
    RegisterTemplateDesigner([](TfrmVchFmt& form) {
        TfrmFmtDsn designer(&form);
        designer.Design(form.FFmtCode, form.FUserOrg);
    });
}
