#include "printing/formula/ChineseNumerals.h"

#include "core/DecimalNumber.h"
#include "printing/formula/FormulaErrors.h"

#include <QRegularExpression>

namespace {

const QString kDigitNames = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QChar kZero = kDigitNames[0];
const QString kTwoZeros = QStringLiteral("零零");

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
    for (qsizetype i = group.size() - 1; i >= 0; --i, ++position) {
        const QChar digit = group[i];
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

} // namespace

QString ChineseNumerals::smallToBig(const QString& written, bool dataOnly) {
    // The label's picture may have written the amount already, with grouping
    // commas and a currency sign: the digits are what counts.
    QString amount = written;
    amount.removeIf([](QChar c) { return c == u',' || c.category() == QChar::Symbol_Currency; });
    const std::optional<DecimalNumber> number = DecimalNumber::parse(amount);
    if (!number)
        notANumber(written);

    // Work on the digits as written ("3.00" keeps its two places); a text in
    // exponent notation is first written out in full.
    static const QRegularExpression plain(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = plain.match(amount);
    const bool negative = number->isNegative() || (m.hasMatch() && m.captured(1) == u"-");
    QString whole, fraction;
    if (m.hasMatch()) {
        whole = m.captured(2);
        fraction = m.captured(3);
    } else {
        const QString text = number->abs().toPlainText();
        const qsizetype dot = text.indexOf(u'.');
        whole = dot < 0 ? text : text.left(dot);
        fraction = dot < 0 ? QString() : text.mid(dot + 1);
    }
    // Leading zeros are no part of an amount: "007" is 柒元, not 零柒元.
    qsizetype lead = 0;
    while (lead < whole.size() - 1 && whole[lead] == u'0')
        ++lead;
    whole = whole.mid(lead);
    if (whole.isEmpty())
        whole = QStringLiteral("0");

    static const QString groupUnits[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"),
                                         QStringLiteral("兆")};
    QString result;
    bool zeroFlag = true;
    for (int g = 0; g < 4; ++g) {
        const qsizetype end = whole.size() - 4 * g;
        if (end <= 0)
            break;
        const qsizetype begin = std::max<qsizetype>(0, end - 4);
        const QStringView group = QStringView(whole).mid(begin, end - begin);
        const QString text = groupText(group, dataOnly, zeroFlag);
        if (text.isEmpty()) {
            if (!result.isEmpty() && !result.startsWith(kZero))
                result.prepend(kZero);
        } else if (g == 0 || dataOnly) {
            result.prepend(text);
        } else {
            QString piece = text + groupUnits[g];
            if (!result.isEmpty() && group.back() == u'0' && !result.startsWith(kZero))
                piece += kZero;
            result.prepend(piece);
        }
    }
    if (!dataOnly && !result.isEmpty())
        result += QStringLiteral("元");

    if (!fraction.isEmpty()) {
        static const QString fractionUnits[] = {QStringLiteral("角"), QStringLiteral("分"),
                                                QStringLiteral("厘")};
        QString tail;
        if (!dataOnly && whole.back() == u'0' && fraction[0] != u'0')
            tail += kZero;
        for (qsizetype i = 0; i < fraction.size(); ++i) {
            tail += digitName(fraction[i]);
            if (!dataOnly && i < 3 && fraction[i] != u'0')
                tail += fractionUnits[i];
        }
        // Zero places at the end say nothing on a cheque ("伍角", not "伍角零").
        if (!dataOnly)
            while (tail.endsWith(kZero))
                tail.chop(1);
        result += tail;
        if (dataOnly && fraction.size() == 1)
            result += kZero;
    } else if (dataOnly) {
        result += kTwoZeros;
    }

    if (result.isEmpty())
        result = kZero;
    if (!dataOnly && result.startsWith(QStringLiteral("壹拾")))
        result.remove(0, 1);
    if (negative)
        result.prepend(QStringLiteral("负"));
    if (!dataOnly) {
        const std::string cents = number->abs().roundedToPlaces(2).fractionDigits(2);
        if (cents[1] == '0')
            result += QStringLiteral("整");
    }
    return result;
}

namespace {

int integerOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        notAnInteger(text);
    return v;
}

QString smallNumber(int n) {
    static const QString tens[] = {QString(), QStringLiteral("壹拾"), QStringLiteral("贰拾"),
                                   QStringLiteral("叁拾")};
    QString text = tens[n / 10];
    if (n % 10 != 0)
        text += kDigitNames[n % 10];
    return text;
}

QString monthText(int month) {
    if (month < 1 || month > 12)
        return QStringLiteral("ERROR");
    const QString text = smallNumber(month);
    return month <= 10 ? kZero + text : text;
}

QString dayText(int day) {
    if (day < 1 || day > 31)
        return QStringLiteral("ERROR");
    const QString text = smallNumber(day);
    return day <= 10 ? kZero + text : text;
}

QString dropLeadingZero(const QString& text) {
    return text.startsWith(kZero) ? text.mid(1) : text;
}

struct Span {
    qsizetype start = -1;
    qsizetype end = -1;
};

} // namespace

QString ChineseNumerals::dateToChinese(const QString& date, const QString& format) {
    if (date.size() != 10)
        throw AppError(QStringLiteral("日期源串长度不对，应为十位长度。"));
    QString yearText;
    for (int i = 0; i < 4; ++i) {
        if (date[i] < u'0' || date[i] > u'9')
            notAnInteger(date.left(4));
        yearText += digitName(date[i]);
    }
    const QString month = monthText(integerOf(date.mid(5, 2)));
    const QString day = dayText(integerOf(date.mid(8, 2)));

    QString yearCode, monthCode, dayCode;
    Span sep1, sep2;
    qsizetype tailStart = -1;
    QChar before; // the last non-blank character, upper case
    const qsizetype n = format.size();
    auto isCode = [](QChar c) { return c == u'Y' || c == u'M' || c == u'D'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i].toUpper();
        if (c.isSpace())
            continue;
        if (c == u'Y') {
            yearCode += c;
        } else if (c == u'M') {
            monthCode += c;
            if (!before.isNull() && before != u'Y' && before != u'M' && sep1.end < 0)
                sep1.end = i;
        } else if (c == u'D') {
            dayCode += c;
            if (!before.isNull() && before != u'M' && before != u'D' && sep2.end < 0)
                sep2.end = i;
        }
        if (!isCode(c)) {
            if (before == u'Y' && sep1.start < 0)
                sep1.start = i;
            else if (before == u'M' && sep2.start < 0)
                sep2.start = i;
            else if (before == u'D' && tailStart < 0)
                tailStart = i;
        }
        before = c;
    }
    // A separator runs to the next code letter when nothing ends it, and
    // from the first character when nothing starts it.
    auto text = [&](Span s) {
        if (s.start < 0 && s.end < 0)
            return QString();
        const qsizetype from = s.start < 0 ? 0 : s.start;
        qsizetype to = s.end;
        if (to < 0) {
            to = from;
            while (to < n && !isCode(format[to].toUpper()))
                ++to;
        }
        return to > from ? format.mid(from, to - from) : QString();
    };

    QString yearPart;
    if (yearCode == u"YY")
        yearPart = yearText.right(2);
    else if (!yearCode.isEmpty())
        yearPart = yearText;
    QString monthPart;
    if (monthCode == u"M")
        monthPart = dropLeadingZero(month);
    else if (!monthCode.isEmpty())
        monthPart = month;
    QString dayPart;
    if (dayCode == u"D")
        dayPart = dropLeadingZero(day);
    else if (dayCode == u"DD" && (day == u"贰拾" || day == u"叁拾"))
        dayPart = kZero + day;
    else if (!dayCode.isEmpty())
        dayPart = day;

    QString result = yearPart + text(sep1) + monthPart + text(sep2) + dayPart +
                     (tailStart < 0 ? QString() : format.mid(tailStart));
    result.remove(u'\'');
    return result;
}
