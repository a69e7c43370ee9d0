#include "printing/render/TPrintDBGridEh.h"

#include "core/AppError.h"
#include "core/DataSet.h"
#include "core/ValueText.h"
#include "printing/barcode/BarcodePainter.h"
#include "printing/render/ElementPainter.h"
#include "printing/render/PrintFonts.h"
#include "printing/render/TfrmVchFmt.h"
#include "printing/template/Template.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QVariant>
#include <cmath>
#include <optional>

namespace {

const QString kSumByPage = QStringLiteral("SumByPage@");
const QString kSumByTotal = QStringLiteral("SumByTotal@");
const QString kCountByPage = QStringLiteral("CountByPage@");
const QString kCountByTotal = QStringLiteral("CountByTotal@");

// Margins agree when they differ by no more than this many centimetres
// (0.001 cm plus the rounding of the stored four decimals).
constexpr double kMarginTolerance = 0.001 + 0.00001;

int roundHalfUp(double v) {
    return int(std::lround(v));
}

int ceilDiv(int n, int d) {
    return d <= 0 ? 0 : (n + d - 1) / d;
}

void resetEntries(SumList& list, const QStringList& prefixes) {
    QStringList names;
    for (const QString& line : list.lines()) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        for (const QString& prefix : prefixes) {
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                names << name;
        }
    }
    for (const QString& name : names)
        list.setValue(name, QStringLiteral("0"));
}

void addTo(SumList& list, const QString& name, double amount) {
    const double now = list.value(name).toDouble() + amount;
    list.setValue(name, QString::number(now, 'g', 15));
}

QImage decodePicture(const QByteArray& bytes, const QString& what) {
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull())
        throw AppError(QStringLiteral("无法解码图片：%1").arg(what));
    return image;
}

} // namespace

TPrintDBGridEh::TPrintDBGridEh(TfrmVchFmt& form) : m_form(form) {}

void TPrintDBGridEh::setCopiesPerSheet(int copies) {
    m_copies = std::max(1, copies);
}

void TPrintDBGridEh::LoadPageParams(bool autoMargin) {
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
    m_offset = target.printableOffset.value_or(QPoint((physW - printW) / 2, (physH - printH) / 2));
    m_dpiX = target.dpiX > 0 ? target.dpiX : kTemplateDpi;
    m_dpiY = target.dpiY > 0 ? target.dpiY : kTemplateDpi;
    m_scaleX = double(m_dpiX) / kTemplateDpi;
    m_scaleY = double(m_dpiY) / kTemplateDpi;

    // Automatic margins lay the template on the paper from its corner, as
    // the designer shows it over the form and a PDF file has it, on every
    // printer: the margins then only tell where the printer's border lies.
    // Margins set by hand move the template by their width.
    const auto margin = [&](double cm, int dpi) {
        return m_params.autoMargin ? 0 : roundHalfUp(dpi * cm / 2.54);
    };
    const int left = margin(m_params.leftMargin, m_dpiX) - m_offset.x();
    const int top = margin(m_params.topMargin, m_dpiY) - m_offset.y();
    const int right = m_offset.x() + printW - roundHalfUp(m_dpiX * m_params.rightMargin / 2.54);
    const int bottom = m_offset.y() + printH - roundHalfUp(m_dpiY * m_params.bottomMargin / 2.54);
    m_pageRect = QRect(QPoint(left, top), QPoint(right, bottom));
    m_lineWidth = std::max(1, roundHalfUp((m_dpiX + m_dpiY) / 200.0));

    bool changed = false;
    if (m_params.autoMargin) {
        MarginWriteBack writeBack;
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
        if ((writeBack.topMm || writeBack.leftMm) && onMarginsWriteBack)
            onMarginsWriteBack(writeBack);
    }
    setSlot(1);
    return changed;
}

void TPrintDBGridEh::setSlot(int slot) {
    m_slot = slot;
    m_slotTop = slotTopOf(slot);
    m_slotBottom = slotTopOf(slot + 1);
}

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

// Whether any element reads the counts and sums; keeping them costs every
// record a pass over all fields, wasted on a template that prints none.
bool usesSums(const Template& tmpl) {
    for (const TemplateElement& e : tmpl.elements()) {
        if (const TemplateLabel* label = e.label(); label && FormulaUsesSums(label->formula))
            return true;
        if (const TemplateBarcode* code = e.barcode(); code && FormulaUsesSums(code->formula))
            return true;
        if (const TemplateGrid* grid = e.grid()) {
            for (const TemplateGridColumn& c : grid->columns) {
                if (FormulaUsesSums(c.fml))
                    return true;
            }
        }
    }
    return false;
}

bool isSummable(const DataSet::Field& f) {
    switch (f.type.id()) {
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
        return false;
    default:
        return true;
    }
}

} // namespace

int TPrintDBGridEh::RenderTemplate(QPainter& painter, PrintTarget& target,
                                   const QString& groupField) {
    TfrmVchFmt& form = m_form;
    const Template* tmpl = form.tmpl();
    if (!tmpl)
        return 0;
    DataSet* ds = form.dataSet && form.dataSet->isActive() ? form.dataSet : nullptr;
    const int count = ds ? ds->recordCount() : 0;
    const bool empty = count == 0;
    const bool design = form.FMode == 3;

    const TemplateGrid* grid = tmpl->firstGrid();
    const int sets = grid ? ElementPainter::columnSets(*grid) : 1;
    const bool autoRows = grid && grid->bodyRowCount <= 0;
    int bodyRows = grid ? grid->bodyRowCount : 0;
    if (autoRows && !empty)
        bodyRows = int(std::lround(double(count) / sets + 0.4));
    bodyRows = std::max(1, bodyRows);
    // Records one copy of the grid holds: every body row carries one record
    // per column set.
    const int perCopy = bodyRows * sets;

    int groupColumn = -1;
    if (ds && !groupField.trimmed().isEmpty() && !design) {
        groupColumn = ds->fieldIndex(groupField.trimmed());
        if (groupColumn < 0)
            throw AppError(QStringLiteral("找不到分组字段“%1”。").arg(groupField.trimmed()));
    }
    const bool grouping = groupColumn >= 0;
    const auto groupValue = [&](int row) { return ds->value(row, groupColumn).toString(); };
    const auto runLength = [&](int row) {
        int end = row + 1;
        while (end < count && groupValue(end) == groupValue(row))
            ++end;
        return end - row;
    };

    form.pageNumber = 1;
    if (!grid) {
        form.pageCount = 1;
    } else if (grouping) {
        form.pageCount = 0;
        for (int row = 0; row < count;) {
            const int run = runLength(row);
            form.pageCount += ceilDiv(run, perCopy);
            row += run;
        }
    } else {
        form.pageCount = empty ? 1 : ceilDiv(count, perCopy);
    }

    struct SumField {
        int column;
        QString byPage, byTotal;
    };
    std::vector<SumField> sumFields;
    const bool sums = usesSums(*tmpl);
    form.sumList.clear();
    if (sums) {
        form.sumList.setValue(kCountByPage, QStringLiteral("0"));
        form.sumList.setValue(kCountByTotal, QStringLiteral("0"));
    }
    if (ds && sums) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const DataSet::Field& f = ds->field(i);
            if (!f.visible)
                continue;
            form.sumList.setValue(kSumByPage + f.displayLabel, QStringLiteral("0"));
            form.sumList.setValue(kSumByTotal + f.displayLabel, QStringLiteral("0"));
            if (isSummable(f))
                sumFields.push_back({i, kSumByPage + f.displayLabel, kSumByTotal + f.displayLabel});
        }
    }
    const auto accumulate = [&](int row) {
        if (!sums)
            return;
        addTo(form.sumList, kCountByPage, 1);
        addTo(form.sumList, kCountByTotal, 1);
        for (const SumField& f : sumFields) {
            const QVariant v = ds->value(row, f.column);
            if (v.isNull())
                continue;
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            if (!ok)
                continue;
            addTo(form.sumList, f.byPage, d);
            addTo(form.sumList, f.byTotal, d);
        }
    };

    const auto startPage = [&] {
        painter.setPen(QPen(Qt::black, m_lineWidth));
        painter.setBrush(QBrush(Qt::white, Qt::NoBrush));
    };
    m_sheets = 1;
    setSlot(1);
    startPage();

    int row = 0;
    int copies = 0;
    std::optional<QString> lastGroup;
    for (;;) {
        const DeviceMapping map{m_scaleX, m_scaleY, m_pageRect.left(), m_slotTop, m_lineWidth};
        ElementPainter elements(painter, map);

        if (grid && grouping && !empty) {
            const QString value = groupValue(row);
            if (!lastGroup || *lastGroup != value) {
                lastGroup = value;
                form.classPageNumber = 1;
                form.classPageCount = ceilDiv(runLength(row), perCopy);
                if (sums)
                    resetEntries(form.sumList, {kSumByTotal, kCountByTotal});
            } else {
                ++form.classPageNumber;
            }
        } else {
            form.classPageNumber = form.pageNumber;
            form.classPageCount = form.pageCount;
        }
        if (sums)
            resetEntries(form.sumList, {kSumByPage, kCountByPage});

        int printedRows = 0;
        if (!empty) {
            const int firstRow = row;
            bool stop = false;
            while (row < count && !stop) {
                if (grid) {
                    const int r = printedRows + 1;
                    if (r > bodyRows)
                        break;
                    const double rowBottom = grid->top + grid->bodyRowTop(r) + grid->bodyRowHeight;
                    if (map.bottomEdge(rowBottom) > m_slotBottom)
                        break;
                    printedRows = r;
                }
                for (int s = 0; s < sets; ++s) {
                    ds->moveTo(row);
                    accumulate(row);
                    if (grid)
                        drawGridRow(elements, *grid, s, printedRows);
                    ++row;
                    if (grouping && row < count && groupValue(row) != groupValue(row - 1))
                        stop = true;
                    if (stop || row >= count)
                        break;
                }
            }
            if (row == firstRow)
                throw AppError(QStringLiteral("数据表格的第一行已超出页面底部，无法打印。"));
            // Labels show the last record placed on this copy.
            ds->moveTo(row - 1);
        }

        if (grid && !empty) {
            for (const TemplateElement& e : tmpl->elements()) {
                if (const TemplateGrid* g = e.grid())
                    elements.gridFrame(*g, g == grid ? (autoRows ? printedRows : bodyRows)
                                                     : std::max(0, g->bodyRowCount));
            }
        }

        drawElements(elements, map, grid, printedRows);
        ++copies;

        if (empty || row >= count)
            break;
        if (m_slot + 1 > m_copies) {
            if (target.newPage)
                target.newPage();
            ++m_sheets;
            setSlot(1);
            startPage();
        } else {
            setSlot(m_slot + 1);
        }
        ++form.pageNumber;
    }
    return copies;
}

void TPrintDBGridEh::drawElements(ElementPainter& elements, const DeviceMapping& map,
                                  const TemplateGrid* grid, int printedRows) {
    for (const TemplateElement& e : m_form.tmpl()->elements()) {
        if (const TemplateLabel* label = e.label()) {
            QRect rect = map.rect(*label);
            if (label->followGrid && grid) {
                const int top = elements.gridRowBottom(*grid, printedRows);
                rect.moveTop(top);
            }
            drawLabel(elements, *label, rect);
        } else if (const TemplateBarcode* barcode = e.barcode()) {
            QString data = m_form.evaluate(barcode->formula, QString());
            if (data.startsWith(QLatin1Char('\'')))
                data.remove(0, 1);
            if (data.trimmed().isEmpty())
                data = BarcodePainter::sampleCode();
            elements.barcode(*barcode, map.rect(*barcode), data);
        } else if (const TemplatePicture* picture = e.picture()) {
            if (picture->path.trimmed().isEmpty() || !QFileInfo::exists(picture->path))
                continue;
            QFile file(picture->path);
            if (!file.open(QIODevice::ReadOnly))
                throw AppError(QStringLiteral("无法读取图片：%1").arg(picture->path));
            elements.picture(map.rect(*picture), decodePicture(file.readAll(), picture->path));
        }
    }
}

void TPrintDBGridEh::drawGridRow(ElementPainter& elements, const TemplateGrid& grid, int set,
                                 int bodyRow) {
    DataSet* ds = m_form.dataSet;
    for (int c = 0; c < int(grid.columns.size()); ++c) {
        const TemplateGridColumn& column = grid.columns[size_t(c)];
        const QRect cell = elements.gridCell(grid, c, set, bodyRow);
        const int pictureField = pictureFieldFor(ds, column.fml);
        if (pictureField >= 0) {
            const QByteArray bytes = ds->value(ds->recNo(), pictureField).toByteArray();
            if (!bytes.isEmpty())
                elements.picture(cell, decodePicture(bytes, ds->field(pictureField).displayLabel));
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
    if (pictureField >= 0) {
        const QByteArray bytes =
            ds->isEmpty() ? QByteArray() : ds->value(ds->recNo(), pictureField).toByteArray();
        if (!bytes.isEmpty())
            elements.picture(rect, decodePicture(bytes, ds->field(pictureField).displayLabel));
        return;
    }
    const QString value =
        ValueText::shown(m_form.evaluate(label.formula, label.numFormat), label.numFormat);
    elements.labelText(label, rect, value, m_form.FPrePrinted);
}
