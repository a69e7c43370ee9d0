#include "printing/formula/FormulaEvaluator.h"

#include "core/DecimalNumber.h"
#include "core/ValueText.h"
#include "printing/formula/ChineseNumerals.h"
#include "printing/formula/FormulaErrors.h"
#include "printing/formula/FormulaValue.h"
#include "printing/formula/GbkText.h"
#include "printing/formula/OperatorStack.h"

#include <algorithm>
#include <optional>

using namespace FormulaValue;

namespace {

// Templates nest a handful of calls; the bound keeps a hostile formula from
// exhausting the stack.
constexpr int kMaxNesting = 64;

// The functions that read the print engine's counts and sums, and the prefix
// of the entries each one reads.
struct SumFunction {
    QStringView name;
    QStringView prefix;
};
constexpr SumFunction kSumFunctions[] = {
    {u"SUMBYPAGE", SumPrefix::ByPage},        {u"XIAOJI", SumPrefix::ByPage},
    {u"SUMBYTOTAL", SumPrefix::ByTotal},      {u"LEIJI", SumPrefix::ByTotal},
    {u"COUNTBYPAGE", SumPrefix::CountByPage}, {u"COUNTBYTOTAL", SumPrefix::CountByTotal},
};

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Index of the ')' closing the '(' at `open`, stepping over quoted literals;
// -1 when there is none.
qsizetype matchingParen(QStringView s, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'') {
            i = s.indexOf(u'\'', i + 1);
            if (i < 0)
                return -1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

// The digits before a decimal point as an integer; 0 when that is none.
long long leadingInteger(QStringView text) {
    const qsizetype dot = text.indexOf(u'.');
    bool ok = false;
    const long long v = (dot < 0 ? text : text.left(dot)).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

long long integerArgument(QStringView text) {
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    if (!ok)
        FormulaErrors::notAnInteger(text.toString());
    return v;
}

// A literal argument: the text as written, without line breaks and the
// blanks around it.
QString literal(QStringView text) {
    QString s = text.toString();
    s.remove(u'\r');
    s.remove(u'\n');
    return s.trimmed();
}

class DepthGuard {
public:
    explicit DepthGuard(int& depth) : m_depth(depth) {
        if (++m_depth > kMaxNesting) {
            --m_depth;
            syntaxError();
        }
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

} // namespace

// What is read but not yet handed to the stack: a name or number, a quoted
// literal, or a function call with its arguments unevaluated.
struct FormulaEvaluator::Token {
    enum class Kind { None, Text, Literal, Call } kind = Kind::None;
    QString text;

    bool isText() const { return kind == Kind::Text && !isBlank(text); }
    bool isClosed() const { return kind == Kind::Literal || kind == Kind::Call; }
};

namespace {

// The operator starting at `pos`, which then stands on its last character.
std::optional<FormulaOp> operatorAt(QStringView s, qsizetype& pos) {
    const QChar next = pos + 1 < s.size() ? s[pos + 1] : QChar();
    const auto two = [&](FormulaOp op) {
        ++pos;
        return op;
    };
    switch (s[pos].unicode()) {
    case u'+':
        return FormulaOp::Add;
    case u'-':
        return FormulaOp::Sub;
    case u'*':
        return FormulaOp::Mul;
    case u'/':
        return FormulaOp::Div;
    case u'&':
        return FormulaOp::And;
    case u'|':
        return FormulaOp::Or;
    case u'<':
        if (next == u'=')
            return two(FormulaOp::Le);
        return next == u'>' ? two(FormulaOp::Ne) : FormulaOp::Lt;
    case u'>':
        return next == u'=' ? two(FormulaOp::Ge) : FormulaOp::Gt;
    case u'=':
        return next == u'=' ? two(FormulaOp::EqEq) : FormulaOp::Eq;
    default:
        return std::nullopt;
    }
}

// The literal whose opening apostrophe is at `pos`, marked as a string value,
// a doubled apostrophe standing for one; `pos` ends on the closing one.
QString quotedLiteral(QStringView s, qsizetype& pos) {
    QString text(1, u'\'');
    qsizetype i = pos + 1;
    for (;;) {
        if (i >= s.size())
            syntaxError(); // unterminated literal
        if (s[i] == u'\'') {
            if (i + 1 >= s.size() || s[i + 1] != u'\'')
                break;
            ++i;
        }
        text += s[i++];
    }
    pos = i;
    return text;
}

} // namespace

QString FormulaEvaluator::argument(QStringView s, qsizetype& pos, bool* endedAtComma) {
    if (endedAtComma)
        *endedAtComma = false;
    OperatorStack stack;
    Token token;
    while (pos < s.size()) {
        if (s[pos] == u',') {
            ++pos;
            if (endedAtComma)
                *endedAtComma = true;
            break;
        }
        read(s, pos, token, stack);
        ++pos;
    }
    flush(token, stack);
    return stack.result();
}

void FormulaEvaluator::read(QStringView s, qsizetype& pos, Token& token, OperatorStack& stack) {
    const QChar c = s[pos];
    if (c == u'\r' || c == u'\n')
        return;
    if (const std::optional<FormulaOp> op = operatorAt(s, pos)) {
        flush(token, stack);
        stack.pushOperator(*op);
    } else if (c == u')') {
        flush(token, stack);
        stack.closeParen();
    } else if (c == u'(') {
        openParen(s, pos, token, stack);
    } else if (c == u'\'') {
        if (token.isClosed() || token.isText())
            syntaxError();
        token = Token{Token::Kind::Literal, quotedLiteral(s, pos)};
    } else if (token.isClosed()) {
        if (!c.isSpace())
            syntaxError(); // "'a'b", "f(x)y"
    } else {
        token.text += c;
        token.kind = Token::Kind::Text;
    }
}

// After a name the parenthesis opens a call, taken whole to be evaluated
// argument by argument; otherwise it opens a group.
void FormulaEvaluator::openParen(QStringView s, qsizetype& pos, Token& token,
                                 OperatorStack& stack) {
    if (token.isText()) {
        const qsizetype close = matchingParen(s, pos);
        if (close < 0)
            syntaxError();
        token.text = token.text.trimmed() + QLatin1Char('(');
        token.text += s.mid(pos + 1, close - pos - 1);
        token.kind = Token::Kind::Call;
        pos = close;
        return;
    }
    if (token.isClosed())
        syntaxError(); // "'a'(b)", "f(a)(b)"
    token = Token();
    stack.openParen();
}

void FormulaEvaluator::flush(Token& token, OperatorStack& stack) {
    if (token.kind == Token::Kind::None)
        return;
    if (token.kind == Token::Kind::Text && isBlank(token.text)) {
        token = Token();
        return;
    }
    if (!stack.expectsOperand())
        syntaxError(); // two operands in a row
    QString value;
    if (token.kind == Token::Kind::Literal)
        value = std::move(token.text);
    else if (token.kind == Token::Kind::Call)
        value = call(token.text);
    else
        value = operand(token.text.trimmed());
    stack.pushOperand(std::move(value));
    token = Token();
}

void FormulaEvaluator::skipArgument(QStringView s, qsizetype& pos) {
    int depth = 0;
    const qsizetype n = s.size();
    for (; pos < n; ++pos) {
        const QChar c = s[pos];
        if (c == u'\'') {
            const qsizetype close = s.indexOf(u'\'', pos + 1);
            if (close < 0)
                syntaxError();
            pos = close; // a doubled apostrophe reopens at once
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                syntaxError();
        } else if (c == u',' && depth == 0) {
            ++pos;
            return;
        }
    }
    if (depth != 0)
        syntaxError();
}

QString FormulaEvaluator::operand(const QString& text) {
    if (text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
        return trueText();
    if (text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
        return falseText();
    if (DecimalNumber::isNumber(text))
        return text;
    if (m_context.resolver && *m_context.resolver)
        return (*m_context.resolver)(text, m_context.displayFormat);
    syntaxError();
}

namespace {

// The arguments of one call, read one at a time as its function needs them
// (IF and CASE skip the ones they do not choose).
struct CallArgs {
    FormulaEvaluator& evaluator;
    const FormulaContext& context;
    QString name; // upper case
    QStringView args;
    qsizetype pos = 0;

    QString next() { return evaluator.argument(args, pos); }
    void skip() { FormulaEvaluator::skipArgument(args, pos); }
    bool restBlank() const { return isBlank(args.mid(pos)); }
    DecimalNumber nextNumber() { return numberOf(unmarked(next())); }
    // The text after the arguments read so far, as written.
    QStringView rest() const { return args.mid(pos); }
    QString formatted(QString text) const {
        ApplyDisplayFormat(text, context.displayFormat);
        return marked(text);
    }
};

QString callIf(CallArgs& a) {
    const QString condition = a.next();
    if (!isString(condition) && !DecimalNumber::isNumber(condition))
        syntaxError();
    if (!truth(condition))
        a.skip();
    return a.next();
}

QString callCase(CallArgs& a) {
    const QString none = QStringLiteral("'");
    long long index = leadingInteger(unmarked(a.next()));
    if (index < 0)
        return none;
    for (; index > 0; --index) {
        if (a.restBlank())
            return none;
        a.skip();
    }
    return a.restBlank() ? none : marked(a.next());
}

QString callLevel(CallArgs& a) {
    const long double x = a.nextNumber().toLongDouble();
    int count = 0;
    bool stopped = false;
    while (!a.restBlank()) {
        const long double threshold = a.nextNumber().toLongDouble();
        if (!stopped && threshold <= x)
            ++count;
        else
            stopped = true;
    }
    return QLatin1Char('\'') + QString::number(count);
}

QString callRound(CallArgs& a) {
    const DecimalNumber x = a.nextNumber().roundedToSignificant(18);
    long long digits = a.restBlank() ? 0 : leadingInteger(unmarked(a.next()));
    digits = std::clamp<long long>(digits, -100000, 4);
    return a.formatted(x.roundedToPlaces(int(digits)).toArithmeticText());
}

QString callMaxMin(CallArgs& a) {
    const bool max = a.name == u"MAX";
    DecimalNumber best;
    long double bestValue = 0;
    bool any = false;
    while (!a.restBlank()) {
        const DecimalNumber d = a.nextNumber();
        const long double v = d.toLongDouble();
        if (!any || (max ? v > bestValue : v < bestValue)) {
            best = d;
            bestValue = v;
            any = true;
        }
    }
    return a.formatted(best.toArithmeticText());
}

QString callSmallToBig(CallArgs& a) {
    QString text = unmarked(a.next()).toString();
    ApplyDisplayFormat(text, a.context.displayFormat);
    return marked(ChineseNumerals::smallToBig(text, a.context.dataOnly));
}

// The counts and sums read the engine's entry named by the whole argument
// text, as written.
QString sumEntry(const CallArgs& a, QStringView prefix) {
    const QString key = prefix.toString() + literal(a.args);
    return a.formatted(a.context.sumList ? a.context.sumList->value(key) : QString());
}

QString callSpacer(CallArgs& a) {
    QString text = unmarked(a.next()).toString();
    ApplyDisplayFormat(text, a.context.displayFormat);
    const QStringView written = a.rest().trimmed();
    const QStringView separator =
        written.size() >= 2 ? written.mid(1, written.size() - 2) : QStringView();
    // Measured before building: the joined text may be far too long.
    if (!text.isEmpty())
        FormulaErrors::checkResultLength(text.size() + (text.size() - 1) * separator.size());
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = GbkText::charLength(text, i);
        if (i > 0)
            out += separator;
        out += QStringView(text).mid(i, len);
        i += len;
    }
    return marked(out);
}

QString callSubstr(CallArgs& a) {
    const QString text = unmarked(a.next()).toString();
    const QStringView rest = a.rest();
    const qsizetype comma = rest.indexOf(u',');
    const long long start = integerArgument(comma < 0 ? rest : rest.left(comma));
    const long long length = integerArgument(comma < 0 ? QStringView() : rest.mid(comma + 1));
    return marked(GbkText::substring(text, start, length));
}

QString callDateToChi(CallArgs& a) {
    const QString date = unmarked(a.next()).toString();
    return marked(ChineseNumerals::dateToChinese(date, literal(a.rest())));
}

// The functions of the formula language besides the counts and sums.
struct Function {
    QStringView name;
    QString (*evaluate)(CallArgs&);
};
constexpr Function kFunctions[] = {
    {u"IF", callIf},
    {u"CASE", callCase},
    {u"LEVEL", callLevel},
    {u"ROUND", callRound},
    {u"MAX", callMaxMin},
    {u"MIN", callMaxMin},
    {u"SMALLTOBIG", callSmallToBig},
    {u"SPACER", callSpacer},
    {u"SUBSTR", callSubstr},
    {u"DATETOCHI", callDateToChi},
};

} // namespace

// Any other name is the caller's: the resolver gets the call text without
// its closing parenthesis.
QString FormulaEvaluator::call(const QString& callText) {
    DepthGuard guard(m_depth);
    const qsizetype open = callText.indexOf(u'(');
    CallArgs args{*this, m_context, callText.left(open).trimmed().toUpper(),
                  QStringView(callText).mid(open + 1)};
    for (const Function& f : kFunctions) {
        if (args.name == f.name)
            return f.evaluate(args);
    }
    for (const SumFunction& f : kSumFunctions) {
        if (args.name == f.name)
            return sumEntry(args, f.prefix);
    }
    if (m_context.resolver && *m_context.resolver)
        return marked((*m_context.resolver)(callText.trimmed(), QString()));
    syntaxError();
}

QString EvaluateArgument(QString& rest, const FormulaContext& context) {
    FormulaEvaluator evaluator(context);
    qsizetype pos = 0;
    QString value = evaluator.argument(rest, pos);
    rest.remove(0, pos);
    return value;
}

void SkipArgument(QString& rest) {
    qsizetype pos = 0;
    FormulaEvaluator::skipArgument(rest, pos);
    rest.remove(0, pos);
}

bool FormulaUsesSums(const QString& formula) {
    for (const SumFunction& f : kSumFunctions) {
        for (qsizetype at = formula.indexOf(f.name, 0, Qt::CaseInsensitive); at >= 0;
             at = formula.indexOf(f.name, at + 1, Qt::CaseInsensitive)) {
            if (at > 0 && isNameChar(formula[at - 1]))
                continue;
            qsizetype after = at + f.name.size();
            while (after < formula.size() && formula[after].isSpace())
                ++after;
            if (after < formula.size() && formula[after] == u'(')
                return true;
        }
    }
    return false;
}
