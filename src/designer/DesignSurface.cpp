/*
 * Shows the DesignController's template at a zoom factor and passes the user's mouse, wheel and
 * key input on to it in template pixels. toTemplate turns widget points into template points by
 * floor division, and device scales template rectangles back to widget pixels. Painting goes in
 * layers: desk, paper, an optional background image, snap aids, margins, elements, off-paper
 * warnings, the paper edge, then selection and snap guides. The snap helper m_snap is plugged into
 * the controller's handle as a callback, and the Alt state noted on every mouse event suspends it.
 * Ctrl+wheel only emits a zoom request, and setZoom resizes the widget to the surface size times
 * the zoom.
 */
#include "designer/DesignSurface.h"

#include "designer/DesignController.h"
#include "printing/render/TemplateCanvasPainter.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QToolTip>
#include <QWheelEvent>
#include <array>
#include <cmath>

namespace {

constexpr std::array<double, 10> kZoomSteps = {0.5, 0.67, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0};
const QColor kDesk(150, 150, 150);
const QColor kPaperEdge(40, 40, 40);
const QColor kMargin(70, 130, 200);
const QColor kCut(220, 0, 0);
const QColor kCutShade(255, 0, 0, 110);

} // namespace

DesignSurface::DesignSurface(DesignController& controller, QWidget* parent)
    : QWidget(parent), m_ctl(controller) {
    setObjectName(QStringLiteral("sclFmt"));
    // Tracking delivers moves with no button held, so the cursor can follow what a press would do.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole dirty rectangle with the desk colour first, so Qt need not erase
    // the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installSnap();
}

// The handle belongs to the controller, which may outlive this surface.
void DesignSurface::installSnap() {
    QPointer<DesignSurface> self(this);
    m_ctl.handle().snap = [self](const QRect& r, TStretchHandle::Zone zone) {
        // Once the surface is destroyed, the callback hands the rectangle back unsnapped.
        if (!self)
            return r;
        return self->m_snap.adjust(r, zone, self->m_ctl.tmpl(), self->m_ctl.handle().children(),
                                   self->m_zoom);
    };
}

void DesignSurface::noteModifiers(Qt::KeyboardModifiers modifiers) {
    // Holding Alt suspends snapping. The state is refreshed on each press, move and release.
    m_snap.setHeldOff(modifiers & Qt::AltModifier);
}

double DesignSurface::stepZoom(double zoom, int steps) {
    size_t i = 0;
    // This finds the first step not below `zoom`, with a small tolerance, then moves by `steps`,
    // clamped to the list. For example, zoom 1.1 with +1 lands on 1.5, and with -1 on 1.0. Zooms
    // above 4.0 start from the last step.
    while (i + 1 < kZoomSteps.size() && kZoomSteps[i] < zoom - 1e-6)
        ++i;
    const long next = std::clamp(long(i) + steps, 0L, long(kZoomSteps.size()) - 1);
    return kZoomSteps[size_t(next)];
}

void DesignSurface::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The widget's fixed size follows the zoom, so it must be recomputed before repainting.
    SizeSurface();
    update();
}

void DesignSurface::setBackground(const QImage& image) {
    m_background = image;
    // Form lines are found again in each new image, so snapping follows the current background.
    m_snap.findFormLines(image);
    update();
}

void DesignSurface::setBackgroundVisible(bool visible) {
    m_backgroundVisible = visible;
    update();
}

void DesignSurface::setSampleValues(std::function<QString(const QString&, const QString&)> values) {
    m_samples = std::move(values);
    update();
}

void DesignSurface::SizeSurface() {
    const QSize s = m_ctl.surfaceSize();
    // For example, a 794 x 1123 surface at zoom 1.5 becomes 1191 x 1685, because 1684.5 rounds up.
    setFixedSize(int(std::lround(s.width() * m_zoom)), int(std::lround(s.height() * m_zoom)));
}

QPoint DesignSurface::toTemplate(const QPoint& p) const {
    // Flooring maps each widget pixel to the template pixel that contains it; at zoom 2, widget x
    // 5 gives 2.
    return QPoint(int(std::floor(p.x() / m_zoom)), int(std::floor(p.y() / m_zoom)));
}

QRect DesignSurface::device(const QRect& r) const {
    // The far edge is scaled as right+1 and then stepped back one pixel, so neighbouring
    // rectangles tile without gaps. At zoom 1.5, a 3-pixel rectangle at 0 covers device 0 to 4,
    // and the next one starts at 5.
    return QRect(QPoint(int(std::lround(r.left() * m_zoom)), int(std::lround(r.top() * m_zoom))),
                 QPoint(int(std::lround((r.right() + 1) * m_zoom)) - 1,
                        int(std::lround((r.bottom() + 1) * m_zoom)) - 1));
}

void DesignSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect paper = device(QRect(QPoint(0, 0), m_ctl.paperSize()));
    p.fillRect(event->rect(), kDesk);
    p.fillRect(paper, Qt::white);
    if (m_backgroundVisible && !m_background.isNull()) {
        p.save();
        // Scaling the painter makes one image pixel cover one template pixel.
        p.scale(m_zoom, m_zoom);
        p.drawImage(QPoint(0, 0), m_background);
        p.restore();
    }
    paintSnapAids(p);
    paintMargins(p, paper);
    TemplateCanvasPainter::paint(p, m_ctl.tmpl(), m_zoom, m_samples);
    // This runs after the elements are painted, so the red shading lies over them.
    paintOffPaper(p, paper);
    p.setPen(QPen(kPaperEdge, 1));
    p.setBrush(Qt::NoBrush);
    // A rectangle's outline runs a pixel right of and below it.
    p.drawRect(paper.adjusted(0, 0, -1, -1));
    paintSelection(p);
    paintSnapGuides(p);
}

void DesignSurface::paintSnapAids(QPainter& p) {
    m_snap.paintGrid(p, m_ctl.paperSize(), m_zoom);
    if (m_backgroundVisible)
        m_snap.paintFormLines(p, m_zoom);
}

void DesignSurface::paintSnapGuides(QPainter& p) {
    // Guides show only during a handle drag.
    if (m_ctl.handle().dragging())
        m_snap.paintGuides(p, m_zoom);
}

// The margins as the page set-up keeps them: with automatic margins the
// border the last printer could not print on.
void DesignSurface::paintMargins(QPainter& p, const QRect& paper) {
    const TemplatePage& page = m_ctl.tmpl().page;
    const QSize size = m_ctl.paperSize();
    const auto at = [this](double templatePx) { return int(std::lround(templatePx * m_zoom)); };
    // Margins are stored in millimetres at 96 template pixels per inch; 10 mm is 37.8 px, which
    // draws at 38 at zoom 1. Right and bottom are measured in from the paper size.
    const auto px = [](double mm) { return mm * 96 / 25.4; };
    const int left = at(px(page.marginLeft));
    const int top = at(px(page.marginTop));
    const int right = at(size.width() - px(page.marginRight));
    const int bottom = at(size.height() - px(page.marginBottom));
    p.save();
    p.setPen(QPen(kMargin, 1, Qt::DashLine));
    p.drawLine(left, paper.top(), left, paper.bottom());
    p.drawLine(right, paper.top(), right, paper.bottom());
    p.drawLine(paper.left(), top, paper.right(), top);
    p.drawLine(paper.left(), bottom, paper.right(), bottom);
    p.restore();
}

// An element the paper would cut: its outline red, the part past the
// paper's edge shaded red.
void DesignSurface::paintOffPaper(QPainter& p, const QRect& paper) {
    p.save();
    for (const TemplateElement& e : m_ctl.tmpl().elements()) {
        if (!m_ctl.offPaper(e))
            continue;
        const QRect r = device(e.box().rect());
        // The part of the element outside the paper can be an L shape past a corner, which QRegion
        // yields as several rectangles, each shaded.
        const QRegion outside = QRegion(r).subtracted(QRegion(paper));
        for (const QRect& part : outside)
            p.fillRect(part, kCutShade);
        p.setPen(QPen(kCut, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    p.restore();
}

void DesignSurface::paintSelection(QPainter& p) {
    const auto device = [this](const QRect& r) { return this->device(r); };
    p.save();
    p.setBrush(Qt::NoBrush);
    if (const TemplateElement* e = m_ctl.tmpl().find(m_ctl.selGrid())) {
        p.setPen(QPen(Qt::red, 1));
        // The framed grid gets a red frame one device pixel outside its box.
        p.drawRect(device(e->box().rect()).adjusted(-1, -1, 1, 1));
    }
    const TStretchHandle& h = m_ctl.handle();
    // A single element gets eight black squares, at its corners and edge midpoints; with several,
    // each gets grey corner squares only. The 5-pixel squares sit inside the box grown by 2.
    const bool single = h.ChildCount() == 1;
    const QColor squares = single ? Qt::black : Qt::gray;
    for (int id : h.children()) {
        const TemplateElement* e = m_ctl.tmpl().find(id);
        if (!e)
            continue;
        const QRect r = device(e->box().rect()).adjusted(-2, -2, 2, 2);
        const auto square = [&](int x, int y) { p.fillRect(QRect(x, y, 5, 5), squares); };
        square(r.left(), r.top());
        square(r.right() - 4, r.top());
        square(r.left(), r.bottom() - 4);
        square(r.right() - 4, r.bottom() - 4);
        if (single) {
            // Taking 2 off the midpoint centres the 5-pixel square on it.
            const int mx = r.left() + r.width() / 2 - 2, my = r.top() + r.height() / 2 - 2;
            square(mx, r.top());
            square(mx, r.bottom() - 4);
            square(r.left(), my);
            square(r.right() - 4, my);
        }
    }
    if (const auto outline = h.outline()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(device(*outline));
    }
    if (const auto band = m_ctl.band()) {
        p.setPen(QPen(QColor(0, 0, 160), 1, Qt::DashLine));
        p.drawRect(device(*band));
    }
    p.restore();
}

void DesignSurface::mousePressEvent(QMouseEvent* event) {
    // Taking focus on a click lets arrow keys and Ctrl+A reach this widget.
    setFocus();
    noteModifiers(event->modifiers());
    // Only the left button goes to the controller; the right button acts on release by emitting a
    // context menu request.
    if (event->button() == Qt::LeftButton)
        m_ctl.mouseDown(toTemplate(event->position().toPoint()), event->modifiers());
}

void DesignSurface::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = toTemplate(event->position().toPoint());
    noteModifiers(event->modifiers());
    // The left-button state is read from `buttons()`, so a drag keeps going across moves. The
    // cursor is refreshed each move.
    m_ctl.mouseMove(p, event->buttons() & Qt::LeftButton);
    setCursor(m_ctl.cursorAt(p));
}

void DesignSurface::mouseReleaseEvent(QMouseEvent* event) {
    noteModifiers(event->modifiers());
    if (event->button() == Qt::LeftButton) {
        m_ctl.mouseUp(toTemplate(event->position().toPoint()));
    } else if (event->button() == Qt::RightButton) {
        emit contextMenuAt(event->globalPosition().toPoint());
    }
}

void DesignSurface::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        // Only the sign of the delta counts, giving one step per event. Without Ctrl, the event is
        // ignored and Qt passes it on to the parent, such as a scroll area.
        if (delta != 0)
            emit zoomRequested(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    event->ignore();
}

void DesignSurface::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so keypad arrows act like the plain ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    if (ctrl && !shift && event->key() == Qt::Key_A) {
        m_ctl.selectAll();
        return;
    }
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Any other modifier, such as Alt, hands the key to QWidget's default handling.
    if (mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrows move by a pixel, with Shift by a millimetre; Ctrl resizes instead.
    if (ctrl)
        m_ctl.resizeBy(dx, dy, shift);
    else if (shift)
        m_ctl.arrowMm(dx, dy);
    else
        m_ctl.arrow(dx, dy);
}

bool DesignSurface::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // The hints tell a first-time user that elements are moved by dragging.
    auto* help = static_cast<QHelpEvent*>(event);
    // The hints are checked in order: off-paper first, then a label, then a grid only while it is
    // framed. The event is always consumed, and with no hint any shown tip is hidden.
    const TemplateElement* e = m_ctl.tmpl().find(m_ctl.elementAt(toTemplate(help->pos())));
    QString hint;
    if (e && m_ctl.offPaper(*e))
        hint = QStringLiteral("我超出了纸张，打印时会被裁掉");
    else if (e && e->label())
        hint = QStringLiteral("我是文本标签，用鼠标左键点住我拖动可以调整位置噢");
    else if (e && e->grid() && e->id == m_ctl.selGrid())
        hint = QStringLiteral("我是数据表格，用鼠标左键点住我拖动可以调整位置噢");
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, this);
    return true;
}
