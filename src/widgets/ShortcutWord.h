#pragma once

#include <QKeySequence>

// Shortcuts are stored as a Windows shortcut word: the virtual-key code in
// the low byte plus 16384 for Ctrl, 8192 for Shift and 32768 for Alt
// (16465 is Ctrl+Q). These convert between that word and Qt's keys.

// The quick-fill key a new installation starts with: Ctrl+Q.
inline constexpr int DefaultQuickFillShortcutWord = 16465;

// 0 when the key has no virtual-key code or the sequence is empty; only the
// first key of a sequence counts.
int ShortcutToWord(const QKeySequence& shortcut);
// An empty sequence for 0 or a word whose key is unknown.
QKeySequence WordToShortcut(int word);
