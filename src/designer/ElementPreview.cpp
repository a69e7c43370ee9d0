/*
 * Paints a single element in a one-element template of its own, moved to the template origin. It
 * is drawn at scale 1 on white and centred in the widget.
 */
#include "designer/ElementPreview.h"

#include "printing/render/TemplateCanvasPainter.h"

#include <QPainter>

ElementPreview::ElementPreview(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 80);
}

void ElementPreview::setElement(const TemplateElement::Data& data) {
    m_tmpl.clear();
    // The element is copied so the caller's keeps its place, and it is moved to 0,0 so that
    // centring depends only on its size.
    TemplateElement::Data placed = data;
    std::visit(
        [](auto& e) {
            e.left = 0;
            e.top = 0;
        },
        placed);
    m_tmpl.add(placed);
    update();
}

void ElementPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_tmpl.elements().empty())
        return;
    const QRect r = m_tmpl.elements().front().box().rect();
    // An element larger than the widget gets offset 0 rather than a negative one, so its left and
    // top stay visible.
    p.translate(std::max(0, (width() - r.width()) / 2), std::max(0, (height() - r.height()) / 2));
    TemplateCanvasPainter::paint(p, m_tmpl, 1.0);
}
