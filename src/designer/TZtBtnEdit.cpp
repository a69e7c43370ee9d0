/*
 * Line edit with text-drawn buttons at its trailing end; F2 or a double click emits doubleClicked.
 */
#include "designer/TZtBtnEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace {

QIcon textIcon(const QString& text) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 15);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return QIcon(pm);
}

} // namespace

TZtBtnEdit::TZtBtnEdit(QWidget* parent) : QLineEdit(parent) {}

QAction* TZtBtnEdit::addButton(const QString& text, const QString& hint) {
    QAction* a = addAction(textIcon(text), QLineEdit::TrailingPosition);
    a->setToolTip(hint);
    return a;
}

void TZtBtnEdit::keyPressEvent(QKeyEvent* event) {
    // Only bare F2 is taken; with modifiers it reaches the line edit.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        emit doubleClicked();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TZtBtnEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handles the double click first, so its word selection happens before the signal.
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}
