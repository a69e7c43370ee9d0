#pragma once

#include <QKeySequenceEdit>

// A shortcut editor that holds one key combination: a stored shortcut word
// has room for one key, so each new combination replaces the previous one
// instead of starting a multi-key sequence. The key fires while the user
// types into the waybill, so a plain key (A, Backspace) or Shift alone would
// take over typing: only combinations with Ctrl or Alt are taken.
class HotKeyEdit : public QKeySequenceEdit {
    Q_OBJECT
public:
    using QKeySequenceEdit::QKeySequenceEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
