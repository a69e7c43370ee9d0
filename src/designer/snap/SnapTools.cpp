/*
 * Shows a row of three checkable buttons and a grid-step spin box, and copies their states into
 * the snapping settings of the attached DesignSurface. Every control's change signal calls apply,
 * which writes all four values at once and repaints the surface. Until attach supplies a surface,
 * apply does nothing, so attach calls it once to push the starting state: snapping on, grid
 * hidden, 5 mm step, form lines hidden.
 */
#include "designer/snap/SnapTools.h"

#include "designer/DesignSurface.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Builds an auto-raised, checkable, text-only button that starts in state `on`; the parent widget
// owns it.
QToolButton* toggle(QWidget* parent, const QString& name, const QString& text, const QString& hint,
                    bool on) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setCheckable(true);
    b->setChecked(on);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

SnapTools::SnapTools(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("snapTools"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_snap = toggle(this, QStringLiteral("spbSnap"), QStringLiteral("吸附"),
                    QStringLiteral("拖动时对齐到网格、其他元素和表格线（拖动时按住Alt键暂不吸附）"),
                    true);
    m_grid = toggle(this, QStringLiteral("spbShowGrid"), QStringLiteral("显示网格"),
                    QStringLiteral("显示网格，吸附时对齐到网格"), false);
    m_step = new QDoubleSpinBox(this);
    m_step->setObjectName(QStringLiteral("spnGridStep"));
    m_step->setToolTip(QStringLiteral("网格间距"));
    // Steps are half millimetres between 0.5 and 50 mm; the starting value of 5 matches Snapper's
    // own default gridMm.
    m_step->setRange(0.5, 50);
    m_step->setDecimals(1);
    m_step->setSingleStep(0.5);
    m_step->setValue(5);
    m_step->setSuffix(QStringLiteral(" mm"));
    m_formLines = toggle(this, QStringLiteral("spbShowFormLines"), QStringLiteral("显示表格线"),
                         QStringLiteral("显示从背景图中找到的表格线"), false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_snap, m_grid, m_step, m_formLines})
        row->addWidget(w);
    // All four signals lead to the same slot, so any change rewrites the whole snapping state
    // rather than the one field it touched.
    connect(m_snap, &QToolButton::toggled, this, &SnapTools::apply);
    connect(m_grid, &QToolButton::toggled, this, &SnapTools::apply);
    connect(m_formLines, &QToolButton::toggled, this, &SnapTools::apply);
    connect(m_step, &QDoubleSpinBox::valueChanged, this, &SnapTools::apply);
}

void SnapTools::attach(DesignSurface* surface) {
    m_surface = surface;
    apply();
}

void SnapTools::apply() {
    // Before attach there is nothing to write to; the control states are kept and applied later by
    // attach.
    if (!m_surface)
        return;
    DragSnap& s = m_surface->snapping();
    s.snapper.enabled = m_snap->isChecked();
    s.snapper.gridShown = m_grid->isChecked();
    s.snapper.gridMm = m_step->value();
    s.formLinesShown = m_formLines->isChecked();
    m_surface->update();
}
