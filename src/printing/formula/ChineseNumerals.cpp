/*
 * Writes numbers in Chinese capital numerals for two formula functions. smallToBig passes an
 * amount through amountOf, which keeps the digits as written. wholeText then cuts the whole part
 * into four-digit groups and has groupText write each one, with a zero flag shared across the
 * groups. fractionText writes the 角, 分 and 厘 places, and smallToBig finishes with the leading 壹拾,
 * sign and 整 rules. dateToChinese turns a fixed ten-character date into year digits and month and
 * day words, and DateFormat reads the Y, M and D codes and the text between them from the format.
 */
#include "printing/formula/ChineseNumerals.h"

#include "core/DecimalNumber.h"
#include "printing/formula/FormulaErrors.h"

#include <QRegularExpression>

namespace {

// Indexed by digit value; index 0 is the zero character that kZero and every zero-insertion rule
// use.
const QString kDigitNames = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QChar kZero = kDigitNames[0];
const QString kTwoZeros = QStringLiteral("零零");

// Expects an ASCII digit: the index is the digit's offset from '0'.
QChar digitName(QChar digit) {
    return kDigitNames[digit.unicode() - u'0'];
}

using FormulaErrors::notAnInteger;
using FormulaErrors::notANumber;

// One group of four digits (or fewer), lowest digit first in the loop.
QString groupText(QStringView group, bool dataOnly, bool& zeroFlag) {
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                    QStringLiteral("仟")};
    QString text;
    int position = 1;
    // zeroFlag says the digit just below was a zero already covered, so a run of zeros writes one
    // 零 and a zero in the units place writes none; through the reference it carries from one group
    // into the next higher one. Tracing "1005": 伍, then 零 at the tens, nothing at the hundreds,
    // then 壹仟, giving 壹仟零伍.
    for (qsizetype i = group.size() - 1; i >= 0; --i, ++position) {
        const QChar digit = group[i];
        // Without units every digit is written, zeros included.
        if (dataOnly) {
            text.prepend(digitName(digit));
        } else if (digit == u'0') {
            if (!zeroFlag && position != 1)
                text.prepend(kZero);
            zeroFlag = true;
        } else {
            text.prepend(units[position - 1]);
            text.prepend(digitName(digit));
            zeroFlag = false;
        }
    }
    return text;
}

// An amount as written: its sign and its digits before and after the point.
struct Amount {
    // The parsed value; smallToBig rounds it to decide on 整, while the strings below drive the
    // wording.
    DecimalNumber number;
    bool negative = false;
    QString whole; // no leading zeros, at least "0"
    QString fraction;
};

// Works on the digits as written ("3.00" keeps its two places); a text in
// exponent notation is first written out in full. The label's picture may
// have written the amount already, with grouping commas and a currency
// sign: the digits are what counts.
Amount amountOf(const QString& written) {
    QString text = written;
    text.removeIf([](QChar c) { return c == u',' || c.category() == QChar::Symbol_Currency; });
    const std::optional<DecimalNumber> number = DecimalNumber::parse(text);
    if (!number)
        notANumber(written);
    static const QRegularExpression plain(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = plain.match(text);
    // A written '-' also makes the amount negative, even where the parsed number does not report
    // itself negative.
    Amount amount{*number, number->isNegative() || (m.hasMatch() && m.captured(1) == u"-")};
    // A plain decimal keeps its digits exactly as written; anything else, such as exponent
    // notation, is written out from the parsed value's magnitude.
    if (m.hasMatch()) {
        amount.whole = m.captured(2);
        amount.fraction = m.captured(3);
    } else {
        const QString full = number->abs().toPlainText();
        const qsizetype dot = full.indexOf(u'.');
        amount.whole = dot < 0 ? full : full.left(dot);
        amount.fraction = dot < 0 ? QString() : full.mid(dot + 1);
    }
    // Leading zeros are no part of an amount: "007" is 柒元, not 零柒元.
    qsizetype lead = 0;
    // Stops one short of the end so that a digit always remains: "000" becomes "0". A text like
    // ".5" has an empty whole part and gets "0" below.
    while (lead < amount.whole.size() - 1 && amount.whole[lead] == u'0')
        ++lead;
    amount.whole = amount.whole.mid(lead);
    if (amount.whole.isEmpty())
        amount.whole = QStringLiteral("0");
    return amount;
}

// The whole part in groups of four digits, the lowest group first.
QString wholeText(const QString& whole, bool dataOnly) {
    static const QString groupUnits[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"),
                                         QStringLiteral("兆")};
    QString result;
    // Starts true so that trailing zeros of the lowest group write no 零.
    bool zeroFlag = true;
    // Groups are cut from the right end, four digits each, so the highest group may be shorter.
    for (int g = 0; g < 4; ++g) {
        const qsizetype end = whole.size() - 4 * g;
        if (end <= 0)
            break;
        const qsizetype begin = std::max<qsizetype>(0, end - 4);
        const QStringView group = QStringView(whole).mid(begin, end - begin);
        const QString text = groupText(group, dataOnly, zeroFlag);
        // An all-zero group stands as a single 零 between written groups and is never doubled.
        if (text.isEmpty()) {
            if (!result.isEmpty() && !result.startsWith(kZero))
                result.prepend(kZero);
        } else if (g == 0 || dataOnly) {
            result.prepend(text);
        } else {
            // A higher group ending in zero is followed by 零 before the lower text: "10005000"
            // gives 壹仟万, then 零, then 伍仟, that is 壹仟万零伍仟.
            QString piece = text + groupUnits[g];
            if (!result.isEmpty() && group.back() == u'0' && !result.startsWith(kZero))
                piece += kZero;
            result.prepend(piece);
        }
    }
    // A zero whole part writes nothing and so gets no 元 either, so "0.5" starts with its fraction.
    if (!dataOnly && !result.isEmpty())
        result += QStringLiteral("元");
    return result;
}

QString fractionText(const Amount& amount, bool dataOnly) {
    const QString& fraction = amount.fraction;
    // Data-only forms always get two fraction digits, so a missing fraction prints 零零.
    if (fraction.isEmpty())
        return dataOnly ? kTwoZeros : QString();
    static const QString fractionUnits[] = {QStringLiteral("角"), QStringLiteral("分"),
                                            QStringLiteral("厘")};
    QString tail;
    // A whole part ending in zero followed by a nonzero 角 needs a 零 between them: "10.5" gives
    // 壹拾元零伍角, which becomes 拾元零伍角 once smallToBig drops the 壹.
    if (!dataOnly && amount.whole.back() == u'0' && fraction[0] != u'0')
        tail += kZero;
    for (qsizetype i = 0; i < fraction.size(); ++i) {
        tail += digitName(fraction[i]);
        // Units go only after nonzero digits in the first three places; a zero place writes a bare
        // 零, and places past the third get no unit.
        if (!dataOnly && i < 3 && fraction[i] != u'0')
            tail += fractionUnits[i];
    }
    // Zero places at the end say nothing on a cheque ("伍角", not "伍角零").
    if (!dataOnly)
        while (tail.endsWith(kZero))
            tail.chop(1);
    // One fraction digit is padded with a zero place, matching the two places of the empty case.
    if (dataOnly && fraction.size() == 1)
        tail += kZero;
    return tail;
}

} // namespace

QString ChineseNumerals::smallToBig(const QString& written, bool dataOnly) {
    const Amount amount = amountOf(written);
    QString result = wholeText(amount.whole, dataOnly) + fractionText(amount, dataOnly);
    // Both parts are empty for a zero amount without units, so "0" becomes 零.
    if (result.isEmpty())
        result = kZero;
    // A leading 壹拾 is written as 拾 alone. This runs before the sign is added, so "-10" gives 负拾元整.
    if (!dataOnly && result.startsWith(QStringLiteral("壹拾")))
        result.remove(0, 1);
    if (amount.negative)
        result.prepend(QStringLiteral("负"));
    if (!dataOnly) {
        // 整 follows when the amount rounded to cents has no 分 digit: "3", "3.00" and "3.5" all end
        // in 整, and "3.05" does not. cents holds two characters, so index 1 exists.
        const std::string cents = amount.number.abs().roundedToPlaces(2).fractionDigits(2);
        if (cents[1] == '0')
            result += QStringLiteral("整");
    }
    return result;
}

namespace {

// Blanks around the number are allowed; any text toInt rejects raises the not-an-integer error.
int integerOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        notAnInteger(text);
    return v;
}

// Covers 1 to 39: the tens table stops at 叁拾, which the month and day ranges stay within. 15 gives
// 壹拾伍, 20 gives 贰拾.
QString smallNumber(int n) {
    static const QString tens[] = {QString(), QStringLiteral("壹拾"), QStringLiteral("贰拾"),
                                   QStringLiteral("叁拾")};
    QString text = tens[n / 10];
    if (n % 10 != 0)
        text += kDigitNames[n % 10];
    return text;
}

// Months up to 10 get a leading 零 (3 gives 零叁, 10 gives 零壹拾); an out-of-range month gives the text
// ERROR instead of raising an error.
QString monthText(int month) {
    if (month < 1 || month > 12)
        return QStringLiteral("ERROR");
    const QString text = smallNumber(month);
    return month <= 10 ? kZero + text : text;
}

// Same rule as months: 1 to 10 get a leading 零, and 11 to 31 are written as they are.
QString dayText(int day) {
    if (day < 1 || day > 31)
        return QStringLiteral("ERROR");
    const QString text = smallNumber(day);
    return day <= 10 ? kZero + text : text;
}

QString dropLeadingZero(const QString& text) {
    return text.startsWith(kZero) ? text.mid(1) : text;
}

bool isDateCode(QChar c) {
    return c == u'Y' || c == u'M' || c == u'D';
}

// A date format such as "YYYY年MM月DD日": the code letters of each part
// and the separators after the year and the month and the text after the day.
struct DateFormat {
    struct Span {
        qsizetype start = -1;
        qsizetype end = -1;
    };
    QString format;
    QString yearCode, monthCode, dayCode;
    Span sep1, sep2;
    qsizetype tailStart = -1;

    explicit DateFormat(const QString& text);
    // A separator runs to the next code letter when nothing ends it, and
    // from the first character when nothing starts it.
    QString separator(Span s) const;
    QString tail() const { return tailStart < 0 ? QString() : format.mid(tailStart); }
};

DateFormat::DateFormat(const QString& text) : format(text) {
    // Blanks leave it unchanged, so in "YYYY 年" the character 年 still counts as following a Y.
    QChar before; // the last non-blank character, upper case
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toUpper();
        if (c.isSpace())
            continue;
        if (c == u'Y') {
            yearCode += c;
        } else if (c == u'M') {
            monthCode += c;
            // An M that follows some character other than Y or M marks where the year separator
            // ends; only the first such M counts.
            if (!before.isNull() && before != u'Y' && before != u'M' && sep1.end < 0)
                sep1.end = i;
        } else if (c == u'D') {
            dayCode += c;
            if (!before.isNull() && before != u'M' && before != u'D' && sep2.end < 0)
                sep2.end = i;
        } else if (before == u'Y' && sep1.start < 0) {
            // Only the first non-code character after each code run starts a span; later
            // characters follow something other than a code letter and are passed over.
            sep1.start = i;
        } else if (before == u'M' && sep2.start < 0) {
            sep2.start = i;
        } else if (before == u'D' && tailStart < 0) {
            tailStart = i;
        }
        before = c;
    }
}

QString DateFormat::separator(Span s) const {
    if (s.start < 0 && s.end < 0)
        return QString();
    // In "YYYY年MM月DD日" the first span runs from 年 to the first M and gives "年", the second gives
    // "月", and the tail is "日".
    const qsizetype from = s.start < 0 ? 0 : s.start;
    qsizetype to = s.end;
    if (to < 0) {
        to = from;
        while (to < format.size() && !isDateCode(format[to].toUpper()))
            ++to;
    }
    return to > from ? format.mid(from, to - from) : QString();
}

QString yearPart(const QString& code, const QString& year) {
    // YY gives the year's last two digits; any other nonempty code, such as Y or YYYY, gives all
    // four.
    if (code == u"YY")
        return year.right(2);
    return code.isEmpty() ? QString() : year;
}

QString monthPart(const QString& code, const QString& month) {
    if (code == u"M")
        return dropLeadingZero(month);
    return code.isEmpty() ? QString() : month;
}

QString dayPart(const QString& code, const QString& day) {
    if (code == u"D")
        return dropLeadingZero(day);
    // With DD, 20 and 30 get the leading 零 that the days up to 10 already carry.
    if (code == u"DD" && (day == u"贰拾" || day == u"叁拾"))
        return kZero + day;
    return code.isEmpty() ? QString() : day;
}

} // namespace

QString ChineseNumerals::dateToChinese(const QString& date, const QString& format) {
    // Only the length is checked: the characters at positions 4 and 7 are never read, so any
    // separator passes.
    if (date.size() != 10)
        throw AppError(QStringLiteral("日期源串长度不对，应为十位长度。"));
    QString year;
    for (int i = 0; i < 4; ++i) {
        if (date[i] < u'0' || date[i] > u'9')
            notAnInteger(date.left(4));
        year += digitName(date[i]);
    }
    const QString month = monthText(integerOf(date.mid(5, 2)));
    const QString day = dayText(integerOf(date.mid(8, 2)));

    const DateFormat f(format);
    QString result = yearPart(f.yearCode, year) + f.separator(f.sep1) +
                     monthPart(f.monthCode, month) + f.separator(f.sep2) + dayPart(f.dayCode, day) +
                     f.tail();
    // Every apostrophe is removed from the assembled text, including those taken over from the
    // format.
    result.remove(u'\'');
    return result;
}
