// Number pictures in the manner of business report tools: '0' and '#'
// digits, '.', ',' grouping, exponents, quoted text and up to three
// sections for positive, negative and zero values.
#include "printing/formula/DecimalNumber.h"
#include "printing/formula/Formula.h"

#include <QStringList>

namespace {

// A picture longer than this is ignored by ApplyDisplayFormat, which then leaves the text as it
// is.
constexpr int kMaxFormatLength = 223;
// Caps the number of zeros the exponent is padded to, whatever the picture holds.
constexpr int kMaxExponentDigits = 4;

bool isQuote(QChar c) {
    return c == u'\'' || c == u'"';
}

// A ';' inside quotes does not split, and an unclosed quote runs to the end. The last piece is
// always added, so there is at least one section and a trailing ';' yields an empty one; sections
// past the third are dropped.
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
    if (start <= fmt.size())
        sections.append(fmt.mid(start));
    while (sections.size() > 3)
        sections.removeLast();
    return sections;
}

// An E is an exponent only when a sign follows it; a bare E is literal text.
bool isExponentAt(QStringView s, qsizetype i) {
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() &&
           (s[i + 1] == u'+' || s[i + 1] == u'-');
}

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

// After an exponent the rest of the section adds no placeholders. Example "#,##0.00#": four
// integer places with the first 0 at the fourth, so minimumInteger is 1; three decimal places with
// minimumDecimals 2; grouping on.
Picture scan(QStringView s) {
    Picture p;
    bool point = false;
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
            if (!point)
                p.grouping = true;
        } else if (isExponentAt(s, i)) {
            p.scientific = true;
            p.exponentPlus = s[i + 1] == u'+';
            i += 2;
            while (i < s.size() && s[i] == u'0') {
                ++p.exponentDigits;
                ++i;
            }
            // Steps back one so that the loop's increment lands on the first character after the
            // exponent zeros.
            --i;
        }
    }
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

Digits layout(const DecimalNumber& value, const Picture& p) {
    Digits d;
    // The value is rounded to as many significant digits as the picture has placeholders, at least
    // one. Its digits are padded with zeros and split at the integer places, and the exponent is
    // shifted by those places.
    if (p.scientific) {
        const int significant = std::max(1, p.integerPlaces + p.decimalPlaces);
        const DecimalNumber r = value.roundedToSignificant(significant);
        const int wholePlaces = p.integerPlaces;
        std::string all = r.digits();
        all.resize(std::size_t(wholePlaces + p.decimalPlaces), '0');
        d.whole = all.substr(0, std::size_t(wholePlaces));
        d.fraction = all.substr(std::size_t(wholePlaces));
        d.exponent = r.isZero() ? 0 : r.exponent() - wholePlaces;
    } else {
        const DecimalNumber r = value.roundedToPlaces(p.decimalPlaces);
        d.whole = r.integerDigits();
        d.fraction = r.fractionDigits(p.decimalPlaces);
    }
    // Leading zeros come from the picture's '0' placeholders, and trailing fraction zeros are
    // dropped down to the last '0' after the point: "0.0#" shows 2.50 as "2.5".
    if (int(d.whole.size()) < p.minimumInteger)
        d.whole.insert(0, std::size_t(p.minimumInteger) - d.whole.size(), '0');
    while (int(d.fraction.size()) > p.minimumDecimals && d.fraction.back() == '0')
        d.fraction.pop_back();
    return d;
}

bool roundsToZero(const DecimalNumber& value, const Picture& p) {
    // A scientific picture never rounds a nonzero value away.
    if (p.scientific)
        return value.isZero();
    return value.roundedToPlaces(p.decimalPlaces).isZero();
}

QString render(QStringView s, const Picture& p, const Digits& d, bool minus) {
    QString out;
    if (minus)
        out += u'-';
    const int length = int(d.whole.size());
    // Commas follow the digits at positions 4, 7, 10 and so on from the point, so 1234567 prints
    // as 1,234,567; scientific pictures never group.
    auto putWholeDigit = [&](int position) { // position counted from the point, from 1
        out += QChar(d.whole[std::size_t(length - position)]);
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
                // The first placeholder prints every whole digit down to its own position, so a
                // number wider than the picture still appears in full; each later placeholder
                // prints only a digit the number has. With "#,##0" and 12, the first two
                // placeholders print nothing and the last two print 1 and 2.
                if (wholeSeen == 0)
                    putAllWhole(position);
                else if (position <= length)
                    putWholeDigit(position);
                ++wholeSeen;
            } else {
                if (fractionSeen < int(d.fraction.size()))
                    out += QChar(d.fraction[std::size_t(fractionSeen)]);
                ++fractionSeen;
            }
        } else if (c == u'.' && !point && !exponentDone) {
            point = true;
            // A picture with no placeholders before the point prints the whole digits here.
            if (p.integerPlaces == 0)
                putAllWhole(1);
            // The point appears only when fraction digits remain after trimming: "0.##" shows 3 as
            // "3".
            if (!d.fraction.empty())
                out += u'.';
        } else if (c == u',' && !exponentDone) {
            // Picture commas print nothing, because putWholeDigit does the grouping.
            continue;
        } else if (p.scientific && !exponentDone && isExponentAt(s, i)) {
            exponentDone = true;
            out += c;
            // A negative exponent always shows '-'; a positive one shows '+' only when the picture
            // wrote E+.
            if (d.exponent < 0)
                out += u'-';
            else if (p.exponentPlus)
                out += u'+';
            QString digits = QString::number(std::abs(d.exponent));
            if (digits.size() < p.exponentDigits)
                digits.prepend(QString(p.exponentDigits - digits.size(), u'0'));
            out += digits;
            // Skips the picture's sign and its exponent zeros, which the padded digits replace.
            i += 1;
            while (i + 1 < s.size() && s[i + 1] == u'0')
                ++i;
        } else if (c == u'0' || c == u'#') {
            // Placeholders after the exponent print nothing.
            continue;
        } else {
            // Any other character, including '.' and ',' after the exponent, is copied as text.
            out += c;
        }
    }
    return out;
}

QString formatPicture(const DecimalNumber& number, QStringView fmt) {
    const QList<QStringView> sections = splitSections(fmt);
    auto has = [&](int i) { return i < sections.size() && !sections[i].isEmpty(); };
    // Extended precision carries 18 significant digits; pictures round from there.
    const DecimalNumber value = number.roundedToSignificant(18);
    // Zero uses the third section and a negative value the second, each only when that section
    // exists and is not empty; otherwise the first section is used.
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
        // A value that rounds to zero prints as zero with no sign, through the zero section when
        // there is one.
        return render(sections[index], p, layout(DecimalNumber(), p), false);
    }
    const Digits d = layout(value.abs(), p);
    // Only the first section adds a minus. A negative section prints the magnitude with its own
    // text, so "0.00;(0.00)" shows -5 as "(5.00)".
    return render(sections[index], p, d, index == 0 && value.isNegative());
}

} // namespace

void ApplyDisplayFormat(QString& text, const QString& displayFormat) {
    QString fmt = displayFormat.trimmed();
    // An empty or overlong picture, empty text, or text that is not a number leaves the text
    // unchanged.
    if (fmt.isEmpty() || fmt.size() > kMaxFormatLength || text.isEmpty())
        return;
    std::optional<DecimalNumber> number = DecimalNumber::parse(text);
    if (!number)
        return;
    // A trailing % multiplies the value by 100 and is taken off the picture: "0.0%" shows 0.125 as
    // "12.5%".
    const bool percent = fmt.endsWith(u'%');
    if (percent) {
        number = number->scaledByPow10(2);
        fmt.chop(1);
    }
    QString out = formatPicture(*number, fmt);
    if (percent && !out.isEmpty()) {
        // A percentage that reads back as zero is cleared entirely; output that does not parse,
        // such as text with literals, keeps its %.
        const std::optional<DecimalNumber> shown = DecimalNumber::parse(out);
        if (shown && shown->isZero())
            out.clear();
        else
            out += u'%';
    }
    text = out;
}
