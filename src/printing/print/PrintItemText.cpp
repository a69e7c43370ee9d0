/*
 * Writes and reads the "|name@value" text. escaped and join write it, putting a backslash before
 * each backslash, bar and at sign; entries splits the text at bars that no backslash escapes, and
 * nameValue splits an entry at its first unescaped '@' and removes the escapes.
 */
#include "printing/print/PrintItemText.h"

namespace {

bool isEscapable(QChar c) {
    return c == u'\\' || c == u'|' || c == u'@';
}

// Index of the first `mark` at or after `from` that no backslash escapes,
// -1 when there is none.
qsizetype findUnescaped(const QString& text, QChar mark, qsizetype from = 0) {
    for (qsizetype i = from; i < text.size(); ++i) {
        // A backslash before an escapable character skips both, so "\|" is no bar; a backslash
        // before anything else stays literal.
        if (text[i] == u'\\' && i + 1 < text.size() && isEscapable(text[i + 1]))
            ++i;
        else if (text[i] == mark)
            return i;
    }
    return -1;
}

QString unescaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Drops only the backslash of a pair; e.g. "a\@b" gives "a@b" and "a\b" stays as it is.
        if (text[i] == u'\\' && i + 1 < text.size() && isEscapable(text[i + 1]))
            ++i;
        out += text[i];
    }
    return out;
}

} // namespace

QString PrintItemText::escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isEscapable(c))
            out += u'\\';
        out += c;
    }
    return out;
}

QString PrintItemText::join(const QList<Item>& items) {
    QString text;
    for (const Item& item : items)
        text += u'|' + escaped(item.first) + u'@' + escaped(item.second);
    return text;
}

QStringList PrintItemText::entries(const QString& text) {
    QStringList pieces;
    if (text.trimmed().isEmpty())
        return pieces;
    // e.g. "|a@1|b\|c@2" gives "a@1" and "b\|c@2".
    const QString rest = text.startsWith(u'|') ? text.mid(1) : text;
    qsizetype start = 0;
    for (qsizetype bar = findUnescaped(rest, u'|'); bar >= 0;
         bar = findUnescaped(rest, u'|', start)) {
        pieces << rest.mid(start, bar - start);
        start = bar + 1;
    }
    // The text after the last bar is always a piece, so "a@1|" ends with an empty entry.
    pieces << rest.mid(start);
    return pieces;
}

PrintItemText::Item PrintItemText::nameValue(const QString& entry) {
    const qsizetype at = findUnescaped(entry, u'@');
    if (at < 0)
        return {unescaped(entry), QString()};
    return {unescaped(entry.left(at)), unescaped(entry.mid(at + 1))};
}
