/*
 * Keeps only the last key combination when the base editor appends another one.
 */
#include "shell/syspar/THotKeyEdit.h"

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
    QKeySequenceEdit::keyPressEvent(event);
    const QKeySequence seq = keySequence();
    if (seq.count() > 1)
        setKeySequence(QKeySequence(seq[seq.count() - 1]));
}
