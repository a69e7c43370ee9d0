// Joining the PDF files of a print job rendered in parts: two parts of
// 10 000 waybill-like pages each (1200 dpi, twenty short Chinese labels, a
// bar pattern, like the benchmark template), written once by the program's
// PDF writer and joined into one file on every iteration.

#include "printing/print/PdfMerge.h"
#include "printing/render/PrintFonts.h"
#include "support/BenchApp.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

constexpr int PagesPerPart = 10000;

void writePart(const QString& path, int firstPage) {
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    pdf.setPageSize(QPageSize(QSizeF(230, 127), QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF());
    pdf.setCreator(QString());
    QPainter painter(&pdf);
    painter.setFont(PrintFont(QStringLiteral("宋体"), -14, 0, 1200 / 96.0, &pdf));
    for (int page = 0; page < PagesPerPart; ++page) {
        if (page > 0)
            pdf.newPage();
        const int number = firstPage + page;
        for (int label = 0; label < 20; ++label)
            painter.drawText(QPointF(300 + 4800 * (label % 2), 400 + 240 * (label / 2)),
                             QStringLiteral("收件人%1 北京市朝阳区%2号").arg(number).arg(label));
        QList<QRectF> bars;
        for (int bar = 0; bar < 40; ++bar)
            bars << QRectF(300 + 40 * bar + 7 * ((number >> (bar % 12)) & 3), 4000,
                           10 + 8 * ((number + bar) % 3), 600);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRects(bars);
    }
}

struct Parts {
    QTemporaryDir dir;
    QStringList files;
    qint64 bytes = 0;
    Parts() {
        for (int part = 0; part < 2; ++part) {
            files << dir.filePath(QStringLiteral("part%1.pdf").arg(part));
            writePart(files.last(), part * PagesPerPart + 1);
            bytes += QFileInfo(files.last()).size();
        }
    }
};

void BM_JoinTwoParts(benchmark::State& state) {
    static Parts parts;
    const QString target = parts.dir.filePath(QStringLiteral("joined.pdf"));
    for (auto _ : state)
        PdfMerge::merge(parts.files, target);
    state.SetBytesProcessed(state.iterations() * parts.bytes);
    state.counters["pages"] = 2 * PagesPerPart;
    state.counters["MB"] = double(parts.bytes) / 1e6;
}
BENCHMARK(BM_JoinTwoParts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
