/*
 * Draws a synthetic tilted scan of a form and reports, in pixels, where its printed lines end up.
 * draw sizes the image from paperMm and pxPerMm and paints bands, lines and text through
 * placement, which maps millimetres to rotated pixels. It then drops the transform and adds dirt
 * in plain pixel space, and finally adds per-pixel grain. All randomness comes from one generator
 * seeded by seed and used in a fixed order (dots, scratches, grain), so equal fields give an equal
 * picture. truth maps the same lines through the same placement.
 */
#include "ScannedForm.h"

#include <QFont>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <algorithm>

namespace {

// Millimetres of the paper to pixels of the tilted scan, turned about the
// picture's centre.
QTransform placement(const ScannedForm& f) {
    // At the default 96 dpi, k is 96 / 25.4, about 3.78 pixels per millimetre.
    const double k = f.pxPerMm();
    QTransform t;
    // Points pass through these steps last-first: scaled to pixels, shifted so the centre is the
    // origin, rotated, then shifted back.
    t.translate(f.paperMm.width() * k / 2, f.paperMm.height() * k / 2);
    t.rotate(f.tiltDegrees);
    t.translate(-f.paperMm.width() * k / 2, -f.paperMm.height() * k / 2);
    t.scale(k, k);
    return t;
}

// Each pixel's three channels all move by the same d in [-noise, noise], clamped to 0..255. With
// noise 12, bounded(25) - 12 gives -12..12.
void addGrain(QImage& img, QRandomGenerator& rng, int noise) {
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int d = rng.bounded(2 * noise + 1) - noise;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
}

// Dirt is painted in pixels after the transform is reset, so it is never tilted. Dots have a
// radius of 0.4 to 1.6 px, and scratches run across or down for up to 4 mm.
void addDirt(QPainter& p, const ScannedForm& f, QRandomGenerator& rng, const QSize& size) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    for (int i = 0; i < f.dots; ++i) {
        const double r = 0.4 + rng.generateDouble() * 1.2;
        p.drawEllipse(QPointF(rng.bounded(size.width()), rng.bounded(size.height())), r, r);
    }
    p.setPen(QPen(QColor(50, 50, 50), 1.5));
    for (int i = 0; i < f.scratches; ++i) {
        const QPointF a(rng.bounded(size.width()), rng.bounded(size.height()));
        const double len = rng.generateDouble() * 4 * f.pxPerMm();
        const bool across = rng.bounded(2) == 0;
        p.drawLine(a, a + (across ? QPointF(len, 0) : QPointF(0, len)));
    }
}

} // namespace

QImage ScannedForm::draw() const {
    // The size is truncated, so 100 mm at 96 dpi (377.95 px) gives 377.
    const QSize size(int(paperMm.width() * pxPerMm()), int(paperMm.height() * pxPerMm()));
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(248, 246, 238));
    QRandomGenerator rng(seed);
    {
        // The painter lives in this block so it has finished with the image before addGrain writes
        // to the scanlines directly.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(placement(*this));
        for (const Band& b : bands)
            p.fillRect(b.rectMm, b.colour);
        // The pen width is in millimetres because the transform scales it: 0.3 mm is about 1.13 px
        // at 96 dpi. FlatCap keeps ends from running past the endpoints.
        p.setPen(QPen(ink, penMm, Qt::SolidLine, Qt::FlatCap));
        for (const QLineF& l : linesMm)
            p.drawLine(l);
        for (const Text& t : texts) {
            QFont font(QStringLiteral("WenQuanYi Zen Hei"));
            // The painter's units are millimetres; a point is 25.4/72 of one, and the
            // font's points map to 96/72 units.
            font.setPointSizeF(t.pointSize * 25.4 / 96);
            p.setFont(font);
            p.setPen(t.colour);
            p.drawText(t.atMm, t.text);
        }
        p.resetTransform();
        addDirt(p, *this, rng, size);
    }
    addGrain(img, rng, noise);
    return img;
}

std::vector<FormLine> ScannedForm::truth() const {
    const QTransform t = placement(*this);
    std::vector<FormLine> out;
    for (const QLineF& l : linesMm) {
        // The direction is decided in millimetres, before the tilt. A line with |dx| equal to
        // |dy|, such as a zero-length one, counts as vertical.
        const bool horizontal = std::abs(l.dy()) < std::abs(l.dx());
        QLineF px = t.map(l);
        // The tilt can swap the order of the ends. At 180 degrees, (10,5)-(50,5) maps with x1 >
        // x2, so it is flipped to run left to right.
        const bool reversed = horizontal ? px.x1() > px.x2() : px.y1() > px.y2();
        if (reversed)
            px = QLineF(px.p2(), px.p1());
        out.push_back({horizontal ? Qt::Horizontal : Qt::Vertical, px});
    }
    return out;
}
