/*
 * Formats a date-time through a template-style format string and parses display text back into a
 * date-time. The formatter scans the format from left to right. At each position it takes a quoted
 * literal, an am/pm marker, or a run of one letter, and appends the matching field. Its only state
 * is `afterHour`, which turns the next 'm' run into minutes. Month names, weekday names and the
 * "ampm" text come from the Chinese locale. Parsing tries a fixed list of Qt formats in order.
 */
#include "printing/render/DisplayDateTime.h"

#include <QLocale>
#include <QStringList>

namespace {

QString pad(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QChar('0'));
}

// `c` must already be lower case, since each character is lowered before comparing; "YYyy" from 0
// with 'y' counts 4.
int countRun(const QString& f, int i, QChar c) {
    int n = 0;
    while (i + n < f.size() && f.at(i + n).toLower() == c)
        ++n;
    return n;
}

} // namespace

QString FormatDisplayDateTime(const QDateTime& value, const QString& format) {
    QString f = format;
    // An empty format or "c" uses the default; a value at exactly midnight prints only the date.
    if (f.trimmed().isEmpty() ||
        f.trimmed().compare(QLatin1String("c"), Qt::CaseInsensitive) == 0) {
        f = value.time() == QTime(0, 0) ? QStringLiteral("yyyy-mm-dd")
                                        : QStringLiteral("yyyy-mm-dd hh:nn:ss");
    }
    const QDate date = value.date();
    const QTime time = value.time();
    const QLocale zh(QLocale::Chinese, QLocale::China);
    QString out;
    bool afterHour = false;
    int i = 0;
    while (i < f.size()) {
        const QChar ch = f.at(i);
        const QChar lc = ch.toLower();
        // Copies up to the matching quote of the same kind; an unclosed quote copies the rest of
        // the format, so "'at' hh" gives "at 08".
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const int end = f.indexOf(ch, i + 1);
            out += f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        // Checked before run counting, so the 'm' inside these markers is never read as a month.
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? zh.amText() : zh.pmText();
            i += 4;
            continue;
        }
        // The whole run is consumed at the end of the loop, except for the hour, minute and second
        // branches, which take at most two letters.
        const int n = countRun(f, i, lc);
        if (lc == QLatin1Char('y')) {
            // Two or fewer letters give the year modulo 100 ("yy" of 2024 is "24"); three or more
            // give four digits.
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
        } else if (lc == QLatin1Char('m') && !afterHour) {
            if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += pad(date.month(), 2);
            else if (n == 3)
                out += zh.monthName(date.month(), QLocale::ShortFormat);
            else
                out += zh.monthName(date.month(), QLocale::LongFormat);
        } else if (lc == QLatin1Char('d')) {
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += pad(date.day(), 2);
            else if (n == 3)
                out += zh.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += zh.dayName(date.dayOfWeek(), QLocale::LongFormat);
        } else if (lc == QLatin1Char('h')) {
            // Only two letters are consumed, so with hour 8 "hhh" writes "08" and then "8".
            out += n == 1 ? QString::number(time.hour()) : pad(time.hour(), 2);
            afterHour = true;
            i += std::min(n, 2);
            continue;
        } else if (lc == QLatin1Char('n') || (lc == QLatin1Char('m') && afterHour)) {
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            afterHour = false;
            i += std::min(n, 2);
            continue;
        } else if (lc == QLatin1Char('s')) {
            out += n == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            i += std::min(n, 2);
            continue;
        } else if (lc == QLatin1Char('z')) {
            // One or two 'z' give the milliseconds unpadded, three or more pad them to three
            // digits.
            out += n >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
        } else {
            out += ch;
            i += 1;
            continue;
        }
        i += n;
    }
    return out;
}

std::optional<QDateTime> ParseDisplayDateTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The first format that parses wins, so the order matters.
    static const QStringList formats = {QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"),
                                        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                        QStringLiteral("yyyy-MM-dd HH:mm"),
                                        QStringLiteral("yyyy-M-d H:m:s"),
                                        QStringLiteral("yyyy-M-d H:m"),
                                        QStringLiteral("yyyy/M/d H:m:s"),
                                        QStringLiteral("yyyy/M/d H:m"),
                                        QStringLiteral("yyyy-MM-dd"),
                                        QStringLiteral("yyyy-M-d"),
                                        QStringLiteral("yyyy/M/d"),
                                        QStringLiteral("yyyy.M.d")};
    for (const QString& fmt : formats) {
        const QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid())
            return dt;
        // Date-only formats get a second try as a plain date, returned at midnight.
        if (!fmt.contains(QLatin1Char('H'))) {
            const QDate d = QDate::fromString(t, fmt);
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
        }
    }
    // Text matching none of the formats gives no value.
    return std::nullopt;
}
