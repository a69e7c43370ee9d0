#include "printing/render/ElementPainter.h"

#include "printing/barcode/BarcodePainter.h"
#include "printing/render/GridLayout.h"
#include "printing/render/PrintFonts.h"
#include "printing/template/Template.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>
#include <cmath>

// The resolution Qt's text engine scales tab stops against.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

Qt::Alignment horizontal(TemplateAlign a) {
    switch (a) {
    case TemplateAlign::Right:
        return Qt::AlignRight;
    case TemplateAlign::Center:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

Qt::Alignment vertical(TemplateLayout l) {
    switch (l) {
    case TemplateLayout::Center:
        return Qt::AlignVCenter;
    case TemplateLayout::Bottom:
        return Qt::AlignBottom;
    default:
        return Qt::AlignTop;
    }
}

QFont deviceFont(const TemplateFont& f, double scale, const QPaintDevice* device) {
    return PrintFont(f.name, f.height, f.style, scale, device);
}

// The average character width of the painter's font on its device. Labels
// mostly share one font, so it is measured once for a run of them.
double averageCharWidth(const QPainter& p) {
    thread_local QFont font;
    thread_local int dpi = 0;
    thread_local double width = 0;
    if (dpi != p.device()->logicalDpiY() || font != p.font()) {
        font = p.font();
        dpi = p.device()->logicalDpiY();
        width = QFontMetricsF(font, p.device()).averageCharWidth();
    }
    return width;
}

// Text the way the printer draws it: tabs expanded, no mnemonic prefixes,
// kept inside its rectangle. Tab stops lie eight average characters of the
// font apart, as on the forms' home platform; Qt's fixed default of 80 device
// pixels would push the text after a tab off a high-resolution label.
// drawText clips to the rectangle by itself when the text overflows it; a clip
// of our own around every label would cost the PDF writer a saved graphics
// state per label and change nothing on paper.
void drawClippedText(QPainter& p, const QRectF& rect, int flags, const QString& text) {
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty())
        return;
    QTextOption option(Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::NoWrap);
    // The text engine multiplies the distance by the font's resolution over
    // the screen's, so it is given in screen units.
    const double deviceToScreen = qt_defaultDpiY() / double(p.device()->logicalDpiY());
    option.setTabStopDistance(8 * averageCharWidth(p) * deviceToScreen);
    QString shown = text;
    if (flags & Qt::TextSingleLine)
        shown.replace(u'\r', u' ').replace(u'\n', u' ');
    p.drawText(rect, shown, option);
}

// Text elements set the font and colour they draw with and leave them set:
// the next label mostly uses the same ones, and whatever draws lines or fills
// sets its own pen first.
void useTextStyle(QPainter& p, const QFont& font, const QColor& color) {
    if (p.font() != font)
        p.setFont(font);
    p.setPen(color);
}

} // namespace

int DeviceMapping::x(double p) const {
    return int(std::lround(p * scaleX)) + originX;
}
int DeviceMapping::y(double p) const {
    return int(std::lround(p * scaleY)) + originY;
}
int DeviceMapping::rightEdge(double e) const {
    return int(std::lround((e - 1) * scaleX)) + originX;
}
int DeviceMapping::bottomEdge(double e) const {
    return int(std::lround((e - 1) * scaleY)) + originY;
}

QRect DeviceMapping::rect(const TemplateBox& box) const {
    return QRect(QPoint(x(box.left), y(box.top)),
                 QPoint(rightEdge(box.left + box.width), bottomEdge(box.top + box.height)));
}

ElementPainter::ElementPainter(QPainter& painter, const DeviceMapping& mapping)
    : m_painter(painter), m_map(mapping) {}

// The padding is a length on paper, 5 and 1 pixels of a 1200 dpi printer
// (about 0.1 and 0.02 mm), so a text stands at the same place on every
// printer and on the designer's canvas at any zoom.
QRectF ElementPainter::padded(const QRect& rect) const {
    constexpr double TemplateDpi = 96; // template pixels are 1/96 inch
    constexpr double PaddingX = 5 * TemplateDpi / 1200;
    constexpr double PaddingY = 1 * TemplateDpi / 1200;
    const double x = PaddingX * m_map.scaleX, y = PaddingY * m_map.scaleY;
    return QRectF(rect).adjusted(x, y, -x, -y);
}

void ElementPainter::line(int x1, int y1, int x2, int y2) {
    m_painter.drawLine(x1, y1, x2, y2);
}

void ElementPainter::labelFrame(const TemplateLabel& label, const QRect& rect) {
    if (!label.transparent)
        m_painter.fillRect(rect, label.color);
    if (m_design) {
        labelOutline(label, rect);
        return;
    }
    if (!(label.drawTop || label.drawLeft || label.drawBottom || label.drawRight))
        return;
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, m_map.lineWidth, Qt::SolidLine, Qt::SquareCap));
    if (label.drawTop)
        line(rect.left(), rect.top(), rect.right(), rect.top());
    if (label.drawBottom)
        line(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    if (label.drawLeft)
        line(rect.left(), rect.top(), rect.left(), rect.bottom());
    if (label.drawRight)
        line(rect.right(), rect.top(), rect.right(), rect.bottom());
    m_painter.restore();
}

void ElementPainter::labelOutline(const TemplateLabel& label, const QRect& rect) {
    const QPen printed(Qt::black, m_map.lineWidth, Qt::SolidLine, Qt::SquareCap);
    const QPen unprinted(Qt::blue, 1, Qt::DashDotDotLine, Qt::FlatCap);
    m_painter.save();
    // Printing sides last, so their corners are not broken by the dashes.
    for (const bool printing : {false, true}) {
        m_painter.setPen(printing ? printed : unprinted);
        if (label.drawTop == printing)
            line(rect.left(), rect.top(), rect.right(), rect.top());
        if (label.drawRight == printing)
            line(rect.right(), rect.top(), rect.right(), rect.bottom());
        if (label.drawBottom == printing)
            line(rect.right(), rect.bottom(), rect.left(), rect.bottom());
        if (label.drawLeft == printing)
            line(rect.left(), rect.bottom(), rect.left(), rect.top());
    }
    m_painter.restore();
}

void ElementPainter::labelText(const TemplateLabel& label, const QRect& rect, const QString& value,
                               bool dataOnly) {
    QRectF r = padded(rect);
    const QFont font = deviceFont(label.font, m_map.scaleY, m_painter.device());
    useTextStyle(m_painter, font, m_design ? QColor(128, 128, 128) : label.font.qcolor());
    QString text;
    if (dataOnly) {
        // The prefix is on the form already: leave its room and print the value.
        r.setLeft(r.left() +
                  QFontMetrics(font, m_painter.device()).horizontalAdvance(label.prefixText));
        text = value;
    } else {
        text = label.prefixText + value + label.suffixText;
    }
    drawClippedText(m_painter, r,
                    int(horizontal(label.alignment) | vertical(label.layout)) | Qt::TextWordWrap,
                    text);
}

void ElementPainter::picture(const QRect& rect, const QImage& image) {
    const QRectF r = padded(rect);
    if (r.width() <= 0 || r.height() <= 0 || image.isNull())
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(r, image);
    m_painter.restore();
}

int ElementPainter::columnSets(const TemplateGrid& grid) {
    return std::max(1, grid.columnsCount);
}

const GridLayout& ElementPainter::layout(const TemplateGrid& grid) const {
    if (m_layoutGrid != &grid || !m_layout) {
        m_layout = std::make_shared<const GridLayout>(grid);
        m_layoutGrid = &grid;
    }
    return *m_layout;
}

QRect ElementPainter::span(double left, double right, double top, double bottom) const {
    return QRect(QPoint(m_map.x(left), m_map.y(top)),
                 QPoint(m_map.rightEdge(right), m_map.bottomEdge(bottom)));
}

QRect ElementPainter::gridCell(const TemplateGrid& grid, int column, int set, int row) const {
    const GridLayout& l = layout(grid);
    const double top = l.bodyRowTop(row);
    return span(l.columnX(set, column), l.columnX(set, column + 1), top, top + grid.bodyRowHeight);
}

void ElementPainter::gridCellText(const TemplateGrid& grid, int column, const QRect& cell,
                                  const QString& text) {
    useTextStyle(m_painter, deviceFont(grid.font, m_map.scaleY, m_painter.device()),
                 grid.font.qcolor());
    drawClippedText(m_painter, padded(cell),
                    int(horizontal(grid.columns[size_t(column)].align) | Qt::AlignVCenter) |
                        Qt::TextWordWrap,
                    text);
}

int ElementPainter::gridRowBottom(const TemplateGrid& grid, int row) const {
    return m_map.y(grid.top + grid.bodyRowTop(row + 1));
}

void ElementPainter::title(const QRect& cell, int align, const QString& text) {
    drawClippedText(m_painter, padded(cell), align | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void ElementPainter::gridFrame(const TemplateGrid& grid, int bodyRows) {
    gridTitles(grid);
    if (grid.printGridLine || m_design)
        gridLines(grid, bodyRows);
}

// A single title fills both title rows; a double title has its upper title
// over its own column, a group's over all of the group's columns.
void ElementPainter::gridTitles(const TemplateGrid& grid) {
    const GridLayout& l = layout(grid);
    const double top = grid.top;
    const double mid = top + grid.titleRowHeight;
    const double bodyTop = l.bodyRowTop(1);
    m_painter.save();
    m_painter.setFont(deviceFont(grid.titleFont, m_map.scaleY, m_painter.device()));
    m_painter.setPen(grid.titleFont.qcolor());
    for (int s = 0; s < l.columnSets(); ++s) {
        for (int i = 0; i < l.columnCount(); ++i) {
            const TemplateGridColumn& c = grid.columns[size_t(i)];
            const double left = l.columnX(s, i), right = l.columnX(s, i + 1);
            const int align = int(horizontal(c.capAlign));
            if (l.titleRows() == 1 || c.clmFlag == ColumnKind::SingleTitle) {
                title(span(left, right, top, bodyTop), align, c.caption);
                continue;
            }
            title(span(left, right, mid, bodyTop), align, c.caption);
            if (c.clmFlag == ColumnKind::DoubleTitle)
                title(span(left, right, top, mid), align, c.auxCap);
        }
        for (const GridLayout::Group& g : l.groups())
            title(span(l.columnX(s, g.first), l.columnX(s, g.last + 1), top, mid),
                  int(Qt::AlignHCenter), g.title);
    }
    m_painter.restore();
}

// The frame, the line under each group's upper title, a line over every body
// row and the column lines, which stop at a group's upper title inside it.
void ElementPainter::gridLines(const TemplateGrid& grid, int bodyRows) {
    const GridLayout& l = layout(grid);
    m_painter.save();
    m_painter.setPen(grid.printGridLine
                         ? QPen(Qt::black, m_map.lineWidth, Qt::SolidLine, Qt::SquareCap)
                         : QPen(Qt::gray, 1, Qt::DotLine, Qt::FlatCap));
    m_painter.setBrush(Qt::NoBrush);
    const int xl = m_map.x(grid.left);
    const int xr = m_map.rightEdge(grid.left + grid.computedWidth());
    const int yt = m_map.y(grid.top);
    const int ym = m_map.y(grid.top + grid.titleRowHeight);
    const int yb = m_map.bottomEdge(l.bodyRowTop(bodyRows + 1));
    line(xl, yt, xr, yt);
    line(xl, yb, xr, yb);
    line(xl, yt, xl, yb);
    line(xr, yt, xr, yb);
    for (int s = 0; s < l.columnSets(); ++s) {
        for (const GridLayout::Group& g : l.groups())
            line(m_map.x(l.columnX(s, g.first)), ym, m_map.x(l.columnX(s, g.last + 1)), ym);
    }
    for (int r = 1; r <= bodyRows; ++r) {
        const int y = m_map.y(l.bodyRowTop(r));
        line(xl, y, xr, y);
    }
    for (int s = 0; s < l.columnSets(); ++s) {
        for (int i = 0; i < l.columnCount(); ++i) {
            if (s == l.columnSets() - 1 && i == l.columnCount() - 1)
                break;
            const GridLayout::Group* g = l.groupOf(i);
            const int x = m_map.x(l.columnX(s, i + 1));
            line(x, g && i < g->last ? ym : yt, x, yb);
        }
    }
    m_painter.restore();
}

QString ElementPainter::barcode(const TemplateBarcode& barcode, const QRect& rect,
                                const QString& data) {
    const QRectF r = padded(rect);
    if (r.width() <= 0 || r.height() <= 0)
        return QString();
    BarcodeOptions options;
    options.type = barcode.type;
    options.checkChar = barcode.checkChar;
    options.showCode = barcode.showCode;
    options.tallGuardBars = barcode.tallGuardBars;
    return BarcodePainter::paint(m_painter, r, options, data,
                                 deviceFont(barcode.font, m_map.scaleY, m_painter.device()),
                                 barcode.font.qcolor());
}
