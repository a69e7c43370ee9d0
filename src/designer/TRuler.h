#pragma once

#include <QColor>
#include <QWidget>

enum class TRulerOrientation { roHorizontal, roVertical };

// A millimetre ruler along the designer's surface: a tick every 2 mm, a long
// one with the centimetre count every 10 mm, counted from the pixel where the
// paper's edge lies (`origin`), at the canvas's zoom.
class TRuler : public QWidget {
public:
    explicit TRuler(TRulerOrientation orientation, QWidget* parent = nullptr);

    QColor BodyColor = Qt::yellow;
    QColor MarkColor = Qt::red;

    // Where the paper's edge is, in this ruler's pixels, and device pixels per
    // template pixel; repaints.
    void setOrigin(int origin);
    void setScale(double scale);
    int origin() const { return m_origin; }

    // Template pixels are 1/96 inch.
    static constexpr double kDpi = 96;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TRulerOrientation m_orientation;
    int m_origin = 0;
    double m_scale = 1;
};
