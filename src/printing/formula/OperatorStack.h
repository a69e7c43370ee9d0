#pragma once

#include <QString>
#include <vector>

// The operators of a formula, from the binding ones to the loose ones:
// '*' '/' '&', then signs and '+' '-' '|', then the comparisons.
enum class FormulaOp {
    End,
    Paren,
    SignPlus,
    SignMinus,
    Mul,
    Div,
    And,
    Add,
    Sub,
    Or,
    Eq,
    EqEq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge
};

// The operands and operators of one argument, reduced by precedence as they
// arrive (operands are values as FormulaValue describes them). Every misuse
// (two operands in a row, an operator without operand, unbalanced
// parentheses) is a syntax error.
class OperatorStack {
public:
    // Whether the next thing must be an operand (or an opening parenthesis).
    bool expectsOperand() const { return m_expectOperand; }
    void pushOperand(QString value);
    // A '+' or '-' where an operand is expected is a sign.
    void pushOperator(FormulaOp op);
    void openParen();
    void closeParen();
    // The value of the whole argument.
    QString result();

private:
    void reduce();

    std::vector<FormulaOp> m_ops{FormulaOp::End};
    std::vector<QString> m_values;
    bool m_expectOperand = true;
    bool m_signAllowed = true;
};
