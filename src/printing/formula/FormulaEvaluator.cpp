#include "printing/formula/FormulaEvaluator.h"

#include "core/DecimalNumber.h"
#include "core/ValueText.h"
#include "printing/formula/ChineseNumerals.h"
#include "printing/formula/FormulaErrors.h"
#include "printing/formula/GbkText.h"

#include <cmath>
#include <vector>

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
    {u"SUMBYPAGE", u"SumByPage@"},     {u"XIAOJI", u"SumByPage@"},
    {u"SUMBYTOTAL", u"SumByTotal@"},   {u"LEIJI", u"SumByTotal@"},
    {u"COUNTBYPAGE", u"CountByPage@"}, {u"COUNTBYTOTAL", u"CountByTotal@"},
};

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

[[noreturn]] void syntaxError() {
    throw EFmlEval();
}

enum class Op {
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

int level(Op op) {
    switch (op) {
    case Op::Mul:
    case Op::Div:
    case Op::And:
        return 1;
    case Op::SignPlus:
    case Op::SignMinus:
    case Op::Add:
    case Op::Sub:
    case Op::Or:
        return 2;
    case Op::End:
    case Op::Paren:
        return 100;
    default:
        return 3;
    }
}

const QString& trueText() {
    static const QString t = QStringLiteral("'TRUE");
    return t;
}

const QString& falseText() {
    static const QString f = QStringLiteral("'FALSE");
    return f;
}

QString boolText(bool b) {
    return b ? trueText() : falseText();
}
bool isString(const QString& v) {
    return v.startsWith(u'\'');
}
QString marked(const QString& v) {
    return isString(v) ? v : QLatin1Char('\'') + v;
}
QStringView unmarked(const QString& v) {
    return isString(v) ? QStringView(v).mid(1) : QStringView(v);
}
bool isBlank(QStringView s) {
    return s.trimmed().isEmpty();
}

DecimalNumber numberOf(QStringView text) {
    std::optional<DecimalNumber> d = DecimalNumber::parse(text);
    if (!d)
        syntaxError();
    return *d;
}

QString arithmetic(long double v) {
    if (!std::isfinite(v))
        FormulaErrors::overflow();
    return DecimalNumber::fromLongDouble(v).toArithmeticText();
}

// Truth for '&' and '|': a text that is neither a truth value nor a number
// is false.
bool truth(const QString& v) {
    if (isString(v))
        return unmarked(v).compare(u"TRUE", Qt::CaseInsensitive) == 0;
    const std::optional<DecimalNumber> d = DecimalNumber::parse(v);
    return d && !d->isZero();
}

QString binary(Op op, const QString& l, const QString& r) {
    if (op == Op::And)
        return boolText(truth(l) && truth(r));
    if (op == Op::Or)
        return boolText(truth(l) || truth(r));
    if (isString(l) && isString(r)) {
        const QStringView a = unmarked(l), b = unmarked(r);
        switch (op) {
        case Op::Add:
            FormulaErrors::checkResultLength(a.size() + b.size());
            return QString(l).append(b);
        case Op::Sub:
            FormulaErrors::checkResultLength(a.size() + 1 + b.size());
            return b.isEmpty() ? l : QString(l).append(u'-').append(b);
        case Op::Eq:
            return boolText(a.startsWith(b));
        case Op::EqEq:
            return boolText(a == b);
        case Op::Ne:
            return boolText(a != b);
        case Op::Lt:
            return boolText(GbkText::compare(a, b) < 0);
        case Op::Gt:
            return boolText(GbkText::compare(a, b) > 0);
        case Op::Le:
            return boolText(GbkText::compare(a, b) <= 0);
        case Op::Ge:
            return boolText(GbkText::compare(a, b) >= 0);
        default:
            break; // '*' and '/' multiply the texts as numbers
        }
    }
    const long double x = numberOf(unmarked(l)).toLongDouble();
    const long double y = numberOf(unmarked(r)).toLongDouble();
    switch (op) {
    case Op::Add:
        return arithmetic(x + y);
    case Op::Sub:
        return arithmetic(x - y);
    case Op::Mul:
        return arithmetic(x * y);
    case Op::Div:
        return y == 0 ? QStringLiteral("0") : arithmetic(x / y);
    case Op::Eq:
    case Op::EqEq:
        return boolText(x == y);
    case Op::Ne:
        return boolText(x != y);
    case Op::Lt:
        return boolText(x < y);
    case Op::Gt:
        return boolText(x > y);
    case Op::Le:
        return boolText(x <= y);
    default:
        return boolText(x >= y);
    }
}

QString sign(Op op, const QString& v) {
    if (isString(v))
        return v;
    const long double x = numberOf(v).toLongDouble();
    return arithmetic(op == Op::SignMinus ? -x : x);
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

QString FormulaEvaluator::argument(QStringView s, qsizetype& pos, bool* endedAtComma) {
    if (endedAtComma)
        *endedAtComma = false;
    std::vector<Op> ops{Op::End};
    std::vector<QString> values;
    bool expectOperand = true;
    bool signAllowed = true;
    enum class Pending { None, Text, Literal, Call } kind = Pending::None;
    QString pending;

    auto reduce = [&] {
        const Op op = ops.back();
        ops.pop_back();
        if (op == Op::SignPlus || op == Op::SignMinus) {
            if (values.empty())
                syntaxError();
            values.back() = sign(op, values.back());
            return;
        }
        if (values.size() < 2)
            syntaxError();
        QString right = std::move(values.back());
        values.pop_back();
        values.back() = binary(op, values.back(), right);
    };
    auto flush = [&] {
        if (kind == Pending::None)
            return;
        if (kind == Pending::Text && isBlank(pending)) {
            pending.clear();
            kind = Pending::None;
            return;
        }
        if (!expectOperand)
            syntaxError(); // two operands in a row
        QString value;
        if (kind == Pending::Literal)
            value = std::move(pending);
        else if (kind == Pending::Call)
            value = call(pending);
        else
            value = operand(pending.trimmed());
        values.push_back(std::move(value));
        pending.clear();
        kind = Pending::None;
        expectOperand = false;
        signAllowed = false;
    };
    auto pushOperator = [&](Op op) {
        flush();
        if (expectOperand) {
            if (signAllowed && (op == Op::Add || op == Op::Sub)) {
                ops.push_back(op == Op::Add ? Op::SignPlus : Op::SignMinus);
                signAllowed = false;
                return;
            }
            syntaxError();
        }
        while (level(ops.back()) <= level(op))
            reduce();
        ops.push_back(op);
        expectOperand = true;
        signAllowed = false;
    };
    auto peek = [&](qsizetype i) { return i < s.size() ? s[i] : QChar(); };

    const qsizetype n = s.size();
    while (pos < n) {
        const QChar c = s[pos];
        switch (c.unicode()) {
        case u'\r':
        case u'\n':
            ++pos;
            continue;
        case u'+':
            pushOperator(Op::Add);
            break;
        case u'-':
            pushOperator(Op::Sub);
            break;
        case u'*':
            pushOperator(Op::Mul);
            break;
        case u'/':
            pushOperator(Op::Div);
            break;
        case u'&':
            pushOperator(Op::And);
            break;
        case u'|':
            pushOperator(Op::Or);
            break;
        case u'<':
            if (peek(pos + 1) == u'=' || peek(pos + 1) == u'>') {
                pushOperator(peek(pos + 1) == u'=' ? Op::Le : Op::Ne);
                ++pos;
            } else {
                pushOperator(Op::Lt);
            }
            break;
        case u'>':
            if (peek(pos + 1) == u'=') {
                pushOperator(Op::Ge);
                ++pos;
            } else {
                pushOperator(Op::Gt);
            }
            break;
        case u'=':
            if (peek(pos + 1) == u'=') {
                pushOperator(Op::EqEq);
                ++pos;
            } else {
                pushOperator(Op::Eq);
            }
            break;
        case u')':
            flush();
            if (expectOperand)
                syntaxError(); // "()", "(2+)", "(-)"
            while (ops.back() != Op::Paren) {
                if (ops.back() == Op::End)
                    syntaxError();
                reduce();
            }
            ops.pop_back();
            break;
        case u'(':
            if (kind == Pending::Text && !isBlank(pending)) {
                const qsizetype close = matchingParen(s, pos);
                if (close < 0)
                    syntaxError();
                pending = pending.trimmed() + QLatin1Char('(');
                pending += s.mid(pos + 1, close - pos - 1);
                kind = Pending::Call;
                pos = close;
            } else {
                if (kind == Pending::Literal || kind == Pending::Call || !expectOperand)
                    syntaxError(); // "(a)(b)", "'a'(b)"
                pending.clear();
                kind = Pending::None;
                ops.push_back(Op::Paren);
                signAllowed = true;
            }
            break;
        case u'\'': {
            if (kind == Pending::Literal || kind == Pending::Call ||
                (kind == Pending::Text && !isBlank(pending)))
                syntaxError();
            QString text(1, u'\'');
            qsizetype i = pos + 1;
            for (;;) {
                if (i >= n)
                    syntaxError(); // unterminated literal
                if (s[i] == u'\'') {
                    if (peek(i + 1) != u'\'')
                        break;
                    ++i;
                }
                text += s[i++];
            }
            pending = std::move(text);
            kind = Pending::Literal;
            pos = i;
            break;
        }
        case u',':
            flush();
            ++pos;
            if (endedAtComma)
                *endedAtComma = true;
            goto finished;
        default:
            if (kind == Pending::Literal || kind == Pending::Call) {
                if (!c.isSpace())
                    syntaxError(); // "'a'b", "f(x)y"
            } else {
                pending += c;
                kind = Pending::Text;
            }
            break;
        }
        ++pos;
    }
finished:
    flush();
    if (expectOperand)
        syntaxError();
    while (ops.back() != Op::End) {
        if (ops.back() == Op::Paren)
            syntaxError();
        reduce();
    }
    if (values.size() != 1)
        syntaxError();
    return std::move(values.front());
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

QString FormulaEvaluator::call(const QString& callText) {
    DepthGuard guard(m_depth);
    const qsizetype open = callText.indexOf(u'(');
    const QString name = callText.left(open).trimmed().toUpper();
    const QStringView args = QStringView(callText).mid(open + 1);
    qsizetype pos = 0;
    auto next = [&] { return argument(args, pos); };
    auto restBlank = [&] { return isBlank(args.mid(pos)); };
    auto nextNumber = [&] { return numberOf(unmarked(next())); };
    auto formatted = [&](QString text) {
        ApplyDisplayFormat(text, m_context.displayFormat);
        return marked(text);
    };
    auto sum = [&](QStringView prefix) {
        const QString key = prefix.toString() + literal(args);
        return formatted(m_context.sumList ? m_context.sumList->value(key) : QString());
    };

    if (name == u"IF") {
        const QString condition = next();
        bool chosen = false;
        if (isString(condition))
            chosen = truth(condition);
        else if (DecimalNumber::isNumber(condition))
            chosen = truth(condition);
        else
            syntaxError();
        if (!chosen)
            skipArgument(args, pos);
        return next();
    }
    if (name == u"CASE") {
        long long index = leadingInteger(unmarked(next()));
        if (index < 0)
            return QStringLiteral("'");
        for (; index > 0; --index) {
            if (restBlank())
                return QStringLiteral("'");
            skipArgument(args, pos);
        }
        if (restBlank())
            return QStringLiteral("'");
        return marked(next());
    }
    if (name == u"LEVEL") {
        const long double x = nextNumber().toLongDouble();
        int count = 0;
        bool stopped = false;
        while (!restBlank()) {
            const long double threshold = nextNumber().toLongDouble();
            if (!stopped && threshold <= x)
                ++count;
            else
                stopped = true;
        }
        return QLatin1Char('\'') + QString::number(count);
    }
    if (name == u"ROUND") {
        const DecimalNumber x = nextNumber().roundedToSignificant(18);
        long long digits = restBlank() ? 0 : leadingInteger(unmarked(next()));
        digits = std::clamp<long long>(digits, -100000, 4);
        return formatted(x.roundedToPlaces(int(digits)).toArithmeticText());
    }
    if (name == u"MAX" || name == u"MIN") {
        const bool max = name == u"MAX";
        DecimalNumber best;
        long double bestValue = 0;
        bool any = false;
        while (!restBlank()) {
            const DecimalNumber d = nextNumber();
            const long double v = d.toLongDouble();
            if (!any || (max ? v > bestValue : v < bestValue)) {
                best = d;
                bestValue = v;
                any = true;
            }
        }
        return formatted(best.toArithmeticText());
    }
    if (name == u"SMALLTOBIG") {
        QString text = unmarked(next()).toString();
        ApplyDisplayFormat(text, m_context.displayFormat);
        return marked(ChineseNumerals::smallToBig(text, m_context.dataOnly));
    }
    for (const SumFunction& f : kSumFunctions) {
        if (name == f.name)
            return sum(f.prefix);
    }
    if (name == u"SPACER") {
        QString text = unmarked(next()).toString();
        ApplyDisplayFormat(text, m_context.displayFormat);
        const QStringView written = args.mid(pos).trimmed();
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
    if (name == u"SUBSTR") {
        const QString text = unmarked(next()).toString();
        const QStringView rest = args.mid(pos);
        const qsizetype comma = rest.indexOf(u',');
        const long long start = integerArgument(comma < 0 ? rest : rest.left(comma));
        const long long length = integerArgument(comma < 0 ? QStringView() : rest.mid(comma + 1));
        return marked(GbkText::substring(text, start, length));
    }
    if (name == u"DATETOCHI") {
        const QString date = unmarked(next()).toString();
        return marked(ChineseNumerals::dateToChinese(date, literal(args.mid(pos))));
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
