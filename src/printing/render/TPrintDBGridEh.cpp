/*
 * Lays a print form's template out on a device and draws it over the form's data set.
 * LoadPageParams reads the margins and copies per sheet. SetupPage turns them into device pixels
 * (page rectangle, scale from 96 dpi, line width, copy slots) and, with automatic margins, adopts
 * the printer's border as the stored margins. RenderTemplate then walks the records copy by copy:
 * numberCopy sets the group page numbers and resets sums, drawCopy places records into the grid
 * and draws the elements, and advance moves to the next slot or sheet. The form's page numbers,
 * sum list and current record are written along the way.
 */
#include "printing/render/TPrintDBGridEh.h"

#include "core/AppError.h"
#include "core/DataSet.h"
#include "core/ValueText.h"
#include "printing/barcode/BarcodePainter.h"
#include "printing/render/ElementPainter.h"
#include "printing/render/PagePlan.h"
#include "printing/render/PictureCache.h"
#include "printing/render/RunningSums.h"
#include "printing/render/TfrmVchFmt.h"
#include "printing/template/Template.h"

#include <QImage>
#include <QPainter>
#include <QVariant>
#include <cmath>

namespace {

// Margins agree when they differ by no more than this many centimetres
// (0.001 cm plus the rounding of the stored four decimals).
constexpr double kMarginTolerance = 0.001 + 0.00001;

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int roundHalfUp(double v) {
    return int(std::lround(v));
}

} // namespace

TPrintDBGridEh::TPrintDBGridEh(TfrmVchFmt& form) : m_form(form) {}

void TPrintDBGridEh::setCopiesPerSheet(int copies) {
    // Anything below one copy per sheet becomes one, which keeps slotTopOf from dividing by zero.
    m_copies = std::max(1, copies);
}

void TPrintDBGridEh::LoadPageParams(bool autoMargin) {
    // The form keeps margins in millimetres; dividing by 10 gives centimetres, so 12.5 mm becomes
    // 1.25 cm.
    m_params.leftMargin = m_form.FMgnLeft / 10.0;
    m_params.topMargin = m_form.FMgnTop / 10.0;
    m_params.rightMargin = m_form.FMgnRight / 10.0;
    m_params.bottomMargin = m_form.FMgnBottom / 10.0;
    m_params.autoMargin = autoMargin;
    setCopiesPerSheet(m_form.FPagePerLeaf);
}

bool TPrintDBGridEh::SetupPage(const PrintTarget& target) {
    const int physW = target.pageSize.width();
    const int physH = target.pageSize.height();
    const int printW = target.printableSize.width();
    const int printH = target.printableSize.height();
    // Without a reported offset the border is split evenly: a page 850 pixels wide with 800
    // printable gives an x offset of 25.
    m_offset = target.printableOffset.value_or(QPoint((physW - printW) / 2, (physH - printH) / 2));
    // A zero or negative resolution falls back to 96 dpi, which makes the scale 1.
    m_dpiX = target.dpiX > 0 ? target.dpiX : kTemplateDpi;
    m_dpiY = target.dpiY > 0 ? target.dpiY : kTemplateDpi;
    m_scaleX = double(m_dpiX) / kTemplateDpi;
    m_scaleY = double(m_dpiY) / kTemplateDpi;

    // Automatic margins lay the template on the paper from its corner, as
    // the designer shows it over the form and a PDF file has it, on every
    // printer: the margins then only tell where the printer's border lies.
    // Margins set by hand move the template by their width.
    const auto margin = [&](double cm, int dpi) {
        // A hand-set margin of 1.27 cm at 600 dpi gives 600 × 1.27 / 2.54 = 300 pixels.
        return m_params.autoMargin ? 0 : roundHalfUp(dpi * cm / 2.54);
    };
    // Left and top are relative to the painter's origin at the printable corner, so subtracting
    // the offset puts the paper's edge at a zero margin: an offset of 25 with automatic margins
    // gives left = -25.
    const int left = margin(m_params.leftMargin, m_dpiX) - m_offset.x();
    const int top = margin(m_params.topMargin, m_dpiY) - m_offset.y();
    // Right and bottom margins apply even with automatic margins. They are measured back from
    // offset plus printable width, which is the paper's far edge when the borders are equal; a 1
    // cm margin at 96 dpi is 38 pixels.
    const int right = m_offset.x() + printW - roundHalfUp(m_dpiX * m_params.rightMargin / 2.54);
    const int bottom = m_offset.y() + printH - roundHalfUp(m_dpiY * m_params.bottomMargin / 2.54);
    // The calibration shift moves the whole rectangle; 1 mm at 300 dpi is round(11.81) = 12
    // pixels.
    m_pageRect = QRect(QPoint(left, top), QPoint(right, bottom))
                     .translated(roundHalfUp(target.shiftMm.x() * m_dpiX / 25.4),
                                 roundHalfUp(target.shiftMm.y() * m_dpiY / 25.4));
    // The line width follows resolution: (96 + 96) / 200 = 0.96 rounds to 1, and (600 + 600) / 200
    // = 6.
    m_lineWidth = std::max(1, roundHalfUp((m_dpiX + m_dpiY) / 200.0));

    bool changed = false;
    if (m_params.autoMargin) {
        MarginWriteBack writeBack;
        // A margin that differs from the printer's border by more than the tolerance becomes that
        // border, kept in millimetres to four decimals with 0.01 mm added. A 25-pixel offset at 96
        // dpi is 6.6146 mm, so a stored 0 becomes 6.6246 mm (0.66246 cm). An unchanged margin is
        // still reported, as 0, when the offset is zero.
        const auto follow = [&](double& marginCm, int offset, int dpi) -> std::optional<double> {
            const double offsetMm = offset * 25.4 / dpi;
            if (std::abs(offsetMm / 10.0 - marginCm) > kMarginTolerance) {
                const double mm = std::round((offsetMm + 0.01) * 10000.0) / 10000.0;
                marginCm = mm / 10.0;
                changed = true;
                return mm;
            }
            if (offset == 0)
                return 0.0;
            return std::nullopt;
        };
        writeBack.topMm = follow(m_params.topMargin, m_offset.y(), m_dpiY);
        writeBack.leftMm = follow(m_params.leftMargin, m_offset.x(), m_dpiX);
        // Written back when either side has a value, which includes a zero border reported
        // unchanged.
        if ((writeBack.topMm || writeBack.leftMm) && onMarginsWriteBack)
            onMarginsWriteBack(writeBack);
    }
    // The page rectangle has changed, so the slot bounds are recomputed from the first slot.
    setSlot(1);
    return changed;
}

void TPrintDBGridEh::setSlot(int slot) {
    m_slot = slot;
    m_slotTop = slotTopOf(slot);
    m_slotBottom = slotTopOf(slot + 1);
}

// Slots split the page height evenly: a height of 1000 with 3 copies puts tops at +0, +333 and
// +667, and slotTopOf(4) gives the page bottom, which closes the last slot.
int TPrintDBGridEh::slotTopOf(int slot) const {
    const int h = m_pageRect.bottom() - m_pageRect.top();
    return m_pageRect.top() + roundHalfUp(double(h) * (slot - 1) / m_copies);
}

std::vector<const TemplateElement*>
TPrintDBGridEh::elementsOffPaper(const PrintTarget& target) const {
    std::vector<const TemplateElement*> off;
    const Template* tmpl = m_form.tmpl();
    if (!tmpl)
        return off;
    // The painter's origin is the printable area's corner; a pixel of
    // rounding at the edge cuts nothing.
    const QRect paper = QRect(-m_offset, target.pageSize).adjusted(-1, -1, 1, 1);
    for (const TemplateElement& e : tmpl->elements()) {
        // Only the first and last slots are checked; slots differ only in height, so every other
        // slot lies between these two. With one copy both are slot 1.
        for (const int slot : {1, m_copies}) {
            const DeviceMapping map{m_scaleX, m_scaleY, m_pageRect.left(), slotTopOf(slot),
                                    m_lineWidth};
            if (!paper.contains(map.rect(e.box()))) {
                off.push_back(&e);
                break;
            }
        }
    }
    return off;
}

int TPrintDBGridEh::RenderJob(QPainter& painter, PrintTarget& target, const QString& groupField,
                              bool autoMargin) {
    LoadPageParams(autoMargin);
    // The second pass runs with the margins just adopted, which now agree within the tolerance, so
    // it changes no margin.
    if (SetupPage(target))
        SetupPage(target);
    return RenderTemplate(painter, target, groupField);
}

namespace {

bool isPictureField(const DataSet::Field& f) {
    return f.type.id() == QMetaType::QByteArray;
}

// The picture field whose display label equals the formula (ignoring case),
// or -1.
int pictureFieldFor(const DataSet* ds, const QString& formula) {
    if (!ds || formula.trimmed().isEmpty())
        return -1;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const DataSet::Field& f = ds->field(i);
        if (isPictureField(f) &&
            f.displayLabel.compare(formula.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The picture in a picture field of the current record; a null image for an
// empty field.
QImage fieldPicture(const DataSet& ds, int field) {
    const QByteArray bytes =
        ds.isEmpty() ? QByteArray() : ds.value(ds.recNo(), field).toByteArray();
    if (bytes.isEmpty())
        return QImage();
    const QImage image = PictureCache::bytes(bytes);
    if (image.isNull())
        throw AppError(QStringLiteral("无法解码图片：%1").arg(ds.field(field).displayLabel));
    return image;
}

} // namespace

int TPrintDBGridEh::RenderTemplate(QPainter& painter, PrintTarget& target,
                                   const QString& groupField) {
    const Template* tmpl = m_form.tmpl();
    if (!tmpl)
        return 0;
    const PagePlan plan(*tmpl, m_form.dataSet, groupField, m_form.FMode == PrintMode::Design);
    RunningSums sums(m_form.sumList, *tmpl, plan.data());
    m_form.pageNumber = 1;
    m_form.pageCount = plan.copyCount();
    // Each call restarts at sheet 1 and slot 1, with page number 1 and the page count taken from
    // the plan.
    m_sheets = 1;
    setSlot(1);
    startSheet(painter);

    int row = 0;
    int copies = 0;
    // At least one copy is drawn even for an empty plan. The loop stops once every record is
    // placed, and advance runs only between copies, so no blank sheet follows the last one.
    for (;;) {
        numberCopy(plan, row, sums);
        row = drawCopy(painter, plan, row, sums);
        ++copies;
        if (plan.empty() || row >= plan.recordCount())
            return copies;
        advance(painter, target);
    }
}

void TPrintDBGridEh::startSheet(QPainter& painter) const {
    painter.setPen(QPen(Qt::black, m_lineWidth));
    painter.setBrush(QBrush(Qt::white, Qt::NoBrush));
}

// A copy of a group counts its pages ("分类页号") within the group, and the
// group's first copy starts the running sums afresh; without groups they are
// the job's page numbers.
void TPrintDBGridEh::numberCopy(const PagePlan& plan, int row, RunningSums& sums) {
    // Group page numbers apply only with a grid, a grouping and data; the first copy of each group
    // restarts at 1 with the group's own copy count and zeroes the running sums.
    if (plan.grid() && plan.grouping() && !plan.empty()) {
        if (row == 0 || plan.groupStartsAt(row)) {
            m_form.classPageNumber = 1;
            m_form.classPageCount = plan.groupCopyCount(row);
            sums.startGroup();
        } else {
            ++m_form.classPageNumber;
        }
    } else {
        m_form.classPageNumber = m_form.pageNumber;
        m_form.classPageCount = m_form.pageCount;
    }
    // Page sums are zeroed for every copy, after any group reset.
    sums.startPage();
}

int TPrintDBGridEh::drawCopy(QPainter& painter, const PagePlan& plan, int row, RunningSums& sums) {
    const DeviceMapping map{m_scaleX, m_scaleY, m_pageRect.left(), m_slotTop, m_lineWidth};
    ElementPainter elements(painter, map);
    int placedRows = 0;
    if (!plan.empty()) {
        const int firstRow = row;
        placedRows = placeRecords(elements, map, plan, row, sums);
        // If not even one record fit, row would stay the same and the loop in RenderTemplate would
        // never end, so the job stops with an error.
        if (row == firstRow)
            throw AppError(QStringLiteral("数据表格的第一行已超出页面底部，无法打印。"));
        // Labels show the last record placed on this copy.
        plan.data()->moveTo(row - 1);
        for (const TemplateElement& e : m_form.tmpl()->elements()) {
            if (const TemplateGrid* g = e.grid(); g && plan.grid())
                elements.gridFrame(*g, g == plan.grid() ? plan.framedRows(placedRows)
                                                        : std::max(0, g->bodyRowCount));
        }
    }
    drawElements(elements, map, plan.grid(), placedRows);
    return row;
}

// Fills the grid's body rows from `row` on, one record per column set, while
// they fit in the copy's slot and its group lasts (without a grid the copy
// takes every record). Returns the body rows filled; `row` ends after the
// last record placed.
int TPrintDBGridEh::placeRecords(ElementPainter& elements, const DeviceMapping& map,
                                 const PagePlan& plan, int& row, RunningSums& sums) {
    DataSet& ds = *plan.data();
    const TemplateGrid* grid = plan.grid();
    int placedRows = 0;
    while (row < plan.recordCount()) {
        if (grid) {
            // Placing stops when the grid's body rows are used up, or when the next row's bottom,
            // mapped to device pixels, would pass the slot's bottom edge.
            if (placedRows + 1 > plan.bodyRows())
                break;
            const double rowBottom =
                grid->top + grid->bodyRowTop(placedRows + 1) + grid->bodyRowHeight;
            if (map.bottomEdge(rowBottom) > m_slotBottom)
                break;
            ++placedRows;
        }
        // One body row takes up to columnSets records side by side, each added to the sums.
        // Placing returns at the end of the data or where a new group starts, so a group never
        // shares a copy with the next. Without a grid, placedRows stays 0 and records are taken
        // until one of those points.
        for (int set = 0; set < plan.columnSets(); ++set) {
            ds.moveTo(row);
            sums.add(ds, row);
            if (grid)
                drawGridRow(elements, *grid, set, placedRows);
            ++row;
            if (row >= plan.recordCount())
                return placedRows;
            if (plan.groupStartsAt(row))
                return placedRows;
        }
    }
    return placedRows;
}

// The next copy goes into the next slot of the sheet, or onto a new sheet.
void TPrintDBGridEh::advance(QPainter& painter, PrintTarget& target) {
    // After the last slot of a sheet a new sheet is started; newPage may be empty, and then
    // nothing is called on the device.
    if (m_slot + 1 > m_copies) {
        if (target.newPage)
            target.newPage();
        ++m_sheets;
        setSlot(1);
        startSheet(painter);
    } else {
        setSlot(m_slot + 1);
    }
    // pageNumber counts copies, not sheets.
    ++m_form.pageNumber;
}

void TPrintDBGridEh::drawElements(ElementPainter& elements, const DeviceMapping& map,
                                  const TemplateGrid* grid, int printedRows) {
    for (const TemplateElement& e : m_form.tmpl()->elements()) {
        if (const TemplateLabel* label = e.label()) {
            QRect rect = map.rect(*label);
            // A label that follows the grid keeps its height but moves its top to the bottom of
            // the rows printed on this copy.
            if (label->followGrid && grid) {
                const int top = elements.gridRowBottom(*grid, printedRows);
                rect.moveTop(top);
            }
            drawLabel(elements, *label, rect);
        } else if (const TemplateBarcode* barcode = e.barcode()) {
            QString data = m_form.evaluate(barcode->formula, QString());
            // A leading apostrophe is dropped, and a blank value draws BarcodePainter's sample
            // code.
            if (data.startsWith(QLatin1Char('\'')))
                data.remove(0, 1);
            if (data.trimmed().isEmpty())
                data = BarcodePainter::sampleCode();
            elements.barcode(*barcode, map.rect(*barcode), data);
        } else if (const TemplatePicture* picture = e.picture()) {
            QString error;
            const QImage image = PictureCache::file(picture->path, &error);
            // A blank path or missing file gives no error and draws a null image; a file that
            // cannot be read or decoded stops the job.
            if (!error.isEmpty())
                throw AppError(error);
            elements.picture(map.rect(*picture), image);
        }
    }
}

void TPrintDBGridEh::drawGridRow(ElementPainter& elements, const TemplateGrid& grid, int set,
                                 int bodyRow) {
    DataSet* ds = m_form.dataSet;
    for (int c = 0; c < int(grid.columns.size()); ++c) {
        const TemplateGridColumn& column = grid.columns[size_t(c)];
        const QRect cell = elements.gridCell(grid, c, set, bodyRow);
        // A column whose formula names a picture field draws that field's picture in the cell
        // instead of text; a field that holds no picture bytes throws from fieldPicture.
        const int pictureField = pictureFieldFor(ds, column.fml);
        if (pictureField >= 0) {
            elements.picture(cell, fieldPicture(*ds, pictureField));
            continue;
        }
        const QString value = ValueText::shown(m_form.evaluate(column.fml, QString()), column.pic);
        elements.gridCellText(grid, c, cell, value);
    }
}

void TPrintDBGridEh::drawLabel(ElementPainter& elements, const TemplateLabel& label,
                               const QRect& rect) {
    elements.labelFrame(label, rect);
    DataSet* ds = m_form.dataSet;
    const int pictureField = pictureFieldFor(ds, label.formula);
    // As in grid cells, a label naming a picture field draws the picture inside the frame already
    // drawn and skips the text.
    if (pictureField >= 0) {
        elements.picture(rect, fieldPicture(*ds, pictureField));
        return;
    }
    const QString value =
        ValueText::shown(m_form.evaluate(label.formula, label.numFormat), label.numFormat);
    elements.labelText(label, rect, value, m_form.FPrePrinted);
}
