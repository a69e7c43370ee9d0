/*
 * Tells from an Excel number format code whether a number is a date, a time, both or a plain
 * number, turns serials into Qt date and time values, and renders plain numbers as the format's
 * text. cell() sends date and time kinds to value() and custom number codes to numberText().
 * numberText picks the section, parseSection splits it into tokens, and render rounds a 15-digit
 * Decimal and fills the integer, fraction and exponent placeholders.
 */
#include "exchange/readers/ExcelNumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// One piece of a format section: a digit placeholder (0 # ?), the decimal
// point, the exponent mark, or text shown as it stands.
struct Token {
    enum Type { Digit, Point, Exponent, Text } type;
    QChar ch;     // the placeholder, or the exponent's sign ('+' or '-')
    QString text; // Text only
};

struct Section {
    QList<Token> tokens;
    bool grouping = false; // a comma between integer placeholders
    int scale = 0;         // commas after the last integer placeholder: thousands
    int percent = 0;
    bool general = false; // General, text (@) or a fraction: the plain digits
};

// The sections of a code (positive;negative;zero;text), split outside
// quotes, escapes and brackets.
QStringList sectionsOf(const QString& code) {
    // An empty code still gives one section. Quotes and the character after \, _ or * stay in the
    // text, so a quoted or escaped ';' does not split.
    QStringList sections{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (!quoted && ch == u';') {
            sections << QString();
            continue;
        }
        sections.last() += ch;
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && (ch == u'\\' || ch == u'_' || ch == u'*') && i + 1 < code.size())
            sections.last() += code.at(++i);
    }
    return sections;
}

void addText(Section& s, const QString& text) {
    if (!s.tokens.isEmpty() && s.tokens.last().type == Token::Text)
        s.tokens.last().text += text;
    else
        s.tokens.append({Token::Text, QChar(), text});
}

// A comma right after the integer placeholders scales; between them it groups.
void addComma(Section& s, const QString& code, qsizetype at) {
    // Example: in "#,##0" the comma is followed by '#', so it groups; in "0,," both commas follow
    // the last placeholder, giving scale 2, which divides by 1,000,000. A comma after the point or
    // before any digit stays literal.
    const bool inInteger = std::none_of(s.tokens.begin(), s.tokens.end(), [](const Token& t) {
        return t.type != Token::Digit && t.type != Token::Text;
    });
    const bool afterDigit = !s.tokens.isEmpty() && s.tokens.last().type == Token::Digit;
    const QChar next = at + 1 < code.size() ? code.at(at + 1) : QChar();
    if (inInteger && afterDigit && (next == u'0' || next == u'#' || next == u'?'))
        s.grouping = true;
    else if (inInteger && (afterDigit || s.scale > 0))
        ++s.scale;
    else
        addText(s, QStringLiteral(","));
}

Section parseSection(const QString& code) {
    Section s;
    // General, @ or / anywhere, even inside quotes, prints General text, so fractions are not
    // rendered.
    if (code.contains(QLatin1String("general"), Qt::CaseInsensitive) || code.contains(u'@') ||
        code.contains(u'/'))
        s.general = true;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (ch == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            addText(s, code.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? code.size() : end;
        } else if (ch == u'\\' && i + 1 < code.size()) {
            addText(s, code.at(++i));
        } else if (ch == u'_' && i + 1 < code.size()) {
            ++i;
            addText(s, QStringLiteral(" ")); // room for the character named
        } else if (ch == u'*' && i + 1 < code.size()) {
            ++i; // a fill to the column's width: nothing in a cell's text
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            i = end < 0 ? code.size() : end; // colour, locale or condition
        } else if (ch == u'0' || ch == u'#' || ch == u'?') {
            s.tokens.append({Token::Digit, ch, {}});
        } else if (ch == u'.') {
            s.tokens.append({Token::Point, ch, {}});
        } else if (ch == u',') {
            addComma(s, code, i);
        } else if ((ch == u'E' || ch == u'e') && i + 1 < code.size() &&
                   (code.at(i + 1) == u'+' || code.at(i + 1) == u'-')) {
            s.tokens.append({Token::Exponent, code.at(++i), {}});
        } else {
            if (ch == u'%')
                ++s.percent;
            addText(s, ch);
        }
    }
    return s;
}

// A positive number as decimal digits: value = 0.digits * 10^point.
struct Decimal {
    QString digits;
    int point = 0;

    // Excel keeps 15 significant digits.
    static Decimal of(double value) {
        // Fourteen digits after the point give 15 significant digits. Example: 1234.5 prints as
        // 1.23450000000000e+03, giving digits 12345 and point 4 after the trim. Zero ends with no
        // digits and point 0.
        char buf[64];
        const auto r =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        const QString text = QString::fromLatin1(buf, int(r.ptr - buf));
        const qsizetype e = text.indexOf(u'e');
        Decimal d;
        d.digits = text.left(e).remove(u'.');
        d.point = text.mid(e + 1).toInt() + 1;
        d.trim();
        return d;
    }
    void trim() {
        while (digits.endsWith(u'0'))
            digits.chop(1);
        if (digits.isEmpty())
            point = 0;
    }
    // Rounds half away from zero to `decimals` places after the point.
    void round(int decimals) {
        // Examples: 12345 with point 4 to 0 places keeps 4 digits and rounds up to 1235. 9996 with
        // point 1 to 2 places carries through each 9 to digits 1 with point 2, that is 10.00. 6
        // with point 0 to 0 places becomes 1 with point 1. A negative keep means the value is
        // below half the last place, so it becomes zero.
        const int keep = point + decimals;
        if (keep >= digits.size())
            return;
        if (keep < 0) {
            digits.clear();
            point = 0;
            return;
        }
        const bool up = digits.at(keep) >= u'5';
        digits.truncate(keep);
        for (int i = keep - 1; up && i >= 0; --i) {
            if (digits[i] != u'9') {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
            digits[i] = u'0';
            if (i == 0) {
                digits.prepend(u'1');
                ++point;
            }
        }
        if (up && keep == 0) {
            digits = QStringLiteral("1");
            ++point;
        }
        trim();
    }
    // Zero-pads when the digits end before the point, so digits 12 with point 4 give 1200.
    QString integerDigits() const {
        return point <= 0 ? QString() : digits.left(point).leftJustified(point, u'0');
    }
    // A negative point becomes leading zeros, so 0.05 (digits 5, point -1) gives 05 for two
    // places.
    QString fractionDigits(int count) const {
        QString f = point < 0 ? QString(-point, u'0') + digits : digits.mid(point);
        return f.leftJustified(count, u'0', true);
    }
};

int countDigits(const QList<Token>& tokens, qsizetype from, qsizetype to) {
    int n = 0;
    for (qsizetype i = from; i < to; ++i)
        n += tokens[i].type == Token::Digit;
    return n;
}

// The integer placeholders tokens[0, end) filled with `digits` from the
// right; digits left over go in front of the first placeholder.
QString integerPart(const Section& s, qsizetype end, const QString& digits) {
    // Digits left over when the placeholders run out all go at the leftmost one. Example: "#,##0"
    // with 1234567 fills 7, 6, 5, 4 and then puts 3, 2, 1 in front, with a comma before every
    // third digit shown: 1,234,567.
    qsizetype first = -1;
    for (qsizetype i = 0; i < end && first < 0; ++i)
        if (s.tokens[i].type == Token::Digit)
            first = i;
    QString out;
    qsizetype left = digits.size();
    int shown = 0;
    const auto put = [&](QChar digit) {
        if (s.grouping && shown > 0 && shown % 3 == 0)
            out.prepend(u',');
        out.prepend(digit);
        ++shown;
    };
    const auto placeholder = [&](QChar p) {
        if (left > 0)
            put(digits.at(--left));
        else if (p == u'0')
            put(u'0');
        else if (p == u'?')
            out.prepend(u' ');
    };
    for (qsizetype i = end - 1; i >= 0; --i) {
        const Token& t = s.tokens[i];
        if (t.type == Token::Text) {
            out.prepend(t.text);
            continue;
        }
        placeholder(t.ch);
        if (i == first)
            while (left > 0)
                put(digits.at(--left));
    }
    if (first < 0) // ".00": the whole part still shows
        out += digits;
    return out;
}

// The fraction placeholders tokens[from, to) with `digits`; trailing zeros
// under # are dropped, under ? they become spaces.
QString fractionPart(const Section& s, qsizetype from, qsizetype to, QString digits) {
    // digits arrives padded to the placeholder count. From the right, zeros under # become a null
    // character that the output loop skips, and zeros under ? become spaces, stopping at a 0
    // placeholder or a non-zero digit. Example: "0.0#" with 1.5 has 50 and shows 1.5.
    QList<QChar> places;
    for (qsizetype i = from; i < to; ++i)
        if (s.tokens[i].type == Token::Digit)
            places << s.tokens[i].ch;
    for (qsizetype i = places.size() - 1; i >= 0 && digits.at(i) == u'0'; --i) {
        if (places[i] == u'0')
            break;
        digits[i] = places[i] == u'?' ? u' ' : QChar();
    }
    QString out;
    int next = 0;
    for (qsizetype i = from; i < to; ++i) {
        const Token& t = s.tokens[i];
        if (t.type == Token::Text)
            out += t.text;
        else if (t.type == Token::Digit && !digits.at(next++).isNull())
            out += digits.at(next - 1);
    }
    return out;
}

QString render(const Section& s, double value) {
    qsizetype point = s.tokens.size(), exponent = s.tokens.size();
    for (qsizetype i = 0; i < s.tokens.size(); ++i) {
        if (s.tokens[i].type == Token::Point && point == s.tokens.size())
            point = i;
        if (s.tokens[i].type == Token::Exponent && exponent == s.tokens.size())
            exponent = i;
    }
    point = qMin(point, exponent);
    const int integers = countDigits(s.tokens, 0, point);
    const int decimals = countDigits(s.tokens, point, exponent);
    if (integers + decimals == 0) { // only text: the number is not shown
        QString text;
        for (const Token& t : s.tokens)
            if (t.type == Token::Text)
                text += t.text;
        return text;
    }
    Decimal d = Decimal::of(value);
    // Each % moves the point two places right and each scaling comma three places left. Example:
    // 0.125 with "0.0%" goes from point 0 to point 2 and shows 12.5%.
    d.point += 2 * s.percent - 3 * s.scale;
    int power = 0;
    // The point is moved to leave max(integers, 1) integer digits, and the rest becomes the power.
    // Example: 12345 with "0.00E+00" gets power 4 and rounds 1.2345 to 1.23E+04. 9.999 rounds to
    // 10.0, so the power grows by one: 1.00E+01.
    if (exponent < s.tokens.size() && !d.digits.isEmpty()) {
        power = d.point - qMax(integers, 1);
        d.point -= power;
        d.round(decimals);
        if (d.point > qMax(integers, 1)) { // 9.99 became 10.0
            ++power;
            --d.point;
        }
    } else {
        d.round(decimals);
    }
    QString out = integerPart(s, point, d.integerDigits());
    if (point < exponent)
        out += u'.' + fractionPart(s, point + 1, exponent, d.fractionDigits(decimals));
    if (exponent < s.tokens.size()) {
        // The exponent is zero-padded to the placeholder count after the E; '+' shows only for E+,
        // and a negative power shows '-'.
        const int width = countDigits(s.tokens, exponent, s.tokens.size());
        out += QStringLiteral("E") +
               (power < 0 ? QStringLiteral("-")
                          : (s.tokens[exponent].ch == u'+' ? QStringLiteral("+") : QString())) +
               QString::number(std::abs(power)).rightJustified(width, u'0');
        for (qsizetype i = exponent + 1; i < s.tokens.size(); ++i)
            if (s.tokens[i].type == Token::Text)
                out += s.tokens[i].text;
    }
    return out;
}

} // namespace

// The ids with a date or time kind are listed here; every other id, listed or not, is Number.
ExcelNumberFormat::Kind ExcelNumberFormat::builtIn(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) ||
        id == 57 || id == 58)
        return Kind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 ||
        id == 56)
        return Kind::Time;
    if (id == 22)
        return Kind::DateTime;
    return Kind::Number;
}

// Quoted text and the character after \, _ or * are passed over. A bracket holding one of h, m or
// s repeated, such as [h] or [mm], is elapsed time, and other brackets are ignored. Example:
// "mm:ss" is a time, while "yyyy-mm" and "mm" alone are dates.
ExcelNumberFormat::Kind ExcelNumberFormat::classify(const QString& code) {
    // Only the first section decides; the others are for negatives and text.
    bool date = false, time = false, month = false;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (quoted) {
            quoted = ch != u'"';
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u';') {
            break;
        } else if (ch == u'[') {
            const int end = int(code.indexOf(u']', i));
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner.at(0)) == inner.size() &&
                QStringLiteral("hms").contains(inner.at(0)))
                time = true;
            if (end < 0)
                break;
            i = end;
        } else {
            switch (ch.toLower().unicode()) {
            case u'y':
            case u'd':
            case u'年':
            case u'月':
            case u'日':
                date = true;
                break;
            case u'm':
                month = true;
                break;
            case u'h':
            case u's':
            case u'时':
            case u'分':
            case u'秒':
                time = true;
                break;
            // Only the whole AM/PM, A/P or 上午/下午 marks a time; a lone 'a' does not.
            case u'a':
                time = time ||
                       code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ||
                       code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0;
                break;
            case u'上':
                time = time || code.mid(i, 5) == QStringLiteral("上午/下午");
                break;
            default:
                break;
            }
        }
    }
    // "m" is minutes next to hours or seconds and the month otherwise.
    date = date || (month && !time);
    if (date && time)
        return Kind::DateTime;
    if (date)
        return Kind::Date;
    return time ? Kind::Time : Kind::Number;
}

QVariant ExcelNumberFormat::value(double serial, Kind kind, bool date1904) {
    // Any other kind, and any serial outside 0 to 2958466, comes back as the double unchanged.
    if (kind == Kind::Number || !std::isfinite(serial) || serial < 0 || serial > 2958466)
        return serial;
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Rounded to the second, as Excel shows it: 0.99999999 of a day is the next day.
    const qint64 seconds = std::llround(serial * 86400.0);
    const QDate day = base.addDays(seconds / 86400);
    const QTime clock = QTime(0, 0).addSecs(int(seconds % 86400));
    switch (kind) {
    case Kind::Date:
        return day;
    case Kind::Time:
        return clock;
    default:
        return QDateTime(day, clock);
    }
}

// Codes not listed here come back empty, which cell() returns as the plain double, while the kind
// still comes from builtIn.
ExcelNumberFormat::Format ExcelNumberFormat::builtInFormat(int id) {
    static const QHash<int, QString> codes{
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;(#,##0)")},
        {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;(#,##0.00)")},
        {48, QStringLiteral("##0.0E+0")},
    };
    return {builtIn(id), codes.value(id)};
}

// Date and time kinds and General keep no code, so cell() converts them through value() or returns
// the double.
ExcelNumberFormat::Format ExcelNumberFormat::format(const QString& code) {
    const Kind kind = classify(code);
    const bool general = code.trimmed().compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
    return {kind, kind == Kind::Number && !general ? code : QString()};
}

QString ExcelNumberFormat::generalText(double value) {
    // Below 2^53 a whole double is exact, so it prints as the integer typed.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// A negative value with a second section uses that section without a minus, because it shows its
// own sign; zero with a third section uses the third. Example: -5 with "#,##0 ;(#,##0)" gives (5).
// A single empty section prints as General.
QString ExcelNumberFormat::numberText(double value, const QString& code) {
    if (!std::isfinite(value))
        return generalText(value);
    const QStringList sections = sectionsOf(code);
    QString chosen = sections.first();
    bool minus = value < 0;
    if (value < 0 && sections.size() >= 2) {
        chosen = sections.at(1);
        minus = false;
    } else if (value == 0 && sections.size() >= 3) {
        chosen = sections.at(2);
    }
    const Section s = parseSection(chosen);
    if (s.general || (chosen.trimmed().isEmpty() && sections.size() == 1))
        return generalText(value);
    const QString text = render(s, std::fabs(value));
    return minus ? u'-' + text : text;
}

// Returns a QDate, QTime or QDateTime for an in-range date or time serial, a double when there is
// no code or the number is not finite, and otherwise the text the format shows.
QVariant ExcelNumberFormat::cell(double number, const Format& format, bool date1904) {
    if (format.kind != Kind::Number)
        return value(number, format.kind, date1904);
    if (format.code.isEmpty() || !std::isfinite(number))
        return number;
    return numberText(number, format.code);
}
