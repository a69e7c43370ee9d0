#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <exception>
#include <functional>

// Page and running counts and sums kept by the print engine and read by the
// formula functions: "name=value" lines, names compared without regard to case.
class SumList {
public:
    QString value(const QString& name) const; // empty when absent
    void setValue(const QString& name, const QString& value);
    bool contains(const QString& name) const;
    void clear() { m_lines.clear(); }
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The entries of the counts and sums in a SumList: a field's page and
// running sums are the prefix + its display label, the page and running
// counts the prefix alone.
namespace SumPrefix {
inline constexpr QStringView ByPage = u"SumByPage@";
inline constexpr QStringView ByTotal = u"SumByTotal@";
inline constexpr QStringView CountByPage = u"CountByPage@";
inline constexpr QStringView CountByTotal = u"CountByTotal@";
} // namespace SumPrefix

// A syntax error of a formula; EvaluateFormula turns it into "#语法".
class EFmlEval : public std::exception {
public:
    explicit EFmlEval(QString message = QStringLiteral("语法")) : m_message(std::move(message)) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return "formula syntax error"; }

private:
    QString m_message;
};

// Resolves a data item (trimmed operand text) or an unknown function call
// ("NAME(args" without the closing parenthesis, empty format) to a value:
// a string value with its leading apostrophe, or a number text.
using FormulaResolver = std::function<QString(const QString& name, const QString& displayFormat)>;

// Evaluates `expression` into `result` (values as marked text: strings keep
// their leading apostrophe). A syntax error gives "#语法"; any other failure
// is thrown as AppError with its own message.
void EvaluateFormula(const QString& expression, const QString& displayFormat,
                     const SumList* sumList, QString& result, bool dataOnly,
                     const FormulaResolver& resolver);

// Whether the formula calls a function that reads the print engine's page or
// running counts and sums (SUMBYPAGE, LEIJI, COUNTBYTOTAL, …); the engine
// keeps them only for templates that do.
bool FormulaUsesSums(const QString& formula);
