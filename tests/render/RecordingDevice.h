#pragma once

#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <memory>

// A paint device that remembers what was drawn on it, page by page: text
// runs with their baseline position and straight lines. Tests read the
// rendered pages from it instead of guessing from pixels.
class RecordingDevice : public QPaintDevice {
public:
    struct Text {
        int page;
        QPointF pos; // baseline start, device pixels
        QString text;
    };
    struct Line {
        int page;
        QLineF line;
        double width;
    };

    RecordingDevice(QSize pixels, int dpi);
    ~RecordingDevice() override;

    QPaintEngine* paintEngine() const override;
    int metric(PaintDeviceMetric m) const override;

    void newPage() { ++m_page; }
    int page() const { return m_page; }
    int pageCount() const { return m_page + 1; }

    // Text runs on one baseline joined in x order, one entry per baseline.
    QVector<Text> lines() const;
    // The joined texts of one page, top to bottom.
    QStringList pageTexts(int page) const;
    const QVector<Text>& texts() const { return m_texts; }
    const QVector<Line>& strokes() const { return m_lines; }

    void addText(const QPointF& pos, const QString& text) {
        m_texts.push_back({m_page, pos, text});
    }
    void addLine(const QLineF& line, double width) { m_lines.push_back({m_page, line, width}); }

private:
    QSize m_size;
    int m_dpi;
    int m_page = 0;
    QVector<Text> m_texts;
    QVector<Line> m_lines;
    std::unique_ptr<QPaintEngine> m_engine;
};
