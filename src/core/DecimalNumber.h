#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>

// A number held as its decimal digits, so that rounding an amount for print
// decides on the digits the user sees and never on a binary approximation
// (2.675 rounds to 2.68, not 2.67).
class DecimalNumber {
public:
    DecimalNumber() = default;

    // Reads the number notation of formulas and data items: blanks around,
    // an optional sign, digits with an optional decimal point, an optional
    // exponent. Anything else, or a magnitude beyond the floating-point
    // range, is not a number.
    static std::optional<DecimalNumber> parse(QStringView text);
    static bool isNumber(QStringView text) { return parse(text).has_value(); }
    // The 18 significant digits of an extended-precision result.
    static DecimalNumber fromLongDouble(long double value);

    long double toLongDouble() const;
    bool isZero() const { return m_digits.empty(); }
    bool isNegative() const { return m_negative && !isZero(); }
    DecimalNumber abs() const;
    DecimalNumber negated() const;

    // Half away from zero at `places` decimals (negative: left of the point).
    DecimalNumber roundedToPlaces(int places) const;
    DecimalNumber roundedToSignificant(int digits) const;
    DecimalNumber scaledByPow10(int power) const;

    // Digits before the point without leading zeros (empty for |x| < 1).
    std::string integerDigits() const;
    // Exactly `count` digits after the point, without rounding.
    std::string fractionDigits(int count) const;
    // Number of digits after the point needed to write the value exactly.
    int fractionLength() const;
    // Significant digits and the count of digits before the point:
    // value = 0.<digits> x 10^exponent.
    const std::string& digits() const { return m_digits; }
    int exponent() const { return m_exponent; }

    // Fixed-point text with exactly `decimals` decimals, rounded half away.
    QString toFixed(int decimals) const;
    // How arithmetic results are written: 18 significant digits, exactly 5
    // decimals; beyond 18 integer digits in exponent notation.
    QString toArithmeticText() const;
    // Plain text with every digit (no exponent): "-12.5", "0.001", "1200".
    QString toPlainText() const;

private:
    void normalize();

    bool m_negative = false;
    std::string m_digits; // no leading or trailing zeros; empty means zero
    int m_exponent = 0;
};
