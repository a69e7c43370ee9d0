#pragma once

#include "designer/snap/DragSnap.h"

#include <QImage>
#include <QWidget>
#include <functional>

class DesignController;

// The drawing surface `sclFmt`: the paper at the canvas's zoom with its edge
// and margins, the form picture behind the template, the template painted by
// the print renderer, elements the paper would cut marked red, and the
// selection on top. The surface grows past the paper to hold elements
// outside it; that part is not paper and does not look like it. Mouse input goes to the controller
// in template pixels; the surface itself keeps no state of the template.
class DesignSurface : public QWidget {
    Q_OBJECT
public:
    explicit DesignSurface(DesignController& controller, QWidget* parent = nullptr);

    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 4.0;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The next zoom step up (`steps` > 0) or down.
    static double stepZoom(double zoom, int steps);

    // The form picture, one picture pixel per template pixel; null for none.
    void setBackground(const QImage& image);
    const QImage& background() const { return m_background; }
    void setBackgroundVisible(bool visible);
    bool backgroundVisible() const { return m_backgroundVisible; }

    // Labels and barcodes show what these values make of their formulas;
    // empty shows the formulas themselves.
    void setSampleValues(std::function<QString(const QString&, const QString&)> values);
    bool showsSamples() const { return bool(m_samples); }

    // Resizes to the controller's surface at the zoom.
    void SizeSurface();

    // Snapping of drags, the grid, and the lines found on the form picture.
    DragSnap& snapping() { return m_snap; }

    // Template pixel under a point of this widget.
    QPoint toTemplate(const QPoint& widgetPoint) const;

signals:
    // Right button released: the surface menu belongs here.
    void contextMenuAt(const QPoint& globalPos);
    void zoomRequested(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A rectangle of template pixels in widget pixels at the zoom.
    QRect device(const QRect& r) const;
    void paintMargins(QPainter& p, const QRect& paper);
    void paintOffPaper(QPainter& p, const QRect& paper);
    void paintSelection(QPainter& p);
    void installSnap();
    void paintSnapAids(QPainter& p);
    void paintSnapGuides(QPainter& p);
    void noteModifiers(Qt::KeyboardModifiers modifiers);

    DesignController& m_ctl;
    double m_zoom = 1;
    QImage m_background;
    bool m_backgroundVisible = true;
    DragSnap m_snap;
    std::function<QString(const QString&, const QString&)> m_samples;
};
