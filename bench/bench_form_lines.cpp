// Finding the printed lines of a scanned form as large as a 300 dpi A4 scan
// (2 500 x 3 500 pixels): a table of boxes a degree off square, grain and
// dots, so the finder sees as much ink as a real scan gives it.
#include "printing/template/FormLineFinder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

QImage scan() {
    QImage img(2500, 3500, QImage::Format_RGB32);
    img.fill(QColor(248, 246, 238));
    QRandomGenerator rng(7);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(1250, 1750);
    p.rotate(0.8);
    p.translate(-1250, -1750);
    p.setPen(QPen(QColor(200, 40, 40), 3));
    for (int y = 150; y <= 3350; y += 200)
        p.drawLine(150, y, 2350, y);
    for (int x = 150; x <= 2350; x += 550)
        p.drawLine(x, 150, x, 3350);
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(40);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int y = 230; y < 3350; y += 200)
        for (int x = 180; x < 2350; x += 550)
            p.drawText(x, y, QStringLiteral("收件人 电话 13800138000"));
    p.resetTransform();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    for (int i = 0; i < 20000; ++i)
        p.drawEllipse(QPointF(rng.bounded(2500), rng.bounded(3500)), 1.5, 1.5);
    return img;
}

void BM_FindFormLines(benchmark::State& state) {
    const QImage img = scan();
    FormLineFinder::Options options;
    options.dpi = 300;
    size_t lines = 0;
    for (auto _ : state) {
        lines = FormLineFinder::find(img, options).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_FindFormLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Text needs fonts, which need an application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
