// The yardstick of the print benchmark: the pages of the benchmark template
// "基准运单" drawn straight through QPainter onto a QPdfWriter, with nothing
// of the program's print path between them (no template, formulas, print
// job, margins or page groups): each waybill's twenty label texts in their
// rectangles and its Code 128 number, in the fonts the program prints them
// in, one page a waybill, the waybills read with one plain query.
//
//   print_bench_straight DIR OUT.pdf      (DIR made by print_bench_data)
//
// print_bench.sh runs it beside `tovenmark-cli print` on the same folder, so
// the program's cost per page can be set against the least a page costs.

#include "printing/barcode/BarcodePainter.h"
#include "printing/render/PrintFonts.h"
#include "support/BenchWaybillTemplate.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTextOption>
#include <cstdio>

namespace {

constexpr int Resolution = 1200; // what the program gives a PDF file
constexpr double Scale = Resolution / 96.0;

QRectF deviceRect(const QRect& r) {
    return QRectF(r.left() * Scale, r.top() * Scale, r.width() * Scale, r.height() * Scale);
}

void drawPage(QPainter& painter, const QSqlQuery& row, const QFont& labelFont,
              const QFont& codeFont) {
    painter.setFont(labelFont);
    painter.setPen(Qt::black);
    const QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    int i = 0;
    for (const BenchField& f : BenchFields) {
        const QRect r(f.left, f.top, f.width, BenchLabelHeight);
        painter.drawText(deviceRect(r), QString::fromUtf8(f.prefix) + row.value(i++).toString(),
                         option);
    }
    BarcodeOptions code;
    code.type = BarcodeType::Code128;
    code.showCode = true;
    BarcodePainter::paint(painter, deviceRect(BenchBarcodeRect), code,
                          row.value(int(std::size(BenchFields)) - 1).toString(), codeFont);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: print_bench_straight DIR OUT.pdf\n");
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(args.at(1) + QStringLiteral("/Tovenmark.db"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open the database in %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QStringList columns;
    for (const BenchField& f : BenchFields)
        columns << QString::fromLatin1(f.column);
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("select ") + columns.join(u',') +
                   QStringLiteral(" from expressList order by FNo"))) {
        std::fprintf(stderr, "cannot read the waybills\n");
        return 1;
    }

    QPdfWriter pdf(args.at(2));
    pdf.setResolution(Resolution);
    pdf.setCreator(QString());
    pdf.setPageLayout(
        QPageLayout(QPageSize(QSizeF(BenchPaperWidth01mm / 10.0, BenchPaperLength01mm / 10.0),
                              QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(BenchMarginMm, BenchMarginMm, 0, 0),
                    QPageLayout::Millimeter));
    InstallPrintFontSubstitutions();
    QPainter painter;
    if (!painter.begin(&pdf)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    const QFont labelFont = PrintFont(QStringLiteral("宋体"), BenchFontHeight, 0, Scale, &pdf);
    const QFont codeFont = PrintFont(QStringLiteral("宋体"), BenchCodeFontHeight, 0, Scale, &pdf);
    int pages = 0;
    while (rows.next()) {
        if (pages++ > 0)
            pdf.newPage();
        drawPage(painter, rows, labelFont, codeFont);
    }
    return painter.end() && pages > 0 ? 0 : 1;
}
