// Barcode costs on a print run: encoding a new code (every waybill has its
// own number), replaying a cached symbol (reprinting, the designer's canvas)
// and painting at printer resolution into a PDF page.

#include "printing/barcode/BarcodePainter.h"

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

BarcodeOptions code128() {
    BarcodeOptions o;
    o.type = BarcodeType::Code128;
    return o;
}

QString number(qint64 i) {
    return QStringLiteral("SF%1").arg(1000000000 + i);
}

void BM_EncodeNewCode(benchmark::State& state) {
    qint64 i = 0;
    for (auto _ : state) {
        BarcodePainter::clearCache();
        benchmark::DoNotOptimize(BarcodePainter::encode(code128(), number(i++)));
    }
}
BENCHMARK(BM_EncodeNewCode);

void BM_EncodeCachedCode(benchmark::State& state) {
    BarcodePainter::encode(code128(), number(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BarcodePainter::encode(code128(), number(0)));
}
BENCHMARK(BM_EncodeCachedCode);

// One barcode per page on a 1200-dpi PDF, new code each time.
void BM_PaintIntoPdfAt1200Dpi(benchmark::State& state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(1200);
    QPainter painter(&pdf);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(50);
    const QRectF rect(400, 400, 4000, 1000);
    qint64 i = 0;
    for (auto _ : state) {
        BarcodePainter::paint(painter, rect, code128(), number(i++), font);
        pdf.newPage();
    }
    painter.end();
    state.counters["pdf_bytes_per_page"] = double(buffer.size()) / double(std::max<qint64>(1, i));
}
BENCHMARK(BM_PaintIntoPdfAt1200Dpi);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
