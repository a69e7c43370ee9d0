/*
 * Evaluates one formula argument by operator precedence as its pieces arrive in reading order.
 * Pushing an operator first reduces every stacked operator that binds at least as tightly, so
 * operators of equal level group from the left. Each reduction pops one operator and replaces
 * either the top value (for a sign) or the top two values with the result. Two string operands
 * take the text branch for every operator except '*', '/', '&' and '|'; in all other cases both
 * operands are read as numbers.
 */
#include "printing/formula/OperatorStack.h"

#include "printing/formula/FormulaErrors.h"
#include "printing/formula/FormulaValue.h"
#include "printing/formula/GbkText.h"

using namespace FormulaValue;

namespace {

// A smaller level binds tighter. End and Paren sit at 100, which stops pushOperator's loop, so End
// is never popped and Paren is popped only by closeParen.
int level(FormulaOp op) {
    switch (op) {
    case FormulaOp::Mul:
    case FormulaOp::Div:
    case FormulaOp::And:
        return 1;
    case FormulaOp::SignPlus:
    case FormulaOp::SignMinus:
    case FormulaOp::Add:
    case FormulaOp::Sub:
    case FormulaOp::Or:
        return 2;
    case FormulaOp::End:
    case FormulaOp::Paren:
        return 100;
    default:
        // The comparisons bind loosest of all: in "1+2<4" the sum is reduced before '<' compares.
        return 3;
    }
}

// Two string values: '+' joins, '-' joins with a dash, the comparisons
// compare as the forms' home code page sorts; empty for '*' and '/', which
// multiply the texts as numbers.
QString stringBinary(FormulaOp op, const QString& l, const QString& r) {
    const QStringView a = unmarked(l), b = unmarked(r);
    switch (op) {
    case FormulaOp::Add:
        FormulaErrors::checkResultLength(a.size() + b.size());
        return QString(l).append(b);
    case FormulaOp::Sub:
        FormulaErrors::checkResultLength(a.size() + 1 + b.size());
        return b.isEmpty() ? l : QString(l).append(u'-').append(b);
    case FormulaOp::Eq:
        // '=' on texts is a prefix test: "abc" = "ab" is true, but "ab" = "abc" is false.
        return boolText(a.startsWith(b));
    case FormulaOp::EqEq:
        return boolText(a == b);
    case FormulaOp::Ne:
        return boolText(a != b);
    case FormulaOp::Lt:
        return boolText(GbkText::compare(a, b) < 0);
    case FormulaOp::Gt:
        return boolText(GbkText::compare(a, b) > 0);
    case FormulaOp::Le:
        return boolText(GbkText::compare(a, b) <= 0);
    case FormulaOp::Ge:
        return boolText(GbkText::compare(a, b) >= 0);
    default:
        return QString();
    }
}

QString numberBinary(FormulaOp op, const QString& l, const QString& r) {
    const long double x = numberOf(unmarked(l)).toLongDouble();
    const long double y = numberOf(unmarked(r)).toLongDouble();
    switch (op) {
    case FormulaOp::Add:
        return arithmetic(x + y);
    case FormulaOp::Sub:
        return arithmetic(x - y);
    case FormulaOp::Mul:
        return arithmetic(x * y);
    case FormulaOp::Div:
        // Division by zero gives "0", not an infinity.
        return y == 0 ? QStringLiteral("0") : arithmetic(x / y);
    case FormulaOp::Eq:
    case FormulaOp::EqEq:
        return boolText(x == y);
    case FormulaOp::Ne:
        return boolText(x != y);
    case FormulaOp::Lt:
        return boolText(x < y);
    case FormulaOp::Gt:
        return boolText(x > y);
    case FormulaOp::Le:
        return boolText(x <= y);
    // Only Ge reaches here, because binary handles And and Or itself.
    default:
        return boolText(x >= y);
    }
}

QString binary(FormulaOp op, const QString& l, const QString& r) {
    if (op == FormulaOp::And)
        return boolText(truth(l) && truth(r));
    if (op == FormulaOp::Or)
        return boolText(truth(l) || truth(r));
    if (isString(l) && isString(r) && op != FormulaOp::Mul && op != FormulaOp::Div)
        return stringBinary(op, l, r);
    return numberBinary(op, l, r);
}

QString sign(FormulaOp op, const QString& v) {
    // A string keeps its value under a sign; a number is negated, or passed through arithmetic
    // unchanged.
    if (isString(v))
        return v;
    const long double x = numberOf(v).toLongDouble();
    return arithmetic(op == FormulaOp::SignMinus ? -x : x);
}

} // namespace

void OperatorStack::pushOperand(QString value) {
    if (!m_expectOperand)
        syntaxError(); // two operands in a row
    m_values.push_back(std::move(value));
    m_expectOperand = false;
    m_signAllowed = false;
}

void OperatorStack::pushOperator(FormulaOp op) {
    if (m_expectOperand) {
        // A sign is taken only at the start or right after '(': any operand or operator clears
        // m_signAllowed, so "2*-3" and "--2" are syntax errors.
        if (m_signAllowed && (op == FormulaOp::Add || op == FormulaOp::Sub)) {
            m_ops.push_back(op == FormulaOp::Add ? FormulaOp::SignPlus : FormulaOp::SignMinus);
            m_signAllowed = false;
            return;
        }
        syntaxError();
    }
    // For "8-3-2", 8-3 is reduced before the second '-' is pushed, giving 3 rather than 7.
    while (level(m_ops.back()) <= level(op))
        reduce();
    m_ops.push_back(op);
    m_expectOperand = true;
    m_signAllowed = false;
}

void OperatorStack::openParen() {
    if (!m_expectOperand)
        syntaxError(); // "(a)(b)"
    m_ops.push_back(FormulaOp::Paren);
    // m_expectOperand is already true here, so only the sign needs re-enabling, which lets "(-2)"
    // through.
    m_signAllowed = true;
}

void OperatorStack::closeParen() {
    if (m_expectOperand)
        syntaxError(); // "()", "(2+)", "(-)"
    // Reaching End before a Paren means a ')' without its '('.
    while (m_ops.back() != FormulaOp::Paren) {
        if (m_ops.back() == FormulaOp::End)
            syntaxError();
        reduce();
    }
    m_ops.pop_back();
}

QString OperatorStack::result() {
    if (m_expectOperand)
        syntaxError();
    while (m_ops.back() != FormulaOp::End) {
        if (m_ops.back() == FormulaOp::Paren)
            syntaxError();
        reduce();
    }
    if (m_values.size() != 1)
        syntaxError();
    return std::move(m_values.front());
}

void OperatorStack::reduce() {
    const FormulaOp op = m_ops.back();
    m_ops.pop_back();
    // A sign rewrites the top value; any other operator takes the top two, with the lower one as
    // the left operand.
    if (op == FormulaOp::SignPlus || op == FormulaOp::SignMinus) {
        if (m_values.empty())
            syntaxError();
        m_values.back() = sign(op, m_values.back());
        return;
    }
    if (m_values.size() < 2)
        syntaxError();
    QString right = std::move(m_values.back());
    m_values.pop_back();
    m_values.back() = binary(op, m_values.back(), right);
}
