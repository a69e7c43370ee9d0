/*
 * Shows its text underlined in white, turns the style sheet red when the mouse enters and back to
 * white when it leaves, and opens m_url on a left-button release.
 */
#include "waybills/LinkLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

LinkLabel::LinkLabel(const QString& text, QString url, QWidget* parent)
    : QLabel(text, parent), m_url(std::move(url)) {
    setCursor(Qt::PointingHandCursor);
    setColour("white");
}

void LinkLabel::setColour(const char* colour) {
    setStyleSheet(
        QStringLiteral("color: %1; text-decoration: underline;").arg(QLatin1String(colour)));
}

void LinkLabel::enterEvent(QEnterEvent* event) {
    setColour("red");
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
    setColour("white");
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The release must land inside the label, so pressing and then dragging off it opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QDesktopServices::openUrl(QUrl(m_url));
    QLabel::mouseReleaseEvent(event);
}
