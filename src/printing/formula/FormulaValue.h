#pragma once

#include "core/DecimalNumber.h"

#include <QString>
#include <QStringView>

// Values inside an evaluation are texts: a string value keeps a leading
// apostrophe ("'TRUE", "'张三"), a number is its arithmetic text.
namespace FormulaValue {

// A syntax error of the formula ("#语法" on the paper).
[[noreturn]] void syntaxError();

const QString& trueText();
const QString& falseText();
QString boolText(bool b);
bool isString(const QString& v);
// The value as a string value (with its apostrophe).
QString marked(const QString& v);
// The value's text without the apostrophe of a string value.
QStringView unmarked(const QString& v);
bool isBlank(QStringView s);
// The number a text stands for; a syntax error when it is none.
DecimalNumber numberOf(QStringView text);
// The arithmetic text of a result; a non-finite one overflows.
QString arithmetic(long double v);
// Truth for '&', '|' and IF: a text that is neither a truth value nor a
// number is false.
bool truth(const QString& v);

} // namespace FormulaValue
