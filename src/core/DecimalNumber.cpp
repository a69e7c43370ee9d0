/*
 * Holds a decimal number exactly as a string of significant digits and a power of ten: value =
 * 0.d1d2d3… × 10^m_exponent, with m_negative for the sign. normalize() keeps this form unique, and
 * zero is empty digits, exponent 0, not negative. parse() and fromLongDouble() build values.
 * Rounding and scaling work on the digit string, and the text outputs read digits by their
 * position relative to the exponent.
 */
#include "core/DecimalNumber.h"

#include <charconv>
#include <cmath>

namespace {
// Extended precision ends near 1e4932; beyond that a text is no number.
constexpr int kMaxDecimalExponent = 4930;
// Exponent digits stop accumulating at this value, so a long exponent cannot overflow; the range
// check then rejects the number.
constexpr int kExponentCap = 1000000;
} // namespace

// Leading zeros lower the exponent; trailing zeros are simply dropped. For example, "0.05" parses
// to digits "005" with exponent 1 and becomes "5" with exponent -1.
void DecimalNumber::normalize() {
    std::size_t lead = 0;
    while (lead < m_digits.size() && m_digits[lead] == '0')
        ++lead;
    if (lead > 0) {
        m_digits.erase(0, lead);
        m_exponent -= int(lead);
    }
    while (!m_digits.empty() && m_digits.back() == '0')
        m_digits.pop_back();
    if (m_digits.empty()) {
        m_exponent = 0;
        m_negative = false;
    }
}

// Accepts surrounding whitespace, a sign, digits with at most one point, and an optional exponent.
// ".", "1e" and "1.5x" give nullopt, and a second point stops the digit loop and fails.
std::optional<DecimalNumber> DecimalNumber::parse(QStringView text) {
    qsizetype i = 0, n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    while (n > i && text[n - 1].isSpace())
        --n;
    DecimalNumber d;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        d.m_negative = text[i] == u'-';
        ++i;
    }
    int integerCount = 0;
    bool anyDigit = false, point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            d.m_digits.push_back(char(c));
            anyDigit = true;
            if (!point)
                ++integerCount;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    long long exp = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negExp = text[i] == u'-';
            ++i;
        }
        bool expDigit = false;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            expDigit = true;
            if (exp < kExponentCap)
                exp = exp * 10 + (text[i].unicode() - u'0');
        }
        if (!expDigit)
            return std::nullopt;
        if (negExp)
            exp = -exp;
    }
    if (i != n)
        return std::nullopt;
    d.m_exponent = integerCount;
    d.normalize();
    // Zero returns before the range check, so "0e99999" parses as zero.
    if (d.isZero())
        return d;
    const long long e = d.m_exponent + exp;
    // "1e4931" gives e = 1 + 4931 = 4932, which is beyond the limit, so it yields nullopt.
    if (e > kMaxDecimalExponent || e < -kMaxDecimalExponent)
        return std::nullopt;
    d.m_exponent = int(e);
    return d;
}

DecimalNumber DecimalNumber::fromLongDouble(long double value) {
    char buf[64];
    // Scientific form with 17 digits after the point: 1.5 writes "1.50000000000000000e+00", which
    // becomes digits "15" with exponent 1.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 17);
    DecimalNumber d;
    // Infinities, NaN and a failed conversion all give zero.
    if (res.ec != std::errc() || !std::isfinite(value))
        return d;
    const char* p = buf;
    if (*p == '-') {
        d.m_negative = true;
        ++p;
    }
    int integerCount = 0;
    bool point = false;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
        } else {
            d.m_digits.push_back(*p);
            if (!point)
                ++integerCount;
        }
    }
    int exp = 0;
    if (p < res.ptr && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp);
    d.m_exponent = integerCount + exp;
    d.normalize();
    return d;
}

long double DecimalNumber::toLongDouble() const {
    if (isZero())
        return 0.0L;
    std::string s;
    s.reserve(m_digits.size() + 16);
    if (m_negative)
        s.push_back('-');
    // Rebuilt in the stored form "0.<digits>e<exponent>", so no shift of the point is needed.
    s += "0.";
    s += m_digits;
    s.push_back('e');
    s += std::to_string(m_exponent);
    long double v = 0.0L;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

DecimalNumber DecimalNumber::abs() const {
    DecimalNumber d = *this;
    d.m_negative = false;
    return d;
}

DecimalNumber DecimalNumber::negated() const {
    DecimalNumber d = *this;
    // Negating zero keeps it positive.
    d.m_negative = !d.m_negative && !d.isZero();
    return d;
}

DecimalNumber DecimalNumber::roundedToSignificant(int digits) const {
    if (isZero() || digits >= int(m_digits.size()))
        return *this;
    // Significant digits become decimal places: 123.456 (exponent 3) to 4 digits gives places 1,
    // and so 123.5.
    return roundedToPlaces(digits - m_exponent);
}

DecimalNumber DecimalNumber::roundedToPlaces(int places) const {
    if (isZero())
        return *this;
    // keep counts the digits that stay. Rounding is half away from zero on the magnitude: 0.95 to
    // 1 place keeps "9", carries to "10" with exponent 1, and gives 1.
    const long long keepLong = static_cast<long long>(m_exponent) + places;
    if (keepLong >= static_cast<long long>(m_digits.size()))
        return *this;
    DecimalNumber d;
    d.m_negative = m_negative;
    if (keepLong < 0)
        return d;
    const auto keep = std::size_t(keepLong);
    d.m_digits = m_digits.substr(0, keep);
    d.m_exponent = m_exponent;
    if (m_digits[keep] >= '5') {
        std::size_t i = keep;
        while (i > 0 && d.m_digits[i - 1] == '9') {
            d.m_digits[i - 1] = '0';
            --i;
        }
        // With keep 0 the kept string is empty, so a round-up gives "1": 0.06 to 1 place becomes
        // 0.1.
        if (i == 0) {
            d.m_digits.insert(d.m_digits.begin(), '1');
            ++d.m_exponent;
        } else {
            ++d.m_digits[i - 1];
        }
    }
    d.normalize();
    return d;
}

DecimalNumber DecimalNumber::scaledByPow10(int power) const {
    DecimalNumber d = *this;
    if (!d.isZero())
        d.m_exponent += power;
    return d;
}

std::string DecimalNumber::integerDigits() const {
    if (m_exponent <= 0 || isZero())
        return {};
    std::string s = m_digits.substr(0, std::size_t(m_exponent));
    // Pads with zeros up to the exponent: digits "15" with exponent 3 give "150".
    s.append(std::size_t(m_exponent) - s.size(), '0');
    return s;
}

std::string DecimalNumber::fractionDigits(int count) const {
    std::string s;
    s.reserve(std::size_t(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
        const long long idx = static_cast<long long>(m_exponent) + k;
        // Positions outside the digit string read as '0': 0.05 gives "05" for two places.
        s.push_back(idx >= 0 && idx < static_cast<long long>(m_digits.size())
                        ? m_digits[std::size_t(idx)]
                        : '0');
    }
    return s;
}

int DecimalNumber::fractionLength() const {
    // Digits past the integer part: "12345" with exponent 3 gives 2.
    return std::max(0, int(m_digits.size()) - m_exponent);
}

QString DecimalNumber::toFixed(int decimals) const {
    const DecimalNumber r = roundedToPlaces(decimals);
    std::string s;
    if (r.isNegative())
        s.push_back('-');
    const std::string whole = r.integerDigits();
    // A value below one gets a leading "0".
    s += whole.empty() ? std::string("0") : whole;
    if (decimals > 0) {
        s.push_back('.');
        s += r.fractionDigits(decimals);
    }
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString DecimalNumber::toArithmeticText() const {
    // Below 10^18 the text is fixed with 5 decimals. Larger values print the 18-digit mantissa
    // padded with zeros: 1.5e20 gives "1.50000000000000000E+20".
    const DecimalNumber r = roundedToSignificant(18);
    if (r.m_exponent <= 18)
        return r.toFixed(5);
    std::string s;
    if (r.isNegative())
        s.push_back('-');
    std::string mantissa = r.m_digits;
    mantissa.append(18 - std::min<std::size_t>(18, mantissa.size()), '0');
    s.push_back(mantissa[0]);
    s.push_back('.');
    s += mantissa.substr(1);
    s += "E+";
    s += std::to_string(r.m_exponent - 1);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Unlike toFixed(), nothing is rounded: every stored digit is written, so "12345" with exponent 3
// gives "123.45", and 150 gives "150".
QString DecimalNumber::toPlainText() const {
    std::string s;
    if (isNegative())
        s.push_back('-');
    const std::string whole = integerDigits();
    s += whole.empty() ? std::string("0") : whole;
    const int frac = fractionLength();
    if (frac > 0) {
        s.push_back('.');
        s += fractionDigits(frac);
    }
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}
