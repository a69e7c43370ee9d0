#pragma once

#include "printing/render/PrintTarget.h"
#include "printing/render/TPageParams.h"

#include <QRect>
#include <QString>
#include <climits>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class ElementPainter;
class PagePlan;
class RunningSums;
struct DeviceMapping;
class TfrmVchFmt;
struct TemplateGrid;
struct TemplateLabel;
struct TemplateElement;

// Margins that automatic margins changed, in millimetres, to be written to
// the template's page record. An absent value was not changed.
struct MarginWriteBack {
    std::optional<double> topMm;
    std::optional<double> leftMm;
};

// From a print button to the painter:
//   TfrmBillList::btnPrintClick (打印, 预览, 设计)
//   → WaybillPrinting::printEditor (stores the waybill being edited, picks
//     the records and print variables)
//   → PrintWithTemplate (refuses unsaved or empty data)
//   → TSupComm::RunTemplate (loads the template into a TfrmVchFmt; a design
//     run hands it to the registered designer and stops here)
//   → TemplateJob::PrintTemplate / PreviewTemplate (printer or PDF set-up,
//     paper check) → TemplateJob::render, once per part of the job
//   → TPrintDBGridEh::RenderJob: page geometry, then RenderTemplate, which
//     plans the copies (PagePlan), keeps the sums (RunningSums), places the
//     records of each copy and draws it
//   → ElementPainter (labels, grids, pictures; BarcodePainter for barcodes),
//     which the designer's canvas (TemplateCanvasPainter) also draws with.
//
// The template printer: works out the page geometry of a job on a device
// and renders the print form's template over its data set, one template copy
// per record (or run of records with a grid), several copies per sheet.
class TPrintDBGridEh {
public:
    explicit TPrintDBGridEh(TfrmVchFmt& form);

    // Margins from the print form (millimetres ÷ 10), its copies per sheet
    // and the automatic-margin flag (page setting "AUTOPAGEMGN").
    void LoadPageParams(bool autoMargin);

    // Page geometry for `target`. Returns true when automatic margins changed
    // a margin; the caller then computes the geometry once more.
    bool SetupPage(const PrintTarget& target);

    // Where automatic margins write changed margins (the page record of the
    // template). Unset, nothing is written.
    std::function<void(const MarginWriteBack&)> onMarginsWriteBack;

    // Renders the whole data set from its first record onto the current
    // (already started) page, starting at copy slot 1; calls target.newPage
    // for every further sheet. Returns the number of template copies
    // printed. SetupPage must have been called for the same target.
    int RenderTemplate(QPainter& painter, PrintTarget& target, const QString& groupField);

    // The elements of the template that reach past the paper of `target`
    // in some copy slot of a sheet, in surface order. SetupPage must have
    // been called for the same target.
    std::vector<const TemplateElement*> elementsOffPaper(const PrintTarget& target) const;

    // LoadPageParams, SetupPage (twice when margins changed) and RenderTemplate.
    int RenderJob(QPainter& painter, PrintTarget& target, const QString& groupField,
                  bool autoMargin);

    // Geometry of the current job, in device pixels.
    QRect pageRect() const { return m_pageRect; }
    int lineWidth() const { return m_lineWidth; }
    int slotTop() const { return m_slotTop; }
    int slotBottom() const { return m_slotBottom; }
    int sheetsPrinted() const { return m_sheets; }

    // Template pixels are 1/96 inch on every machine.
    static constexpr int kTemplateDpi = 96;

private:
    void setCopiesPerSheet(int copies);
    void setSlot(int slot);
    int slotTopOf(int slot) const;
    // The steps of RenderTemplate: each copy is numbered, filled with its
    // records and drawn, then the next one goes into the next slot.
    void startSheet(QPainter& painter) const;
    void numberCopy(const PagePlan& plan, int row, RunningSums& sums);
    int drawCopy(QPainter& painter, const PagePlan& plan, int row, RunningSums& sums);
    int placeRecords(ElementPainter& elements, const DeviceMapping& map, const PagePlan& plan,
                     int& row, RunningSums& sums);
    void advance(QPainter& painter, PrintTarget& target);
    // The labels, barcodes and pictures of one template copy.
    void drawElements(ElementPainter& elements, const DeviceMapping& map, const TemplateGrid* grid,
                      int printedRows);
    void drawGridRow(ElementPainter& elements, const TemplateGrid& grid, int set, int bodyRow);
    void drawLabel(ElementPainter& elements, const TemplateLabel& label, const QRect& rect);

    TfrmVchFmt& m_form;
    TPageParams m_params;
    int m_copies = 1;
    int m_dpiX = 96, m_dpiY = 96;
    double m_scaleX = 1, m_scaleY = 1;
    QPoint m_offset;
    QRect m_pageRect;
    int m_lineWidth = 1;
    int m_slot = 1, m_slotTop = 0, m_slotBottom = 0;
    int m_sheets = 0;
};
