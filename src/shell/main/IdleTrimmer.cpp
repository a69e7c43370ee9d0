/*
 * Calls the trim callback once after a stretch without user input. A single-shot timer runs from
 * construction, and an application-wide event filter restarts it on key, mouse, wheel, touch and
 * input-method events.
 */
#include "shell/main/IdleTrimmer.h"

#include <QCoreApplication>
#include <QEvent>

IdleTrimmer::IdleTrimmer(int idleMs, std::function<void()> trim, QObject* parent)
    : QObject(parent), m_trim(std::move(trim)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(idleMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_trim(); });
    QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
}

IdleTrimmer::~IdleTrimmer() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool IdleTrimmer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::InputMethod:
        // Calling start on a running timer restarts it, so the countdown begins again from idleMs.
        m_timer.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
