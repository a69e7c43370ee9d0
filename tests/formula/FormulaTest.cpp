/*
 * Drives the formula evaluator through a sample waybill that holds data items, page and total
 * sums, and a resolver that records each call it gets. Each case runs in a fresh Waybill and
 * compares the output text. Text results carry a leading single quote, numbers from an operation
 * get five decimals unless a format is given, and syntax errors come back as "#语法", while
 * conversion failures and oversized results throw AppError. The last tests cover FormulaUsesSums
 * and the argument-stepping helpers EvaluateArgument and SkipArgument directly.
 */
#include "printing/formula/Formula.h"
#include "core/AppError.h"
#include "printing/formula/ChineseNumerals.h"
#include "printing/formula/FormulaEvaluator.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// Data items of a sample waybill as the print form hands them over.
struct Waybill {
    // A leading single quote marks a value as text. Unquoted values are read as numbers, so
    // "运费*数量" gives 12.5 × 3 = 37.50000. The name "收件 人" holds a space to show that item names may
    // contain one.
    QMap<QString, QString> items{
        {QStringLiteral("运费"), QStringLiteral("12.5")},
        {QStringLiteral("数量"), QStringLiteral("3")},
        {QStringLiteral("收件 人"), QStringLiteral("'张三")},
        {QStringLiteral("发货日期"), QStringLiteral("'2008-01-20")},
        {QStringLiteral("编号"), QStringLiteral("007")},
    };
    // Lets tests prove which branches of IF and CASE were evaluated and exactly what name and
    // format text reached the resolver.
    QStringList calls; // "name|format" of every resolver call, in order
    // Keys join the function name and the item with '@'. Count keys have nothing after the '@'.
    SumList sums;

    Waybill() {
        sums.setValue(QStringLiteral("SumByPage@运费"), QStringLiteral("10"));
        sums.setValue(QStringLiteral("SumByTotal@运费"), QStringLiteral("25.5"));
        sums.setValue(QStringLiteral("CountByPage@"), QStringLiteral("3"));
        sums.setValue(QStringLiteral("CountByTotal@"), QStringLiteral("8"));
    }

    // Any name starting with "FOO(" answers "foo", so tests can see that an unknown call reaches
    // the resolver as one piece with its arguments. A name not in items answers "'?".
    FormulaResolver resolver() {
        return [this](const QString& name, const QString& format) {
            calls << name + u'|' + format;
            if (name.startsWith(u"FOO("))
                return QStringLiteral("foo");
            return items.value(name, QStringLiteral("'?"));
        };
    }

    QString eval(const QString& formula, const QString& format = {}, bool dataOnly = false) {
        // Starts as "<untouched>" so that a path leaving the output unset shows up in the
        // comparison.
        QString result = QStringLiteral("<untouched>");
        // The lambda from resolver() captures this, so the Waybill must outlive the evaluation.
        EvaluateFormula(formula, format, &sums, result, dataOnly, resolver());
        return result;
    }
};

struct Case {
    const char* formula;
    const char* expected;
    const char* format = "";
};

// A fresh Waybill per case keeps recorded calls and edited items from leaking into later cases.
void checkAll(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        Waybill w;
        EXPECT_EQ(w.eval(QString::fromUtf8(c.formula), QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.expected))
            << "formula: " << c.formula << "  format: " << c.format;
    }
}

} // namespace

TEST(Formula, OperatorsOnStringsAndNumbers) {
    // Quoted digits still multiply ("'6'*'2'" gives 12) but compare as text ("'2'<'10'" is FALSE).
    // "=" accepts "'abc'" against "'ab'" where "==" does not. Division by zero gives 0. A lone
    // literal such as "007" or "1e2" comes back as written, since only an operation reformats.
    checkAll({
        {"=1+2", "3.00000"},
        {"1+2", "3.00000"},
        {"", ""},
        {"   ", ""},
        {"'abc'='ab'", "'TRUE"},
        {"'abc'=='ab'", "'FALSE"},
        {"'a'=''", "'TRUE"},
        {"'a'+'b'", "'ab"},
        {"'a'-'b'", "'a-b"},
        {"'a'-''", "'a"},
        {"'it''s'", "'it's"},
        {"'a '+'b'", "'a b"},
        {"10/0", "0"},
        {"1/3", "0.33333"},
        {"-2/3", "-0.66667"},
        {"'6'*'2'", "12.00000"},
        {"'x'*2", "#语法"},
        {"'5'+1", "6.00000"},
        {"2<10", "'TRUE"},
        {"'2'<'10'", "'FALSE"},
        {"'张'>'李'", "'TRUE"}, // GBK order, not Unicode order
        {"1=1.0", "'TRUE"},
        {"1==1.00", "'TRUE"},
        {"1<>1", "'FALSE"},
        {"'a'<>'b'", "'TRUE"},
        {"1<=1", "'TRUE"},
        {"2>=3", "'FALSE"},
        {"1|0", "'TRUE"},
        {"0|0", "'FALSE"},
        {"'true'&1", "'TRUE"},
        {"'yes'|0", "'FALSE"},
        {"true", "'TRUE"},
        {"False", "'FALSE"},
        {"007", "007"},
        {"1e2", "1e2"},
        {"1\r\n+2", "3.00000"},
    });
}

TEST(Formula, ArithmeticIsExactToThePrintedDecimals) {
    // The results are exact decimals, not binary floating point: 0.1+0.2 prints 0.30000. A half at
    // the sixth decimal rounds away from zero on both signs (±1.000005 → ±1.00001). Eighteen
    // integer digits still print plainly (1e17*9), but nineteen switch to exponent form with
    // seventeen decimals (1e17*10 → 1.00000000000000000E+18).
    checkAll({
        {"0.1+0.2", "0.30000"},
        {"1.005*1000", "1005.00000"},
        {"2.675*100", "267.50000"},
        {"1.15*3", "3.45000"},
        {"1.000005+0", "1.00001"},
        {"-1.000005+0", "-1.00001"},
        {"0.000001-0.000002", "0.00000"},
        {"99999999999999999-1", "99999999999999998.00000"},
        {"1e17*9", "900000000000000000.00000"},
        {"1e17*10", "1.00000000000000000E+18"},
        {"-1.5e20/2", "-7.50000000000000000E+19"},
    });
}

TEST(Formula, PrecedenceSignsAndParentheses) {
    // A sign may open an expression or a parenthesis only, so "2*-3" and "--1" fail. A minus
    // before text is dropped ("-'abc'" gives 'abc). Comparisons bind looser than "&" and "|", and
    // parentheses alone do not reformat, so "((((1))))" stays "1".
    checkAll({
        {"2+3*4", "14.00000"},
        {"(2+3)*4", "20.00000"},
        {"10-2-3", "5.00000"},
        {"12/4/3", "1.00000"},
        {"-2+3", "1.00000"},
        {"-2*3", "-6.00000"},
        {"+5", "5.00000"},
        {"(-2)*3", "-6.00000"},
        {"-'abc'", "'abc"},
        {"-'a'+'b'", "'ab"},
        {"(1>0)&(2>1)", "'TRUE"},
        {"1>0 & 1", "#语法"}, // reads 1 > (0 & 1): a truth value is no number
        {"1+2>2", "'TRUE"},
        {"((((1))))", "1"},
        {"2*-3", "#语法"},
        {"2+", "#语法"},
        {"*2", "#语法"},
        {"=", "#语法"},
        {"1,2", "#语法"},
        {"1,", "#语法"},
        {"(1+2", "#语法"},
        {"1+2)", "#语法"},
        {"()", "#语法"},
        {"(1)(2)", "#语法"},
        {"'a' 'b'", "#语法"},
        {"'a'b", "#语法"},
        {"'abc", "#语法"},
        {"1 < = 2", "#语法"},
        {"--1", "#语法"},
    });
}

TEST(Formula, DataItemsGoToTheResolver) {
    checkAll({
        {"运费", "12.5"},
        {"运费 + 1", "13.50000"},
        {"运费*数量", "37.50000"},
        {"收件 人", "'张三"},
        {"收件 人+'先生'", "'张三先生"},
        {"编号", "007"},
        {"FOO(1, 2)", "'foo"},
        {"IF(运费>10,'贵','便宜')", "'贵"},
    });

    // The recorded calls show that the item name is trimmed and passed with the formula's format,
    // "0.00". An unknown call gets its text from the name up to the closing parenthesis, spaces
    // kept, with an empty format. The 运费 inside it is not resolved separately.
    Waybill w;
    w.eval(QStringLiteral(" 收件 人 + FOO( 运费 ,'x')"), QStringLiteral("0.00"));
    EXPECT_EQ(w.calls,
              QStringList({QStringLiteral("收件 人|0.00"), QStringLiteral("FOO( 运费 ,'x'|")}));

    // Without a resolver, an item or an unknown function gives "#语法", even as the chosen branch of
    // IF. Pure arithmetic still works, and a null sums pointer is accepted.
    QString result;
    for (const char* formula : {"运费", "FOO(1)", "IF(1,运费,2)"}) {
        EvaluateFormula(QString::fromUtf8(formula), {}, nullptr, result, false, {});
        EXPECT_EQ(result, QStringLiteral("#语法")) << formula;
    }
    EvaluateFormula(QStringLiteral("1+1"), {}, nullptr, result, false, {});
    EXPECT_EQ(result, QStringLiteral("2.00000"));
}

TEST(Formula, IfAndCaseEvaluateOnlyTheChosenValue) {
    // A text condition counts as true only for a spelling of true, so 'x' picks the else value. IF
    // needs three arguments. CASE truncates its index (1.9 → 1), takes text as 0, gives empty text
    // when out of range, and turns a chosen number into text ("'2"), while IF returns it
    // unchanged.
    checkAll({
        {"IF(1,'a',1/0)", "'a"},
        {"IF('x','a','b')", "'b"},
        {"if('True','a','b')", "'a"},
        {"IF(1>2,'a','b')", "'b"},
        {"IF(TRUE,1,2)", "1"},
        {"IF(0,'a,b','c''d')", "'c'd"},
        {"IF(0,(1,2),3)", "3"},
        {"IF(0,'a')", "#语法"},
        {"IF(收件 人,'a','b')", "'b"},
        {"CASE(1,'a','b','c')", "'b"},
        {"CASE(0,'a','b')", "'a"},
        {"CASE(1.9,'a','b')", "'b"},
        {"CASE('x','a','b')", "'a"},
        {"CASE(5,'a','b')", "'"},
        {"CASE(1,'a',2)", "'2"},
    });

    Waybill w;
    // A value that is neither a number nor quoted text makes the condition a syntax error.
    w.items[QStringLiteral("乱码")] = QStringLiteral("x y");
    EXPECT_EQ(w.eval(QStringLiteral("IF(乱码,1,2)")), QStringLiteral("#语法"));
    w.calls.clear();
    EXPECT_EQ(w.eval(QStringLiteral("IF(1,运费,数量)")), QStringLiteral("12.5"));
    EXPECT_EQ(w.eval(QStringLiteral("IF(0,运费,数量)")), QStringLiteral("3"));
    EXPECT_EQ(w.eval(QStringLiteral("CASE(2,运费,收件 人,数量)")), QStringLiteral("'3"));
    // Three formulas, three calls: only the chosen value is resolved, never the skipped branches.
    EXPECT_EQ(w.calls, QStringList({QStringLiteral("运费|"), QStringLiteral("数量|"),
                                    QStringLiteral("数量|")}));
}

TEST(Formula, NumberFunctions) {
    // LEVEL counts thresholds in order until one exceeds the value: 1, 3 ≤ 5, 7 > 5 gives 2, while
    // 7, 1 stops at once with 0. ROUND works on exact decimals, rounds halves away from zero, and
    // takes negative digits for tens and hundreds. A format then reformats the result: 2.68 under
    // "0.0" prints 2.7. MAX() of nothing is 0, and a text sum such as '10' still counts as a
    // number.
    checkAll({
        {"LEVEL(5,1,3,7)", "'2"},
        {"LEVEL(5)", "'0"},
        {"LEVEL(5,7,1)", "'0"},
        {"LEVEL(5,1,'a')", "#语法"},
        {"ROUND(2.675,2)", "'2.68000"},
        {"ROUND(1.005,2)", "'1.01000"},
        {"ROUND(0.285,2)", "'0.29000"},
        {"ROUND(1.45,1)", "'1.50000"},
        {"ROUND(1.15*3,1)", "'3.50000"},
        {"ROUND(2.5)", "'3.00000"},
        {"ROUND(-2.5)", "'-3.00000"},
        {"ROUND(1234,-2)", "'1200.00000"},
        {"ROUND(1250,-2)", "'1300.00000"},
        {"ROUND(1.234567,9)", "'1.23460"},
        {"ROUND(2.675,2)", "'2.7", "0.0"},
        {"ROUND('a',2)", "#语法"},
        {"MAX(1,5,3)", "'5.00000"},
        {"MIN(1,5,-3)", "'-3.00000"},
        {"MAX()", "'0.00000"},
        {"MAX(1,'a')", "#语法"},
        {"MAX(1,,2)", "#语法"},
        {"MAX(SumByPage(运费),2)", "'10.00000"},
        {"MAX(1,2)", "'2.00", "0.00"},
    });
}

TEST(Formula, SumsAndCounts) {
    // XIAOJI and LEIJI read the same page and total sums. A missing sum yields empty text, not an
    // error. Two sums added directly are both text, so they join to "'1010". Adding 0 first makes
    // the left side the number 10, and then 10+'10' = 20.
    checkAll({
        {"SumByPage(运费)", "'10"},
        {"sumbypage( 运费 )", "'10"},
        {"XIAOJI(运费)", "'10"},
        {"SumByTotal(运费)", "'25.5"},
        {"LEIJI(运费)", "'25.50", "0.00"},
        {"SumByPage(无此项)", "'"},
        {"CountByPage()", "'3"},
        {"CountByTotal()", "'8"},
        {"CountByPage(x)", "'"},
        {"SumByPage(运费)+SumByPage(运费)", "'1010"},
        {"SumByPage(运费)+0+SumByPage(运费)", "20.00000"},
        {"SUMBYPAGE('a)", "#语法"},
    });

    // Sum keys match regardless of case, and a later write replaces the earlier entry. Without a
    // sums pointer a sum reads as empty text.
    SumList sums;
    sums.setValue(QStringLiteral("SumByPage@ABC"), QStringLiteral("1"));
    sums.setValue(QStringLiteral("sumbypage@abc"), QStringLiteral("2"));
    EXPECT_EQ(sums.lines(), QStringList{QStringLiteral("sumbypage@abc=2")});
    EXPECT_EQ(sums.value(QStringLiteral("SUMBYPAGE@Abc")), QStringLiteral("2"));
    EXPECT_FALSE(sums.contains(QStringLiteral("SumByPage@AB")));
    QString result;
    EvaluateFormula(QStringLiteral("SumByPage(abc)"), {}, nullptr, result, false, {});
    EXPECT_EQ(result, QStringLiteral("'"));
}

// The print engine keeps counts and sums only for templates whose formulas
// read them, so a call that is missed here prints a zero sum.
TEST(Formula, SumCallsAreFoundInFormulas) {
    // A sum name counts only as a whole word followed by "(", even with a space before it. Letters
    // glued before or after it, or a missing parenthesis, do not count.
    const struct {
        const char* formula;
        bool usesSums;
    } cases[] = {
        {"SumByPage(运费)", true},
        {"sumbypage (运费)", true},
        {"SMALLTOBIG(LEIJI(运费))", true},
        {"'合计'+XIAOJI(运费)", true},
        {"SumByTotal(运费)*2", true},
        {"CountByPage()", true},
        {"IF(1=1,CountByTotal(),0)", true},
        {"收件人", false},
        {"SumByPage", false},
        {"我的SumByPage(运费)", false},
        {"SumByPageX(运费)", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormulaUsesSums(QString::fromUtf8(c.formula)), c.usesSums) << c.formula;
}

TEST(Formula, TextFunctionsCountGbkBytes) {
    // SUBSTR is 1-based and counts GBK bytes, two per Chinese character here. Taking 4 bytes from
    // byte 2 of "收件人ABC" covers bytes 2–5, cuts 收 and 人 in half, and keeps only 件. SPACER keeps a
    // surrogate pair whole. A number is formatted before spacing, so 12.5 under "0.00" becomes
    // 1|2|.|5|0.
    checkAll({
        {"SPACER('收件人',' ')", "'收 件 人"},
        {"SPACER(123,'-')", "'1-2-3"},
        {"SPACER(运费,'|')", "'1|2|.|5|0", "0.00"},
        {"SPACER('',' ')", "'"},
        {"SPACER('a😀b','.')", "'a.😀.b"},
        {"SUBSTR('收件人ABC',3,4)", "'件人"},
        {"SUBSTR('收件人ABC',2,4)", "'件"}, // both ends cut a character in two
        {"SUBSTR('收件人ABC',6,3)", "'AB"},
        {"SUBSTR('abc',2,5)", "'bc"},
        {"SUBSTR('abc',0,2)", "'ab"},
        {"SUBSTR('abc',4,1)", "'"},
        {"SUBSTR('abc',1,0)", "'"},
        {"SUBSTR(收件 人,1,2)", "'张"},
    });
}

TEST(Formula, ChineseCapitals) {
    // Formats such as "#,##0.00" or a quoted currency sign do not change the words. The DateToChi
    // format works with or without quotes.
    checkAll({
        {"SMALLTOBIG(1005)", "'壹仟零伍元整"},
        {"SmallToBig(1+2)", "'叁元整"},
        {"SmallToBig(1+2)", "'叁元整", "0.00"},
        {"SmallToBig(运费)", "'拾贰元伍角整"},
        {"SmallToBig(1234.5)", "'壹仟贰佰叁拾肆元伍角整", "#,##0.00"},
        {"SmallToBig(1234.5)", "'壹仟贰佰叁拾肆元伍角整", "'¥'#,##0.00"},
        {"DateToChi(发货日期,'YYYY年MM月DD日')", "'贰零零捌年零壹月零贰拾日"},
        {"DateToChi(发货日期,'YYYY年M月D日')", "'贰零零捌年壹月贰拾日"},
        {"DateToChi(发货日期,YYYY年M月D日)", "'贰零零捌年壹月贰拾日"},
    });
    Waybill w;
    // The third argument of eval passes dataOnly through to the digit-by-digit form.
    EXPECT_EQ(w.eval(QStringLiteral("SmallToBig(123)"), {}, true), QStringLiteral("'壹贰叁零零"));
    EXPECT_EQ(w.eval(QStringLiteral("SmallToBig(123.4)"), {}, true), QStringLiteral("'壹贰叁肆零"));
}

TEST(Formula, ConversionFailuresEndThePrintJob) {
    // These failures throw AppError with a message for the user instead of yielding "#语法". A
    // missing SUBSTR length reports an empty integer.
    const struct {
        const char* formula;
        const char* message;
    } cases[] = {
        {"SMALLTOBIG('abc')", "“abc”不是有效的数值。"},
        {"SMALLTOBIG(收件 人)", "“张三”不是有效的数值。"},
        {"DateToChi('2008-1-20',YYYY)", "日期源串长度不对，应为十位长度。"},
        {"DateToChi('2008-xx-20',YYYY)", "“xx”不是有效的整数。"},
        {"DateToChi('2o08-01-20',YYYY)", "“2o08”不是有效的整数。"},
        {"SUBSTR('abc',a,1)", "“a”不是有效的整数。"},
        {"SUBSTR('abc',1)", "“”不是有效的整数。"},
        {"1e4000*1e4000", "数值超出范围。"},
    };
    for (const auto& c : cases) {
        Waybill w;
        try {
            w.eval(QString::fromUtf8(c.formula));
            ADD_FAILURE() << "no error for " << c.formula;
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.message)) << c.formula;
        }
    }
}

TEST(Formula, TextResultsHaveALengthLimit) {
    // Every level of SPACER multiplies the length by the separator's length.
    const QString sep = QStringLiteral("'%1'").arg(QString(99, u'-'));
    auto spacers = [&](int levels) {
        QString f = QStringLiteral("'abcdefghij'");
        for (int i = 0; i < levels; ++i)
            f = QStringLiteral("SPACER(%1,%2)").arg(f, sep);
        return f;
    };
    const QString oneLevel = spacers(1); // 10 + 9 * 99 characters
    const QString longText = QStringLiteral("'%1'").arg(QString(40000, u'x'));
    Waybill w;
    EXPECT_EQ(w.eval(oneLevel).size(), 1 + 10 + 9 * 99);
    // The left text holds 40000 x's and the right text 25536 x's (left(25537) keeps the opening
    // quote), giving exactly 65536 characters plus the text quote, which still passes.
    EXPECT_EQ(w.eval(longText + u'+' + longText.left(25537) + u'\'').size(), 1 + 65536);
    for (const QString& formula :
         {spacers(2), spacers(5), longText + u'+' + longText, longText + u'-' + longText}) {
        try {
            w.eval(formula);
            ADD_FAILURE() << "no error for " << formula.left(60).toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("公式结果超过65536个字符。"));
        }
    }
}

TEST(Formula, HostileInputEndsInSyntaxError) {
    // Plain parentheses 100000 deep still evaluate to "1", while 1000 nested MAX calls and 50000
    // unclosed parentheses end in "#语法" rather than a crash.
    const QString deepParens = QString(100000, u'(') + u'1' + QString(100000, u')');
    const QString deepCalls =
        QString(1000, u'x').replace(u'x', QStringLiteral("MAX(")) + u'1' + QString(1000, u')');
    const QString unclosed = QString(50000, u'(');
    Waybill w;
    EXPECT_EQ(w.eval(deepParens), QStringLiteral("1"));
    EXPECT_EQ(w.eval(deepCalls), QStringLiteral("#语法"));
    EXPECT_EQ(w.eval(unclosed), QStringLiteral("#语法"));
    EXPECT_EQ(w.eval(QStringLiteral("MAX(MAX(MAX(1,2),3),4)")), QStringLiteral("'4.00000"));
}

TEST(Formula, ArgumentStepping) {
    Waybill w;
    const FormulaResolver resolver = w.resolver();
    // The context holds a pointer to the local resolver, so it must not outlive it.
    const FormulaContext context{QString(), &w.sums, false, &resolver};

    QString rest = QStringLiteral("1+2, 'a' , 运费");
    // Each call consumes up to and past the next top-level comma and leaves the rest with its
    // leading space. The last argument empties rest.
    EXPECT_EQ(EvaluateArgument(rest, context), QStringLiteral("3.00000"));
    EXPECT_EQ(rest, QStringLiteral(" 'a' , 运费"));
    EXPECT_EQ(EvaluateArgument(rest, context), QStringLiteral("'a"));
    EXPECT_EQ(EvaluateArgument(rest, context), QStringLiteral("12.5"));
    EXPECT_EQ(rest, QString());

    rest = QStringLiteral("'a,b'',c', (1,F(2,3)), x");
    // Skipping honours quotes with doubled quotes inside them and nested parentheses, without
    // evaluating anything.
    SkipArgument(rest);
    EXPECT_EQ(rest, QStringLiteral(" (1,F(2,3)), x"));
    SkipArgument(rest);
    EXPECT_EQ(rest, QStringLiteral(" x"));
    SkipArgument(rest);
    EXPECT_EQ(rest, QString());

    for (const char* bad : {"'abc, d", "(1, 2", "1), 2"}) {
        rest = QString::fromUtf8(bad);
        // An unclosed quote, an unclosed parenthesis or a stray closing one throws EFmlEval, as
        // does evaluating an empty rest.
        EXPECT_THROW(SkipArgument(rest), EFmlEval) << bad;
    }
    rest = QString();
    EXPECT_THROW(EvaluateArgument(rest, context), EFmlEval);
}
