#include "printing/template/FormLineFinder.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

// Long runs of ink along each row, joined into pieces where runs of
// neighbouring rows touch, give the horizontal lines; a line tilted by a
// degree steps to the next row every few dozen pixels, so its row runs stay
// long while the strokes of text and the width of a crossing line stay
// short. Each piece is fitted with a straight line; pieces too short, too
// thick or too steep are dropped. The vertical lines are the horizontal
// lines of the transposed picture.

namespace {

// Ink as 1 and paper as 0, one byte a pixel, rows along the lines sought.
struct Mask {
    int along = 0;  // pixels in a row
    int across = 0; // rows
    std::vector<uint8_t> ink;
};

struct Run {
    int row;
    int start;
    int end; // exclusive
};

// Sums over the pixel centres of a piece, enough for a least-squares line.
struct Piece {
    double n = 0, sa = 0, sc = 0, saa = 0, sac = 0, scc = 0;
    int first = 0, last = 0; // along, last exclusive

    void add(const Run& r) {
        const double count = r.end - r.start;
        const double c = r.row + 0.5;
        // Sum of (k + 0.5) and of (k + 0.5)^2 for k in [start, end).
        const auto squares = [](double m) { return m * (m + 1) * (2 * m + 1) / 6; };
        const double sumA = count * (r.start + r.end) / 2.0;
        const double sumK2 = squares(r.end - 1.0) - squares(r.start - 1.0);
        const double sumK = count * (r.start + r.end - 1) / 2.0;
        if (n == 0) {
            first = r.start;
            last = r.end;
        }
        first = std::min(first, r.start);
        last = std::max(last, r.end);
        n += count;
        sa += sumA;
        sc += count * c;
        saa += sumK2 + sumK + 0.25 * count;
        sac += c * sumA;
        scc += count * c * c;
    }
};

QImage onWhite(const QImage& picture) {
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, picture);
    return flat;
}

// Red ink is dark in its green and blue channels, black ink in all three.
Mask inkMask(const QImage& picture, int inkLevel) {
    const QImage flat = onWhite(picture);
    Mask m{flat.width(), flat.height(), {}};
    m.ink.resize(size_t(m.along) * size_t(m.across));
    for (int y = 0; y < m.across; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        uint8_t* out = m.ink.data() + size_t(y) * size_t(m.along);
        for (int x = 0; x < m.along; ++x) {
            const QRgb c = line[x];
            out[x] = std::min({qRed(c), qGreen(c), qBlue(c)}) < inkLevel ? 1 : 0;
        }
    }
    return m;
}

Mask transposed(const Mask& m) {
    Mask t{m.across, m.along, {}};
    t.ink.resize(m.ink.size());
    constexpr int kBlock = 64; // tiles keep both sides in the cache
    for (int y0 = 0; y0 < m.across; y0 += kBlock) {
        for (int x0 = 0; x0 < m.along; x0 += kBlock) {
            const int y1 = std::min(y0 + kBlock, m.across), x1 = std::min(x0 + kBlock, m.along);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    t.ink[size_t(x) * size_t(t.along) + size_t(y)] =
                        m.ink[size_t(y) * size_t(m.along) + size_t(x)];
        }
    }
    return t;
}

// Runs at least `minRun` long; a gap of up to `gap` paper pixels (a dot
// of noise) does not end a run.
std::vector<Run> longRuns(const Mask& m, int minRun, int gap) {
    std::vector<Run> runs;
    for (int row = 0; row < m.across; ++row) {
        const uint8_t* ink = m.ink.data() + size_t(row) * size_t(m.along);
        int start = -1, lastInk = -1;
        for (int a = 0; a <= m.along; ++a) {
            const bool on = a < m.along && ink[a];
            if (on) {
                if (start < 0)
                    start = a;
                lastInk = a;
            } else if (start >= 0 && (a == m.along || a - lastInk > gap)) {
                if (lastInk + 1 - start >= minRun)
                    runs.push_back({row, start, lastInk + 1});
                start = -1;
            }
        }
    }
    return runs;
}

int root(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

// Joins runs of neighbouring rows that touch, corners included.
std::vector<Piece> pieces(const std::vector<Run>& runs) {
    std::vector<int> parent(runs.size());
    std::iota(parent.begin(), parent.end(), 0);
    size_t prevBegin = 0, prevEnd = 0, i = 0;
    while (i < runs.size()) {
        size_t rowEnd = i;
        while (rowEnd < runs.size() && runs[rowEnd].row == runs[i].row)
            ++rowEnd;
        const bool adjacent = prevEnd > prevBegin && runs[prevBegin].row + 1 == runs[i].row;
        for (size_t a = prevBegin, b = i; adjacent && a < prevEnd && b < rowEnd;) {
            if (runs[a].start <= runs[b].end && runs[b].start <= runs[a].end)
                parent[size_t(root(parent, int(a)))] = root(parent, int(b));
            if (runs[a].end < runs[b].end)
                ++a;
            else
                ++b;
        }
        prevBegin = i;
        prevEnd = rowEnd;
        i = rowEnd;
    }
    std::vector<int> index(runs.size(), -1);
    std::vector<Piece> out;
    for (size_t k = 0; k < runs.size(); ++k) {
        const int r = root(parent, int(k));
        if (index[size_t(r)] < 0) {
            index[size_t(r)] = int(out.size());
            out.emplace_back();
        }
        out[size_t(index[size_t(r)])].add(runs[k]);
    }
    return out;
}

struct Limits {
    double minLength;
    double maxThickness;
    double maxSlope;
};

// The straight line through a piece as (along, across) end points, or an
// empty line when the piece is no printed line.
QLineF fitted(const Piece& p, const Limits& limits) {
    const double length = p.last - p.first;
    if (length < limits.minLength)
        return QLineF();
    const double ma = p.sa / p.n, mc = p.sc / p.n;
    const double vaa = p.saa / p.n - ma * ma;
    const double vac = p.sac / p.n - ma * mc;
    const double vcc = p.scc / p.n - mc * mc;
    const double slope = vaa > 0 ? vac / vaa : 0;
    // A band of even ink `t` thick spreads about its middle with variance t²/12.
    const double spread = std::max(0.0, vcc - slope * vac);
    if (std::abs(slope) > limits.maxSlope || std::sqrt(12 * spread) > limits.maxThickness)
        return QLineF();
    const auto at = [&](double a) { return mc + slope * (a - ma); };
    return QLineF(p.first, at(p.first), p.last, at(p.last));
}

std::vector<QLineF> linesAlongRows(const Mask& m, const FormLineFinder::Options& o) {
    const double pxPerMm = o.dpi / 25.4;
    const int minRun = std::max(4, int(std::lround(2 * pxPerMm)));
    const int gap = std::max(1, int(std::lround(0.25 * pxPerMm)));
    // A tilt of a degree and a half is the most a scan is forgiven.
    const Limits limits{o.minLengthMm * pxPerMm, std::max(2.0, o.maxThicknessMm * pxPerMm),
                        std::tan(1.5 * M_PI / 180)};
    std::vector<QLineF> lines;
    for (const Piece& p : pieces(longRuns(m, minRun, gap))) {
        const QLineF l = fitted(p, limits);
        if (!l.isNull())
            lines.push_back(l);
    }
    return lines;
}

} // namespace

std::vector<FormLine> FormLineFinder::find(const QImage& picture, const Options& options) {
    std::vector<FormLine> found;
    if (picture.isNull())
        return found;
    const Mask rows = inkMask(picture, options.inkLevel);
    for (const QLineF& l : linesAlongRows(rows, options))
        found.push_back({Qt::Horizontal, l});
    for (const QLineF& l : linesAlongRows(transposed(rows), options))
        found.push_back({Qt::Vertical, QLineF(l.y1(), l.x1(), l.y2(), l.x2())});
    return found;
}
