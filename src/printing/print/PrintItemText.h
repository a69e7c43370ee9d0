#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The text "|name@value|name@value" in which a caller hands its own print
// variables to the print entry. A value may well hold "|" or "@" (an
// address, a mail address), so both are written with a backslash in front,
// and a backslash itself is doubled; a text written by hand without them
// reads as it always did.
class PrintItemText {
public:
    using Item = std::pair<QString, QString>;

    static QString escaped(const QString& text);
    // "|name@value|..." with names and values escaped.
    static QString join(const QList<Item>& items);
    // The entries between the bars, as written (still escaped); a leading
    // bar is dropped and a blank text has none.
    static QStringList entries(const QString& text);
    // The name before the first "@" of an entry that is not escaped, and
    // the value after it, both unescaped. An entry without "@" is a name
    // with an empty value.
    static Item nameValue(const QString& entry);
};
