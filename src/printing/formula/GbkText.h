#pragma once

#include <QString>
#include <QStringView>

// The printed forms count text in GBK bytes, as the Windows code page of
// the users does: a Chinese character is two bytes, ASCII one.
namespace GbkText {

// Length in UTF-16 units of the character starting at `i` (2 for a
// surrogate pair, else 1).
inline qsizetype charLength(QStringView text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// GBK bytes of one code point (a character GBK cannot write counts as one,
// the substitution byte).
int byteWidth(char32_t codePoint);

// The characters of `text` that lie wholly within `length` bytes starting
// at byte `start` (counted from 1). A double-byte character cut by either
// end is left out rather than split into an invalid byte.
QString substring(QStringView text, long long start, long long length);

// Byte-wise comparison of the GBK forms: <0, 0, >0.
int compare(QStringView a, QStringView b);

} // namespace GbkText
