#include "widgets/TfrmMDIChildBase.h"

#include "widgets/TfrmBase.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

// The nearest enclosing control of `gone` that can take the focus.
QWidget* focusHeir(QWidget* gone, QWidget* window) {
    for (QWidget* w = gone->parentWidget(); w && w != window; w = w->parentWidget()) {
        const auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        const bool viewport = area && area->viewport() == w;
        if (!viewport && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            return w;
    }
    return window;
}

} // namespace

TfrmMDIChildBase::TfrmMDIChildBase(QWidget* parent) : QWidget(parent) {
    TfrmBase::ApplyBaseLook(this);
    setAttribute(Qt::WA_DeleteOnClose);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &TfrmMDIChildBase::focusMoved);
}

// The window's children are taken down after this, and the focus leaves
// each of them: by then the window is no longer one to watch it.
TfrmMDIChildBase::~TfrmMDIChildBase() {
    disconnect(m_focusWatch);
}

void TfrmMDIChildBase::focusMoved(QWidget* old, QWidget* now) {
    const bool wasInside = old && isAncestorOf(old);
    if (now && isAncestorOf(now)) {
        if (!wasInside)
            focusEntered();
        return;
    }
    if (now || !wasInside)
        return;
    // The control that had the focus may be on its way out: decide now,
    // act once the event that took it away is over.
    QPointer<QWidget> heir = focusHeir(old, this);
    QTimer::singleShot(0, this, [this, heir] {
        if (QApplication::focusWidget() || !isVisible() || !isActiveWindow())
            return;
        QWidget* target = heir && heir->isVisible() && heir->isEnabled() ? heir.data() : this;
        target->setFocus(Qt::OtherFocusReason);
    });
}
