/*
 * Filters key presses so that the editor keeps one key combination, and only one that includes
 * Ctrl or Alt.
 */
#include "shell/syspar/HotKeyEdit.h"

#include <QKeyEvent>

void HotKeyEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool modifierAlone =
        key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
    // A modifier pressed alone still reaches the base editor. Any other key without Ctrl or Alt is
    // accepted here and has no effect.
    if (!modifierAlone && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        return;
    }
    QKeySequenceEdit::keyPressEvent(event);
    const QKeySequence seq = keySequence();
    // The base editor appends each new combination to the sequence, so only the last one is kept.
    if (seq.count() > 1)
        setKeySequence(QKeySequence(seq[seq.count() - 1]));
}
