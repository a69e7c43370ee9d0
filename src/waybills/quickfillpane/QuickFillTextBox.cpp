/*
 * Both paste paths check the length: acceptsLength warns when the text exceeds MaxTextLength, and
 * insertFromMimeData then returns without inserting anything.
 */
#include "waybills/quickfillpane/QuickFillTextBox.h"

#include "core/Prompter.h"
#include "waybills/quickfill/QuickFillParser.h"

#include <QMimeData>

bool QuickFillTextBox::acceptsLength(const QString& text) {
    if (text.size() <= QuickFillParser::MaxTextLength)
        return true;
    Prompter::current().warn(QuickFillParser::tooLongText(text.size()), QStringLiteral("警告"));
    return false;
}

void QuickFillTextBox::insertFromMimeData(const QMimeData* source) {
    // A source without text is passed to the base class unchecked.
    if (source && source->hasText() && !acceptsLength(source->text()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}
