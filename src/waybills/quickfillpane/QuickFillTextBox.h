#pragma once

#include <QPlainTextEdit>

// The text box of the quick-fill pane. A text pasted or dropped into it that
// is longer than one order can be (QuickFillParser::MaxTextLength) is refused
// with a message and leaves the box as it was: laying out megabytes of text
// would hold the window for minutes.
class QuickFillTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // True when `text` may go into the box; otherwise tells the user why not.
    static bool acceptsLength(const QString& text);

protected:
    void insertFromMimeData(const QMimeData* source) override;
};
