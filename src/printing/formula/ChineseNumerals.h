#pragma once

#include <QString>

// Amounts and dates in Chinese capital numerals, as cheques and waybills
// write them so that nobody can alter a figure.
namespace ChineseNumerals {

// `amount` is a number text (no string marker), possibly with grouping
// commas and a currency sign. With `dataOnly` the digits
// are written without units, for forms that have the units pre-printed.
// Throws AppError when the text is not a number.
QString smallToBig(const QString& amount, bool dataOnly);

// `date` is ten characters: year in 1-4, month in 6-7, day in 9-10.
// `format` holds Y, M and D codes and the text around them. Throws AppError
// on a wrong length or a part that is not a number.
QString dateToChinese(const QString& date, const QString& format);

} // namespace ChineseNumerals
