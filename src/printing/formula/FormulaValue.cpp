/*
 * Implements the value helpers of evaluation: string values carry a leading apostrophe, numbers
 * are plain arithmetic text, a bad number is a syntax error and a non-finite result an overflow.
 */
#include "printing/formula/FormulaValue.h"

#include "printing/formula/Formula.h"
#include "printing/formula/FormulaErrors.h"

#include <cmath>

namespace FormulaValue {

void syntaxError() {
    throw EFmlEval();
}

const QString& trueText() {
    static const QString t = QStringLiteral("'TRUE");
    return t;
}

const QString& falseText() {
    static const QString f = QStringLiteral("'FALSE");
    return f;
}

QString boolText(bool b) {
    return b ? trueText() : falseText();
}

bool isString(const QString& v) {
    return v.startsWith(u'\'');
}

QString marked(const QString& v) {
    // Adds no second apostrophe: "5" becomes "'5", while "'5" stays as it is.
    return isString(v) ? v : QLatin1Char('\'') + v;
}

QStringView unmarked(const QString& v) {
    return isString(v) ? QStringView(v).mid(1) : QStringView(v);
}

bool isBlank(QStringView s) {
    return s.trimmed().isEmpty();
}

DecimalNumber numberOf(QStringView text) {
    std::optional<DecimalNumber> d = DecimalNumber::parse(text);
    if (!d)
        syntaxError();
    return *d;
}

QString arithmetic(long double v) {
    // Infinity or NaN throws an AppError instead of giving a text.
    if (!std::isfinite(v))
        FormulaErrors::overflow();
    return DecimalNumber::fromLongDouble(v).toArithmeticText();
}

bool truth(const QString& v) {
    // A string value is true only as TRUE in any case; "0" is false, "3" true, and a text that
    // parses as no number is false.
    if (isString(v))
        return unmarked(v).compare(u"TRUE", Qt::CaseInsensitive) == 0;
    const std::optional<DecimalNumber> d = DecimalNumber::parse(v);
    return d && !d->isZero();
}

} // namespace FormulaValue
