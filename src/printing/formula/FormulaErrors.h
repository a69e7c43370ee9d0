#pragma once

#include "core/AppError.h"

#include <QString>

// Conversion failures of formula functions. They are no syntax errors: they
// reach the print job, which ends with the message.
namespace FormulaErrors {

[[noreturn]] inline void notANumber(const QString& text) {
    throw AppError(QStringLiteral("“%1”不是有效的数值。").arg(text));
}

[[noreturn]] inline void notAnInteger(const QString& text) {
    throw AppError(QStringLiteral("“%1”不是有效的整数。").arg(text));
}

[[noreturn]] inline void overflow() {
    throw AppError(QStringLiteral("数值超出范围。"));
}

// Nested text functions multiply a text's length at every level: a short
// formula could otherwise ask for gigabytes. No field on a form holds more.
constexpr qsizetype MaxResultLength = 65536;

[[noreturn]] inline void resultTooLong() {
    throw AppError(QStringLiteral("公式结果超过%1个字符。").arg(MaxResultLength));
}

inline void checkResultLength(qsizetype length) {
    if (length > MaxResultLength)
        resultTooLong();
}

} // namespace FormulaErrors
