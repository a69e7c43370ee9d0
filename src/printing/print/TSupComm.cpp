/*
 * Builds a print form from a template, a data set and print variables, then runs one mode on it.
 * Design hands the form, without its data set, to the registered designer. Preview and Print run a
 * TemplateJob on it. Views on the data set stay disabled for the whole call. When further parts
 * are set, each one is loaded into the same form by the job's next-part callback before it is
 * rendered. The job's copy count, and for Print its target, are kept afterwards for the caller.
 */
#include "printing/print/TSupComm.h"

#include "core/AppError.h"
#include "core/DataSet.h"
#include "core/Prompter.h"
#include "printing/print/PrintWithTemplate.h"
#include "printing/print/TemplateDesigner.h"
#include "printing/print/TemplateJob.h"
#include "printing/render/TfrmVchFmt.h"
#include "printing/template/TemplateStore.h"

#include <memory>

namespace {

// Views attached to the data set stay still while the job walks its rows.
class ControlsDisabled {
public:
    // The destructor re-enables the controls on every exit from RunTemplate, exceptions included.
    explicit ControlsDisabled(DataSet* ds) : m_ds(ds) {
        if (m_ds)
            m_ds->disableControls();
    }
    ~ControlsDisabled() {
        if (m_ds)
            m_ds->enableControls();
    }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet* m_ds;
};

// The background picture is only ever shown in the designer; a print job must
// not wait for its download.
TemplateStore::LoadOptions loadOptions(PrintMode mode) {
    TemplateStore::LoadOptions options;
    // Only Design mode fetches the background.
    options.fetchBackground = mode == PrintMode::Design;
    return options;
}
} // namespace

TSupComm::TSupComm(PrintOutput output) : m_output(std::move(output)) {}

bool TSupComm::RunTemplate(const QString& code, const QString& userOrg, const QString& itemValues,
                           DataSet* dataSet, int copies, PrintMode mode,
                           const QString& groupField) {
    // Only printing to a printer needs an installed one. Preview and PDF output pass without this
    // check.
    if (mode == PrintMode::Print && !m_output.toPdf() &&
        TemplateJob::installedPrinters()().isEmpty())
        throw AppError(QStringLiteral("系统没有安装任何打印机驱动。请先安装打印机驱动！"));

    TfrmVchFmt form;
    form.FMode = mode;
    // The original data set stays disabled until return, even though a design run clears
    // form.dataSet.
    ControlsDisabled still(dataSet);
    form.dataSet = dataSet;
    if (dataSet)
        form.setDetailItemsFromDataSet();
    // Blank variables are not passed on, so the form keeps what setDetailItemsFromDataSet gave it.
    if (!itemValues.trimmed().isEmpty())
        form.setItemValues(itemValues);
    form.FUserOrg = userOrg;
    form.setTemplate(std::make_shared<Template>(TemplateStore::load(code, loadOptions(mode))));
    form.FFmtName = TemplateStore::nameOf(code);
    // A page-per-leaf of 0 or below from the loaded template becomes 1.
    form.FPagePerLeaf = std::max(1, form.FPagePerLeaf);

    if (mode == PrintMode::Design) {
        form.dataSet = nullptr;
        const TemplateDesignerFactory& designer = RegisteredTemplateDesigner();
        if (!designer) {
            Prompter::current().message(
                Prompter::Icon::Information, QStringLiteral("系统提示"),
                QStringLiteral("本程序没有安装格式设计器，不能设计打印格式！"));
            // No designer registered is reported as a message and false, not an exception.
            return false;
        }
        designer(form);
        return true;
    }

    TemplateJob job(form, m_output);
    if (m_nextPart) {
        // Captures this and form by reference; both outlive the job, which is local to this call.
        // Unlike the first part, each later part's variables are set even when blank.
        job.setNextPart([this, &form] {
            PrintPart part;
            if (!m_nextPart(part))
                return false;
            form.dataSet = part.dataSet;
            form.setDetailItemsFromDataSet();
            form.setItemValues(part.itemValues);
            return true;
        });
    }
    // Design has returned above, so the mode here is Preview or Print.
    const bool done = mode == PrintMode::Preview ? job.PreviewTemplate(copies, groupField)
                                                 : job.PrintTemplate(copies, groupField);
    m_copiesPrinted = job.copiesPrinted();
    // Only a Print run replaces the last target; otherwise it keeps what an earlier call left.
    if (mode == PrintMode::Print)
        m_lastTarget = job.target();
    return done;
}
