/*
 * Turns stored values into the text users read and the text formulas receive. A number picture is
 * applied in four steps: formatPicture picks a ';' section by sign and zero, scan reduces that
 * section to a Picture of place counts, layout rounds the value into padded and trimmed Digits,
 * and render walks the same section again to place those digits and copy literal text.
 * FormatDisplayDateTime handles date patterns token by token, and ParseDisplayDateTime reads dates
 * back. formulaValue marks string values with a leading apostrophe; shown either strips that
 * marker or applies the number picture, so display is shown applied to formulaValue.
 */
#include "core/ValueText.h"

#include "core/DecimalNumber.h"
#include "core/SqlDialect.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

// Number pictures in the manner of business report tools: '0' and '#'
// digits, '.', ',' grouping, exponents, quoted text and up to three
// sections for positive, negative and zero values.
namespace {

// ApplyDisplayFormat leaves the text as it is when the trimmed picture is longer than this.
constexpr int kMaxFormatLength = 223;
// Exponent padding never asks for more digits than this, however many '0's follow the sign.
constexpr int kMaxExponentDigits = 4;

bool isQuote(QChar c) {
    return c == u'\'' || c == u'"';
}

// Splits at each ';' outside quotes, skipping a quoted run up to its closing quote or the end.
// "0.00;(0.00);" gives three sections, the last one empty; any pieces past the third are dropped.
QList<QStringView> splitSections(QStringView fmt) {
    QList<QStringView> sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (isQuote(fmt[i])) {
            const QChar q = fmt[i];
            ++i;
            while (i < fmt.size() && fmt[i] != q)
                ++i;
        } else if (fmt[i] == u';') {
            sections.append(fmt.mid(start, i - start));
            start = i + 1;
        }
    }
    // start never passes the size, so the last piece is always added, even when it is empty, and
    // sections[0] always exists.
    if (start <= fmt.size())
        sections.append(fmt.mid(start));
    while (sections.size() > 3)
        sections.removeLast();
    return sections;
}

// An 'E' or 'e' is an exponent only when a sign follows it; "E0" alone is literal text. The caller
// must pass a valid index.
bool isExponentAt(QStringView s, qsizetype i) {
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() &&
           (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// What scan learns from one section: place counts, grouping and the shape of the exponent.
struct Picture {
    int integerPlaces = 0;  // '0' and '#' before the point
    int minimumInteger = 0; // from the first '0' before the point
    int decimalPlaces = 0;
    int minimumDecimals = 0; // up to the last '0' after the point
    bool grouping = false;
    bool scientific = false;
    bool exponentPlus = false;
    int exponentDigits = 0;
};

Picture scan(QStringView s) {
    Picture p;
    bool point = false;
    // The 1-based place of the first '0' among the integer places; 0 means there is no '0' there.
    int firstZero = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isQuote(c)) {
            ++i;
            while (i < s.size() && s[i] != c)
                ++i;
        } else if (p.scientific) {
            continue;
        } else if (c == u'0' || c == u'#') {
            if (!point) {
                ++p.integerPlaces;
                if (c == u'0' && firstZero == 0)
                    firstZero = p.integerPlaces;
            } else {
                ++p.decimalPlaces;
                if (c == u'0')
                    p.minimumDecimals = p.decimalPlaces;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            // A comma after the point does not turn grouping on.
            if (!point)
                p.grouping = true;
        } else if (isExponentAt(s, i)) {
            p.scientific = true;
            p.exponentPlus = s[i + 1] == u'+';
            i += 2;
            // Only '0's after the sign count as exponent digits, so "E+00" asks for two.
            while (i < s.size() && s[i] == u'0') {
                ++p.exponentDigits;
                ++i;
            }
            // Steps back so that the loop's increment lands on the first character after the
            // exponent.
            --i;
        }
    }
    // Every place from the first '0' on is compulsory: "#,#00" has four places with its first zero
    // at 3, so at least two digits always print.
    if (firstZero > 0)
        p.minimumInteger = p.integerPlaces - firstZero + 1;
    p.exponentDigits = std::min(p.exponentDigits, kMaxExponentDigits);
    return p;
}

// The digits a section prints: integer digits (already padded), decimal
// digits (already trimmed to what the picture shows) and the exponent.
struct Digits {
    std::string whole;
    std::string fraction;
    int exponent = 0;
};

// In scientific form the value is rounded to all shown places as significant digits, and its digit
// string, padded or cut to that length, is split at the integer places; otherwise it is rounded to
// the decimal places. Both paths then left-pad the integer part to minimumInteger and drop
// trailing fraction zeros that are not required, so 3.10 with "#.0#" keeps the fraction "1".
Digits layout(const DecimalNumber& value, const Picture& p) {
    Digits d;
    if (p.scientific) {
        // At least one significant digit, even for a picture with no placeholders.
        const int significant = std::max(1, p.integerPlaces + p.decimalPlaces);
        const DecimalNumber r = value.roundedToSignificant(significant);
        const int wholePlaces = p.integerPlaces;
        std::string all = r.digits();
        all.resize(std::size_t(wholePlaces + p.decimalPlaces), '0');
        d.whole = all.substr(0, std::size_t(wholePlaces));
        d.fraction = all.substr(std::size_t(wholePlaces));
        // Zero gets exponent 0 rather than one derived from its digits.
        d.exponent = r.isZero() ? 0 : r.exponent() - wholePlaces;
    } else {
        const DecimalNumber r = value.roundedToPlaces(p.decimalPlaces);
        d.whole = r.integerDigits();
        d.fraction = r.fractionDigits(p.decimalPlaces);
    }
    if (int(d.whole.size()) < p.minimumInteger)
        d.whole.insert(0, std::size_t(p.minimumInteger) - d.whole.size(), '0');
    while (int(d.fraction.size()) > p.minimumDecimals && d.fraction.back() == '0')
        d.fraction.pop_back();
    return d;
}

// A scientific picture shows any non-zero value as non-zero. A fixed picture asks whether rounding
// to the shown decimals leaves zero, as it does for -0.004 with "0.00".
bool roundsToZero(const DecimalNumber& value, const Picture& p) {
    if (p.scientific)
        return value.isZero();
    return value.roundedToPlaces(p.decimalPlaces).isZero();
}

// Walks the section once more, copying quoted text without its quotes and other literals as they
// stand, and putting digits at the placeholders. The first integer placeholder prints every whole
// digit down to its own position, so digits beyond the picture's places are never lost; each later
// placeholder prints only its own digit. For 12345 with "#,##0", the first '#' is position 4 and
// prints "1", then "2" followed by a comma; the rest print "3", "4" and "5", giving "12,345".
QString render(QStringView s, const Picture& p, const Digits& d, bool minus) {
    QString out;
    // The minus sign precedes any literal text, so -5 with "$0" gives "-$5".
    if (minus)
        out += u'-';
    const int length = int(d.whole.size());
    auto putWholeDigit = [&](int position) { // position counted from the point, from 1
        out += QChar(d.whole[std::size_t(length - position)]);
        // A comma follows the digit in the thousands, millions and higher such places, and never
        // appears in scientific form.
        if (p.grouping && !p.scientific && position > 1 && (position - 1) % 3 == 0)
            out += u',';
    };
    auto putAllWhole = [&](int downTo) {
        for (int pos = length; pos >= downTo; --pos)
            putWholeDigit(pos);
    };
    int wholeSeen = 0, fractionSeen = 0;
    bool point = false, exponentDone = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isQuote(c)) {
            ++i;
            while (i < s.size() && s[i] != c)
                out += s[i++];
        } else if ((c == u'0' || c == u'#') && !exponentDone) {
            if (!point) {
                const int position = p.integerPlaces - wholeSeen;
                if (wholeSeen == 0)
                    putAllWhole(position);
                else if (position <= length)
                    putWholeDigit(position);
                ++wholeSeen;
            } else {
                // Placeholders past the trimmed fraction print nothing.
                if (fractionSeen < int(d.fraction.size()))
                    out += QChar(d.fraction[std::size_t(fractionSeen)]);
                ++fractionSeen;
            }
        } else if (c == u'.' && !point && !exponentDone) {
            point = true;
            // With no integer placeholders, as in ".00", the whole digits still print before the
            // point.
            if (p.integerPlaces == 0)
                putAllWhole(1);
            // The point is printed only when some fraction digit survives trimming, so 3 with
            // "0.##" gives "3".
            if (!d.fraction.empty())
                out += u'.';
        } else if (c == u',' && !exponentDone) {
            continue;
        } else if (p.scientific && !exponentDone && isExponentAt(s, i)) {
            exponentDone = true;
            out += c;
            if (d.exponent < 0)
                out += u'-';
            else if (p.exponentPlus)
                out += u'+';
            QString digits = QString::number(std::abs(d.exponent));
            if (digits.size() < p.exponentDigits)
                digits.prepend(QString(p.exponentDigits - digits.size(), u'0'));
            out += digits;
            i += 1;
            while (i + 1 < s.size() && s[i + 1] == u'0')
                ++i;
        } else if (c == u'0' || c == u'#') {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// A zero value takes the third section when that section is non-empty, a negative value the
// second, and anything else the first; an empty section counts as absent. A value that rounds to
// zero under the chosen picture is redrawn as zero with the zero or first section and no sign, so
// -0.001 with "0.00;(0.00)" gives "0.00". Otherwise the absolute value is drawn, and a minus is
// added only in the first section: -5 with "0;(0)" gives "(5)".
QString formatPicture(const DecimalNumber& number, QStringView fmt) {
    const QList<QStringView> sections = splitSections(fmt);
    auto has = [&](int i) { return i < sections.size() && !sections[i].isEmpty(); };
    // Extended precision carries 18 significant digits; pictures round from there.
    const DecimalNumber value = number.roundedToSignificant(18);
    int index = 0;
    if (value.isZero() && has(2))
        index = 2;
    else if (value.isNegative() && has(1))
        index = 1;
    Picture p = scan(sections[index]);
    if (index != 2 && !value.isZero() && roundsToZero(value, p)) {
        // A value that rounds to nothing is zero on paper, never "-0.00".
        if (has(2)) {
            index = 2;
            p = scan(sections[2]);
        } else {
            index = 0;
            p = scan(sections[0]);
        }
        return render(sections[index], p, layout(DecimalNumber(), p), false);
    }
    const Digits d = layout(value.abs(), p);
    return render(sections[index], p, d, index == 0 && value.isNegative());
}

} // namespace

// Leaves the text unchanged when the trimmed picture is empty or too long, the text is empty, or
// the text does not parse as a number. A trailing '%' multiplies the value by 100 and is taken off
// the picture, then added back after the result; a result that reads as zero is blanked instead.
// So "0.125" with "0.0%" gives "12.5%", and "0" with "0%" gives nothing.
void ApplyDisplayFormat(QString& text, const QString& displayFormat) {
    QString fmt = displayFormat.trimmed();
    if (fmt.isEmpty() || fmt.size() > kMaxFormatLength || text.isEmpty())
        return;
    std::optional<DecimalNumber> number = DecimalNumber::parse(text);
    if (!number)
        return;
    const bool percent = fmt.endsWith(u'%');
    if (percent) {
        number = number->scaledByPow10(2);
        fmt.chop(1);
    }
    QString out = formatPicture(*number, fmt);
    if (percent && !out.isEmpty()) {
        const std::optional<DecimalNumber> shown = DecimalNumber::parse(out);
        if (shown && shown->isZero())
            out.clear();
        else
            out += u'%';
    }
    text = out;
}

namespace {

// Zero-padded decimal with at least width digits: pad(7, 2) is "07".
QString pad(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QChar('0'));
}

// Counts how many characters from i, once lowered, equal c; the caller passes c already lowered,
// so "YYyy" is a run of four.
int countRun(const QString& f, int i, QChar c) {
    int n = 0;
    while (i + n < f.size() && f.at(i + n).toLower() == c)
        ++n;
    return n;
}

} // namespace

// Walks the pattern left to right: quoted text is copied up to its closing quote or the end,
// "am/pm" and "ampm" are tried before letter runs, and any other character is copied. Year, month,
// day and millisecond tokens consume their whole run, but hour, minute and second tokens consume
// at most two letters, so "hhh" at 8 o'clock prints "08" then "8". The hour is always printed on a
// 24-hour clock, whether or not am/pm appears.
QString FormatDisplayDateTime(const QDateTime& value, const QString& format) {
    QString f = format;
    if (f.trimmed().isEmpty() ||
        f.trimmed().compare(QLatin1String("c"), Qt::CaseInsensitive) == 0) {
        // Only exact midnight, milliseconds included, drops the time from the default pattern.
        f = value.time() == QTime(0, 0) ? QStringLiteral("yyyy-mm-dd")
                                        : QStringLiteral("yyyy-mm-dd hh:nn:ss");
    }
    const QDate date = value.date();
    const QTime time = value.time();
    // Month names, weekday names and the "ampm" texts always come from the Chinese locale,
    // whatever the system's locale is.
    const QLocale zh(QLocale::Chinese, QLocale::China);
    QString out;
    // Set by an hour token and cleared only by a minute token, so the first 'm' run after an hour
    // means minutes even with other tokens in between.
    bool afterHour = false;
    int i = 0;
    while (i < f.size()) {
        const QChar ch = f.at(i);
        const QChar lc = ch.toLower();
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const int end = f.indexOf(ch, i + 1);
            out += f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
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
        const int n = countRun(f, i, lc);
        if (lc == QLatin1Char('y')) {
            // One or two 'y's give the year modulo 100, padded to two digits; more give the year
            // padded to four.
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
        } else if (lc == QLatin1Char('m') && !afterHour) {
            // One 'm' gives the month unpadded, two give it padded, three give the short name, and
            // four or more give the long name.
            if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += pad(date.month(), 2);
            else if (n == 3)
                out += zh.monthName(date.month(), QLocale::ShortFormat);
            else
                out += zh.monthName(date.month(), QLocale::LongFormat);
        } else if (lc == QLatin1Char('d')) {
            // The same counts hold for days, except that three or four give the weekday name.
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += pad(date.day(), 2);
            else if (n == 3)
                out += zh.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += zh.dayName(date.dayOfWeek(), QLocale::LongFormat);
        } else if (lc == QLatin1Char('h')) {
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
            // Three or more 'z's give the milliseconds padded to three digits; fewer give them
            // unpadded.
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

// Tries each pattern in order on the trimmed text and returns the first match. Date-only patterns
// are also tried as a plain date, which becomes midnight. Empty or unmatched text gives no value.
std::optional<QDateTime> ParseDisplayDateTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    static const QStringList formats = {QLatin1String(SqlDialect::StoredDateTimeFormat),
                                        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"),
                                        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                        QStringLiteral("yyyy-MM-dd HH:mm"),
                                        QStringLiteral("yyyy-M-d H:m:s"),
                                        QStringLiteral("yyyy-M-d H:m"),
                                        QStringLiteral("yyyy/M/d H:m:s"),
                                        QStringLiteral("yyyy/M/d H:m"),
                                        QLatin1String(SqlDialect::StoredDateFormat),
                                        QStringLiteral("yyyy-M-d"),
                                        QStringLiteral("yyyy/M/d"),
                                        QStringLiteral("yyyy.M.d")};
    for (const QString& fmt : formats) {
        const QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid())
            return dt;
        if (!fmt.contains(QLatin1Char('H'))) {
            const QDate d = QDate::fromString(t, fmt);
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
        }
    }
    return std::nullopt;
}

namespace {

// Only the integer widths and the two floating types count as numbers; bool, char and strings do
// not.
bool isNumericType(int id) {
    switch (id) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(int id) {
    return isNumericType(id) && id != QMetaType::Float && id != QMetaType::Double;
}

bool isDateType(int id) {
    return id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime;
}

// Only a QString variant of the shape yyyy-mm-dd matches, with an optional hh:mm, seconds and
// fraction after a space or 'T'. The digits are not checked as a real date, so such a text can be
// classed as a date and still fail in dateTimeOf.
bool looksLikeStoredDate(const QVariant& v) {
    static const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
    return v.typeId() == QMetaType::QString && iso.match(v.toString()).hasMatch();
}

// A QDate becomes midnight; any other type goes through its text and ParseDisplayDateTime.
std::optional<QDateTime> dateTimeOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return ParseDisplayDateTime(v.toString());
}

// Numbers reach formulas as general floating-point text; whole numbers keep
// every digit, so a long number is never cut to an exponent.
std::optional<QString> numberText(const QVariant& v) {
    // Integers go through 64-bit text, so 12345678901234567 keeps all its digits where 'g' with 15
    // digits would print an exponent.
    if (isIntegerType(v.typeId()))
        return QString::number(v.toLongLong());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Fifteen significant digits, so 0.1 + 0.2 reads as 0.3; very large or very small values still
    // use an exponent.
    return QString::number(d, 'g', 15);
}

// A leading apostrophe marks a string value; shown strips exactly this one character.
const QString kMarker = QStringLiteral("'");

} // namespace

// A numeric type, whether declared or held, wins over every date test. An invalid declared type
// counts as unknown.
ValueText::Kind ValueText::kindOf(const QVariant& value, QMetaType declared) {
    // SQLite hands a column with text affinity back as text whatever it
    // holds, so a value that arrives as a number comes from a numeric column.
    const int type = declared.isValid() ? declared.id() : QMetaType::UnknownType;
    if (isNumericType(type) || isNumericType(value.typeId()))
        return Kind::Number;
    if (isDateType(type) || isDateType(value.typeId()) || looksLikeStoredDate(value))
        return Kind::DateTime;
    return Kind::Text;
}

// A null number reads as 0 and a null date as an empty string value. A number or date that cannot
// be converted falls through to a string value of its text.
QString ValueText::formulaValue(const QVariant& value, const QString& displayFormat,
                                QMetaType declared) {
    switch (kindOf(value, declared)) {
    case Kind::Number:
        if (value.isNull())
            return QStringLiteral("0");
        if (const auto text = numberText(value))
            return *text;
        break;
    case Kind::DateTime:
        if (value.isNull())
            return kMarker;
        if (const auto dt = dateTimeOf(value))
            return kMarker + FormatDisplayDateTime(*dt, displayFormat);
        break;
    case Kind::Text:
        break;
    }
    return kMarker + value.toString();
}

// Without a handler this is the plain overload. With one, a numeric field whose handler text reads
// as a number gives that text bare, while a name shown for a numeric ID gets the marker and stays
// a string.
QString ValueText::formulaValue(const DataSet::Field& field, const QVariant& value,
                                const QString& displayFormat) {
    if (!field.onGetText)
        return formulaValue(value, displayFormat, field.type);
    // A looked-up name of a numeric key is a number only when it reads as
    // one; otherwise it stays text, so that joining it to other text works.
    const QString text = field.onGetText(value);
    if (kindOf(value, field.type) == Kind::Number && DecimalNumber::isNumber(text))
        return text;
    return kMarker + text;
}

// The number test runs first, so text that reads as a number is pictured as one even if it could
// also parse as a date.
QString ValueText::pictured(const QString& text, const QString& displayFormat) {
    if (displayFormat.trimmed().isEmpty())
        return text;
    if (DecimalNumber::isNumber(text)) {
        QString out = text;
        ApplyDisplayFormat(out, displayFormat);
        return out;
    }
    if (const auto dt = ParseDisplayDateTime(text))
        return FormatDisplayDateTime(*dt, displayFormat);
    return text;
}

// A marked string comes back without its marker and without a picture. Anything else, such as a
// number's text, goes through ApplyDisplayFormat, so "3.5" with "0.00" gives "3.50".
QString ValueText::shown(QString value, const QString& displayFormat) {
    if (value.startsWith(kMarker))
        return value.mid(1);
    ApplyDisplayFormat(value, displayFormat);
    return value;
}

// With a handler, even a null value reaches the handler; without one, the overload below shows
// null as nothing.
QString ValueText::display(const DataSet::Field& field, const QVariant& value) {
    if (field.onGetText)
        return shown(formulaValue(field, value, field.displayFormat), field.displayFormat);
    return display(value, field.displayFormat, field.type);
}

QString ValueText::display(const QVariant& value, const QString& displayFormat,
                           QMetaType declared) {
    // Null shows nothing, even for a number that formulaValue would give as 0.
    if (value.isNull())
        return {};
    return shown(formulaValue(value, displayFormat, declared), displayFormat);
}

// Dates and date-times use the default pattern, so the time is left out at midnight. Numeric types
// use numberText, and everything else uses its own text.
QString ValueText::editText(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return FormatDisplayDateTime(*dateTimeOf(value), {});
    if (const auto text = isNumericType(value.typeId()) ? numberText(value) : std::nullopt)
        return *text;
    return value.toString();
}
