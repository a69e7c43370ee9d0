/*
 * Measures and cuts text by its width in GBK bytes. A per-thread GBK encoder gives each code
 * point's byte count, substring keeps the characters lying wholly inside a 1-based byte range, and
 * compare orders texts by their GBK bytes.
 */
#include "printing/formula/GbkText.h"

#include <QStringEncoder>
#include <cstring>

namespace {

QStringEncoder& encoder() {
    thread_local QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    return enc;
}

QByteArray toGbk(QStringView text) {
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    // ASCII encodes to the same single bytes in GBK, so the encoder is skipped.
    if (ascii)
        return text.toLatin1();
    QByteArray bytes = encoder().encode(text);
    encoder().resetState();
    return bytes;
}

} // namespace

int GbkText::byteWidth(char32_t codePoint) {
    if (codePoint < 0x80)
        return 1;
    const QString one = QString::fromUcs4(&codePoint, 1);
    const QByteArray bytes = encoder().encode(one);
    encoder().resetState();
    // A code point the encoder yields nothing for counts as one byte.
    return bytes.isEmpty() ? 1 : int(bytes.size());
}

QString GbkText::substring(QStringView text, long long start, long long length) {
    if (start < 1)
        start = 1;
    if (length <= 0)
        return {};
    const long long first = start, last = start + length - 1; // inclusive byte range
    QString out;
    long long byte = 1;
    for (qsizetype i = 0; i < text.size() && byte <= last;) {
        const qsizetype len = charLength(text, i);
        const char32_t cp =
            len == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const int width = byteWidth(cp);
        // A character straddling a range end is dropped: in "a中b" (widths 1, 2, 1), start 2 with
        // length 1 gives "", and start 2 with length 2 gives "中".
        if (byte >= first && byte + width - 1 <= last)
            out += text.mid(i, len);
        byte += width;
        i += len;
    }
    return out;
}

int GbkText::compare(QStringView a, QStringView b) {
    const QByteArray x = toGbk(a), y = toGbk(b);
    const int c =
        std::memcmp(x.constData(), y.constData(), std::size_t(std::min(x.size(), y.size())));
    if (c != 0)
        return c;
    // A shorter text that is a prefix of the other sorts first.
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}
