/*
 * Implements the recording device. A private QPaintEngine turns painter calls into device entries:
 * text items as their transformed baseline origin and string, and line segments with the current
 * pen width. Pixmaps and polygons are dropped. metric answers Qt's size and resolution queries
 * from the size and dpi given at construction. lines() groups recorded text by page and rounded
 * baseline and joins each group left to right; pageTexts keeps one page of that.
 */
#include "RecordingDevice.h"

#include <QPainterPath>
#include <QTextItem>
#include <algorithm>
#include <map>

namespace {

class RecordingEngine : public QPaintEngine {
public:
    // Claiming every feature means QPainter hands text and lines to this engine directly, instead
    // of emulating them through other calls that would not be recorded.
    explicit RecordingEngine(RecordingDevice& device)
        : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // A NoPen pen records as width 0. The transform is kept so every recorded point is in device
    // pixels.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyPen)
            m_penWidth = state.pen().style() == Qt::NoPen ? 0 : state.pen().widthF();
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            m_device.addLine(m_transform.map(lines[i]), m_penWidth);
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            m_device.addLine(m_transform.map(QLineF(lines[i])), m_penWidth);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // p is the baseline origin in painter coordinates, and mapping it gives the position that
        // tests compare with device pixels.
        m_device.addText(m_transform.map(p), item.text());
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    RecordingDevice& m_device;
    double m_penWidth = 1;
    QTransform m_transform;
};

} // namespace

RecordingDevice::RecordingDevice(QSize pixels, int dpi) : m_size(pixels), m_dpi(dpi) {}
RecordingDevice::~RecordingDevice() = default;

// The engine is created on first use and owned by the device's unique_ptr. const_cast is needed
// because QPaintDevice declares paintEngine const.
QPaintEngine* RecordingDevice::paintEngine() const {
    if (!m_engine)
        const_cast<RecordingDevice*>(this)->m_engine =
            std::make_unique<RecordingEngine>(*const_cast<RecordingDevice*>(this));
    return m_engine.get();
}

int RecordingDevice::metric(PaintDeviceMetric m) const {
    switch (m) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Truncated: 800 pixels at 96 dpi gives 211 mm.
        return int(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM:
        return int(m_size.height() * 25.4 / m_dpi);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt reads this as the device pixel ratio times devicePixelRatioFScale(); with a ratio of
        // 1 that is the scale itself.
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

QVector<RecordingDevice::Text> RecordingDevice::lines() const {
    // Key: page, then baseline y rounded to the pixel.
    std::map<std::pair<int, int>, QVector<Text>> byLine;
    for (const Text& t : m_texts)
        byLine[{t.page, int(std::lround(t.pos.y()))}].push_back(t);
    QVector<Text> out;
    for (auto& [key, runs] : byLine) {
        std::sort(runs.begin(), runs.end(),
                  [](const Text& a, const Text& b) { return a.pos.x() < b.pos.x(); });
        // The joined entry keeps the page and position of the leftmost run, which is first after
        // the sort.
        Text joined = runs.front();
        joined.text.clear();
        for (const Text& r : runs)
            joined.text += r.text;
        out.push_back(joined);
    }
    return out;
}

QStringList RecordingDevice::pageTexts(int page) const {
    QStringList out;
    for (const Text& t : lines()) {
        if (t.page == page)
            out << t.text;
    }
    return out;
}
