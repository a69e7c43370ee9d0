#pragma once

#include "printing/formula/Formula.h"

#include <QString>
#include <QStringView>

class OperatorStack;

// What every step of an evaluation sees, handed unchanged into the
// arguments of nested function calls.
struct FormulaContext {
    QString displayFormat;
    const SumList* sumList = nullptr;
    bool dataOnly = false;
    const FormulaResolver* resolver = nullptr; // may be null or empty
};

// Evaluates `rest` up to its first top-level comma and leaves in `rest` what
// follows that comma (empty when there is none). Throws EFmlEval on a
// syntax error and AppError on a failed conversion.
QString EvaluateArgument(QString& rest, const FormulaContext& context);

// Drops from `rest` everything up to and including the next top-level comma,
// stepping over quoted literals and parenthesised parts.
void SkipArgument(QString& rest);

// The evaluator proper. It reads the formula text in place; one instance
// serves one top-level evaluation.
class FormulaEvaluator {
public:
    explicit FormulaEvaluator(const FormulaContext& context) : m_context(context) {}

    // Evaluates `text` from `pos` to the first top-level comma; `pos` ends
    // after that comma or at the end of the text. `endedAtComma` tells which.
    QString argument(QStringView text, qsizetype& pos, bool* endedAtComma = nullptr);
    // Moves `pos` past the next top-level comma without evaluating.
    static void skipArgument(QStringView text, qsizetype& pos);

private:
    struct Token;
    // Takes the character at `pos` (or the operator or literal starting
    // there, leaving `pos` on its last character).
    void read(QStringView text, qsizetype& pos, Token& token, OperatorStack& stack);
    void openParen(QStringView text, qsizetype& pos, Token& token, OperatorStack& stack);
    // Hands a finished operand to the stack.
    void flush(Token& token, OperatorStack& stack);
    QString operand(const QString& text);
    QString call(const QString& callText);

    const FormulaContext& m_context;
    int m_depth = 0;
};
