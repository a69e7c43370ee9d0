/*
 * Lays a GridContent out on paged output. RenderGridPages measures the title, footer and row
 * heights with fonts at the device's resolution and scales the column widths to the page width. On
 * every page it draws the title, the column titles, a page's share of the rows and statistics
 * lines, and the footer. PrintGrid takes the snapshot, attaches the statistics and either renders
 * once onto a high-resolution printer or passes a paint callback to a preview window. That window
 * may call the callback more than once.
 */
#include "widgets/PrintGrid.h"

#include "core/AppError.h"
#include "widgets/GridContent.h"
#include "widgets/PrintPreviewDialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>

namespace {

// The families are tried in order, so the first one installed on the machine is used.
QFont listFont(const QStringList& families, qreal points, bool bold = false) {
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

const QStringList SongTi = {QStringLiteral("SimSun"), QStringLiteral("宋体"),
                            QStringLiteral("WenQuanYi Zen Hei"),
                            QStringLiteral("Noto Serif CJK SC")};
const QStringList KaiTi = {QStringLiteral("KaiTi_GB2312"),
                           QStringLiteral("楷体_GB2312"),
                           QStringLiteral("KaiTi"),
                           QStringLiteral("AR PL UKai CN"),
                           QStringLiteral("WenQuanYi Zen Hei"),
                           QStringLiteral("Noto Serif CJK SC")};

} // namespace

QString PrintDateFooter(const QDate& date) {
    return QStringLiteral("打印日期：") + date.toString(QStringLiteral("yyyy年MM月dd日"));
}

int RenderGridPages(QPagedPaintDevice* device, const GridContent& content, const QString& title,
                    const QString& footer) {
    QPainter p(device);
    if (!p.isActive())
        throw AppError(QStringLiteral("无法打印：打印机不可用！"));
    // Only the printable rectangle's size, in device pixels, is used; drawing starts at the
    // painter's origin.
    const QRect page = device->pageLayout().paintRectPixels(device->logicalDpiX());
    const qreal width = page.width();
    const qreal height = page.height();
    // Header 20 px and footer 12 px on a 96-dpi screen: 15 and 9 points.
    const QFont titleFont = listFont(KaiTi, 15);
    const QFont footerFont = listFont(SongTi, 9);
    const QFont bodyFont = listFont(SongTi, 9);
    const QFont headFont = listFont(SongTi, 9, true);

    p.setFont(titleFont);
    // Title and footer bands are 1.6 font heights and rows 1.5, which leaves spacing around the
    // text.
    const qreal titleHeight = p.fontMetrics().height() * 1.6;
    p.setFont(footerFont);
    const qreal footerHeight = p.fontMetrics().height() * 1.6;
    p.setFont(bodyFont);
    const qreal rowHeight = p.fontMetrics().height() * 1.5;
    const qreal pad = p.fontMetrics().averageCharWidth() * 0.5;

    qreal totalWidth = 0;
    // Each column counts as at least 10 px, so a zero-width column still gets a cell.
    for (int w : content.widths)
        totalWidth += qMax(w, 10);
    // xs holds the left edges plus the right edge. Example: widths 100 and 300 on a 2000 px page
    // give xs = 0, 500, 2000. cells passed to drawRow must not outnumber the shown columns.
    QList<qreal> xs{0};
    for (int i = 0; i < content.widths.size(); ++i)
        xs << xs.back() + qMax(content.widths[i], 10) * width / qMax<qreal>(totalWidth, 1);

    const qreal bodyTop = titleHeight;
    const qreal bodyBottom = height - footerHeight;
    // One row per page is reserved for the repeated column titles, and at least one line fits.
    // Example: a 1000 px body with 50 px rows fits 20, so 19 lines go on each page.
    const int rowsPerPage = qMax(1, int((bodyBottom - bodyTop) / rowHeight) - 1);
    const int rowCount = int(content.rows.size());
    // Statistics lines follow the data rows and paginate with them.
    const int lineCount = rowCount + int(content.footer.size());
    // This is a rounded-up division, so 45 lines at 19 per page make 3 pages. Empty content still
    // prints one page with the title and column titles.
    const int pages = qMax(1, (lineCount + rowsPerPage - 1) / rowsPerPage);

    // Heading rows are bold and centred. Only the column titles are shaded; statistics lines use
    // the heading style without shading. Text that is too wide is elided on the right.
    auto drawRow = [&](qreal y, const QStringList& cells, bool head, bool shaded = true) {
        p.setFont(head ? headFont : bodyFont);
        if (head && shaded)
            p.fillRect(QRectF(0, y, width, rowHeight), QColor(230, 230, 230));
        for (int col = 0; col < cells.size(); ++col) {
            const QRectF cell(xs[col], y, xs[col + 1] - xs[col], rowHeight);
            p.drawRect(cell);
            const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
            const QString text =
                p.fontMetrics().elidedText(cells[col], Qt::ElideRight, int(inner.width()));
            p.drawText(inner, Qt::AlignVCenter | (head ? Qt::AlignHCenter : Qt::AlignLeft), text);
        }
    };

    for (int pageNo = 0; pageNo < pages; ++pageNo) {
        // The painter already began the first page, so a new page is requested only before each
        // later one.
        if (pageNo > 0)
            device->newPage();
        p.setPen(Qt::black);
        p.setFont(titleFont);
        p.drawText(QRectF(0, 0, width, titleHeight), Qt::AlignCenter, title);
        qreal y = bodyTop;
        drawRow(y, content.titles, true);
        y += rowHeight;
        const int first = pageNo * rowsPerPage;
        // r indexes data rows first and then statistics lines, with r - rowCount selecting the
        // statistics line.
        for (int r = first; r < qMin(lineCount, first + rowsPerPage); ++r) {
            if (r >= rowCount) {
                drawRow(y, content.footer.at(r - rowCount), true, false);
                y += rowHeight;
                continue;
            }
            QStringList cells;
            for (int col = 0; col < content.titles.size(); ++col)
                cells << content.text(r, col);
            drawRow(y, cells, false);
            y += rowHeight;
        }
        p.setFont(footerFont);
        p.drawLine(QPointF(0, bodyBottom + 2), QPointF(width, bodyBottom + 2));
        p.drawText(QRectF(0, bodyBottom, width, footerHeight), Qt::AlignRight | Qt::AlignVCenter,
                   footer);
    }
    return pages;
}

void PrintGrid(QTableView* grid, const QString& title, bool print,
               const QList<QStringList>& statistics) {
    // An empty or model-less grid produces no output and raises no error.
    if (!grid || !grid->model() || grid->model()->rowCount() == 0)
        return;
    GridContent content = GridContent::of(grid);
    content.footer = statistics;
    const QString footer = PrintDateFooter();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (print) {
        // The default printer is checked before anything is drawn.
        if (QPrinterInfo::defaultPrinter().isNull())
            throw AppError(QStringLiteral("无法打印：打印机不可用！"));
        RenderGridPages(&printer, content, title, footer);
        return;
    }
    // The callback captures content, title and footer by reference, so it must not be called after
    // PrintGrid returns.
    const PrintPreviewPaint paint = [&](QPrinter& target) {
        RenderGridPages(&target, content, title, footer);
    };
    // A registered preview window takes precedence; otherwise Qt's dialog opens over the grid's
    // top-level window.
    if (const PrintPreviewWindow& window = RegisteredPrintPreview())
        window(printer, title, paint);
    else
        ShowPrintPreview(printer, title, paint, grid->window());
}
