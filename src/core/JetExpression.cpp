/*
 * Turns a Jet-style expression into SQLite text in two passes: tokenize cuts the string into
 * tokens closed by an End token, and Parser walks them by recursive descent, one method per
 * precedence level from orExpr down to primary, each returning fully parenthesized SQL for its
 * part. Operators whose SQLite meaning differs are rewritten: "+" and "&" become calls to jet_add
 * and jet_concat, "/" casts to a floating type, "\" and Mod round both sides to integers, #date#
 * becomes a quoted date text, and [name] becomes a quoted identifier on a server engine. Every
 * lexical or grammar fault raises ParseError, which toSql turns into AppError.
 */
#include "core/JetExpression.h"

#include "core/AppError.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"

#include <QDateTime>
#include <QList>

namespace {

// text holds a string without its quotes and with doubled quotes undone, a date without its '#', a
// name with its brackets, or the operator's characters.
struct Token {
    enum Kind { Number, String, Date, Name, Word, Op, LParen, RParen, Comma, End } kind;
    QString text;
};

// Thrown anywhere in tokenizing or parsing and caught only in toSql, so the helpers need no error
// returns.
class ParseError {};

// '$' counts as a name character, so a word such as Mid$ stays one token.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Doubling each single quote keeps the text one SQL literal: O'Neil becomes 'O''Neil'.
QString sqlString(const QString& s) {
    QString inner = s;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Forms with a time are tried before date-only forms; a match is written as SqlDialect's date-time
// or date text in quotes, and a body matching no form is a parse error rather than text handed to
// SQL.
QString dateLiteral(const QString& body) {
    const QString t = body.trimmed();
    static const char* const formats[] = {"yyyy-M-d H:mm:ss", "yyyy-M-d H:mm",
                                          "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm",
                                          "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm"};
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return sqlString(SqlDialect::dateTimeText(dt));
    }
    for (const char* f : {"yyyy-M-d", "yyyy/M/d", "M/d/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return sqlString(SqlDialect::dateText(d));
    }
    throw ParseError();
}

QList<Token> tokenize(const QString& s) {
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            qsizetype j = i + 1;
            for (;; ++j) {
                // Running out of text before the closing quote is an error.
                if (j >= n)
                    throw ParseError();
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        text += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += s.at(j);
            }
            out.append({Token::String, text});
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            // Everything up to the next '#' is the date body; dateLiteral checks it only when the
            // parser reaches the token.
            const qsizetype j = s.indexOf(QLatin1Char('#'), i + 1);
            if (j < 0)
                throw ParseError();
            out.append({Token::Date, s.mid(i + 1, j - i - 1)});
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            // The brackets stay in the token text; primary strips them only for a server engine.
            const qsizetype j = s.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0)
                throw ParseError();
            out.append({Token::Name, s.mid(i, j - i + 1)});
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())) {
            qsizetype j = i;
            while (j < n && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                ++j;
            // A name character right after the digits, as in "12abc", is an error rather than a
            // number followed by a word.
            if (j < n && isNameChar(s.at(j)))
                throw ParseError();
            out.append({Token::Number, s.mid(i, j - i)});
            i = j;
        } else if (isNameChar(c)) {
            qsizetype j = i;
            // A dot joins the word only when a name character follows it, so table.column stays
            // one Word token.
            while (j < n && (isNameChar(s.at(j)) ||
                             (s.at(j) == QLatin1Char('.') && j + 1 < n && isNameChar(s.at(j + 1)))))
                ++j;
            out.append({Token::Word, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('(')) {
            out.append({Token::LParen, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            out.append({Token::RParen, QStringLiteral(")")});
            ++i;
        } else if (c == QLatin1Char(',')) {
            out.append({Token::Comma, QStringLiteral(",")});
            ++i;
        } else {
            // Two-character operators are checked first so "<=" is not read as "<" followed by
            // "=".
            const QString two = s.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("<=") ||
                two == QLatin1String(">=")) {
                out.append({Token::Op, two});
                i += 2;
            } else if (QStringLiteral("+-*/\\^&=<>").contains(c)) {
                out.append({Token::Op, QString(c)});
                ++i;
            } else {
                throw ParseError();
            }
        }
    }
    // The End token lets peek look past the last real token without a bounds check, and parseAll
    // uses it to reject leftovers.
    out.append(Token{Token::End, QString()});
    return out;
}

// Precedence climbing over Jet's operator levels, lowest first.
class Parser {
public:
    explicit Parser(QList<Token> tokens) : m_t(std::move(tokens)) {}

    QString parseAll();

private:
    const Token& peek() const { return m_t[m_pos]; }
    Token take() { return m_t[m_pos++]; }
    bool word(const char* w) const;
    bool op(const char* o) const;

    QString orExpr();
    QString andExpr();
    QString notExpr();
    QString compare();
    QString concat();
    QString additive();
    QString modulo();
    QString intDivision();
    QString multiplicative();
    QString unary();
    QString power();
    QString primary();

    QList<Token> m_t;
    qsizetype m_pos = 0;
};

// Text left after a complete expression, as the second 1 in "1 1", is an error.
QString Parser::parseAll() {
    QString e = orExpr();
    if (peek().kind != Token::End)
        throw ParseError();
    return e;
}

// Keywords match without regard to case, so And, AND and and read the same.
bool Parser::word(const char* w) const {
    return peek().kind == Token::Word &&
           peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

bool Parser::op(const char* o) const {
    return peek().kind == Token::Op && peek().text == QLatin1String(o);
}

QString Parser::orExpr() {
    QString l = andExpr();
    while (word("or")) {
        take();
        // Folds left to right: "a Or b Or c" gives ((a OR b) OR c).
        l = QStringLiteral("(%1 OR %2)").arg(l, andExpr());
    }
    return l;
}

QString Parser::andExpr() {
    QString l = notExpr();
    while (word("and")) {
        take();
        l = QStringLiteral("(%1 AND %2)").arg(l, notExpr());
    }
    return l;
}

QString Parser::notExpr() {
    // Not binds looser than comparisons, so "Not a = b" negates the whole comparison; the
    // recursive call lets "Not Not x" nest.
    if (word("not")) {
        take();
        return QStringLiteral("(NOT %1)").arg(notExpr());
    }
    return compare();
}

// The loop chains comparisons left to right: "a < b = c" gives ((a < b) = c).
QString Parser::compare() {
    QString l = concat();
    for (;;) {
        if (peek().kind == Token::Op &&
            QStringList({"=", "<>", "<", ">", "<=", ">="}).contains(peek().text)) {
            const QString o = take().text;
            l = QStringLiteral("(%1 %2 %3)").arg(l, o, concat());
        } else if (word("between")) {
            take();
            const QString low = concat();
            // The And of Between is consumed here; the bounds are read with concat, below andExpr,
            // so that And is never taken as a logical operator.
            if (!word("and"))
                throw ParseError();
            take();
            l = QStringLiteral("(%1 BETWEEN %2 AND %3)").arg(l, low, concat());
        } else if (word("like")) {
            take();
            l = QStringLiteral("(%1 LIKE %2)").arg(l, concat());
        } else if (word("is")) {
            take();
            bool negate = false;
            if (word("not")) {
                take();
                negate = true;
            }
            if (!word("null"))
                throw ParseError();
            take();
            // Only Is Null and Is Not Null are accepted after Is.
            l = QStringLiteral("(%1 IS %2NULL)")
                    .arg(l, negate ? QStringLiteral("NOT ") : QString());
        } else {
            return l;
        }
    }
}

QString Parser::concat() {
    QString l = additive();
    while (op("&")) {
        take();
        // Goes through jet_concat rather than SQLite's ||, which yields NULL when either side is
        // NULL.
        l = QStringLiteral("jet_concat(%1, %2)").arg(l, additive());
    }
    return l;
}

QString Parser::additive() {
    QString l = modulo();
    while (op("+") || op("-")) {
        const QString o = take().text;
        const QString r = modulo();
        // "+" becomes jet_add because Jet's plus also joins two texts; minus keeps SQLite's own
        // operator.
        l = o == QLatin1String("+") ? QStringLiteral("jet_add(%1, %2)").arg(l, r)
                                    : QStringLiteral("(%1 - %2)").arg(l, r);
    }
    return l;
}

QString Parser::modulo() {
    QString l = intDivision();
    while (word("mod")) {
        take();
        // Both sides are rounded and cast to INTEGER first: 7.6 Mod 3 works on 8 and 3 and gives
        // 2.
        l = QStringLiteral("(CAST(round(%1) AS INTEGER) % CAST(round(%2) AS INTEGER))")
                .arg(l, intDivision());
    }
    return l;
}

QString Parser::intDivision() {
    QString l = multiplicative();
    while (op("\\")) {
        take();
        l = QStringLiteral("(CAST(round(%1) AS INTEGER) / CAST(round(%2) AS INTEGER))")
                .arg(l, multiplicative());
    }
    return l;
}

QString Parser::multiplicative() {
    QString l = unary();
    while (op("*") || op("/")) {
        const QString o = take().text;
        const QString r = unary();
        l = o == QLatin1String("*")
                ? QStringLiteral("(%1 * %2)").arg(l, r)
                : QStringLiteral("(CAST(%1 AS %3) / %2)").arg(l, r, SqlDialect::floatType());
    }
    return l;
}

QString Parser::unary() {
    // Unary minus binds tighter than * but looser than ^, so "-2 ^ 2" becomes (-pow(2, 2)); unary
    // plus is dropped from the output.
    if (op("-")) {
        take();
        return QStringLiteral("(-%1)").arg(unary());
    }
    if (op("+")) {
        take();
        return unary();
    }
    return power();
}

QString Parser::power() {
    QString l = primary();
    while (op("^")) {
        take();
        // Left-associative: "2 ^ 3 ^ 2" gives pow(pow(2, 3), 2).
        l = QStringLiteral("pow(%1, %2)").arg(l, primary());
    }
    return l;
}

QString Parser::primary() {
    const Token t = take();
    switch (t.kind) {
    case Token::Number:
        return t.text;
    case Token::String:
        return sqlString(t.text);
    case Token::Date:
        return dateLiteral(t.text);
    case Token::Name:
        // A server knows no [name]: the same column in double quotes.
        if (SqlDialect::currentEngine() == SqlDialect::Engine::Server)
            return SqlDialect::quoteIdentifier(t.text.mid(1, t.text.size() - 2));
        return t.text;
    case Token::LParen: {
        // A parenthesized expression restarts at the lowest level and keeps its own parentheses in
        // the output.
        const QString e = orExpr();
        if (take().kind != Token::RParen)
            throw ParseError();
        return QLatin1Char('(') + e + QLatin1Char(')');
    }
    case Token::Word: {
        if (t.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("NULL");
        // True becomes -1 and False 0, the numbers Jet uses for them.
        if (t.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("-1");
        if (t.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("0");
        // A word not followed by '(' passes through as it stands, as a bare column name.
        if (peek().kind != Token::LParen)
            return t.text;
        take();
        QStringList args;
        // Arguments are full expressions separated by commas; an empty list gives name().
        if (peek().kind != Token::RParen) {
            args.append(orExpr());
            while (peek().kind == Token::Comma) {
                take();
                args.append(orExpr());
            }
        }
        if (take().kind != Token::RParen)
            throw ParseError();
        return SqlDialect::quoteIdentifier(t.text) + QLatin1Char('(') +
               args.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    default:
        throw ParseError();
    }
}

} // namespace

QString JetExpression::toSql(const QString& expression) {
    try {
        // Only ParseError is translated; other exceptions raised while building the text pass
        // through unchanged.
        return Parser(tokenize(expression)).parseAll();
    } catch (const ParseError&) {
        // Handed on as it stands, the text would run as SQL of its own.
        throw AppError(QStringLiteral("计算字段的表达式有误：") + expression);
    }
}
