#pragma once

#include <QWidget>

class DesignSurface;
class QDoubleSpinBox;
class QToolButton;

// The designer tool bar's snapping switches: "吸附" (Alt held during a drag
// still holds it off), "显示网格" with the grid step in millimetres, and
// "显示表格线" for the lines found on the form picture.
class SnapTools : public QWidget {
    Q_OBJECT
public:
    explicit SnapTools(QWidget* parent = nullptr);
    // The canvas the switches act on; the tool bar is built before it.
    void attach(DesignSurface* surface);

private:
    void apply();

    DesignSurface* m_surface = nullptr;
    QToolButton* m_snap = nullptr;
    QToolButton* m_grid = nullptr;
    QDoubleSpinBox* m_step = nullptr;
    QToolButton* m_formLines = nullptr;
};
