#include "core/JetExpression.h"
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class JetExpressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TdmMain::openConnection(DbFileName));
        // toName is declared nocase so that [toName] = 'ZHANG' yields 1. note holds the text '12'
        // so that + can be seen to treat numeric text as a number.
        ExecSQL("create table t (toName varchar(50) collate nocase, toCity varchar(50), a integer, "
                "price numeric, shipType integer, note varchar(10))");
        // shipType is null on purpose. + with a null yields null, while & drops it, and the cases
        // below rely on both.
        ExecSQL("insert into t values ('Zhang', '北京', 2, 1.5, null, '12')");
    }
    void TearDown() override { TdmMain::closeConnection(); }

    QVariant eval(const QString& expression) {
        // The translation is parenthesised so that its operators cannot bind with the surrounding
        // select.
        QSqlQuery q = OpenQuery("select (" + JetExpression::toSql(expression) + ") from t");
        EXPECT_TRUE(q.next());
        return q.value(0);
    }
    TempAppDir dir;
};

TEST_F(JetExpressionTest, CalculatedColumnsMeanWhatTheyMeantInJet) {
    struct Case {
        const char* expression;
        QVariant expected; // null QVariant = SQL null
    };
    const Case cases[] = {
        {"[toName]+[toCity]", QStringLiteral("Zhang北京")},
        {"[toName] + \"-\" + [note]", QStringLiteral("Zhang-12")},
        {"[a]+1", 3},
        {"[note]+1", 13},
        {"[price]+[a]", 3.5},
        {"[toName]+[shipType]", QVariant()},
        {"[toName] & [shipType] & 5", QStringLiteral("Zhang5")},
        {"7/2", 3.5},
        {"7\\2", 3},
        {"7 mod 3", 1},
        {"1 + 2 * 3", 7},
        {"-2^2", -4.0},
        {"(1 + 2) * 3", 9},
        {"iif([shipType] is null, 'none', cstr([shipType]))", QStringLiteral("none")},
        {"iif([a] > 1 and not [toName] like 'z%', 'x', 'y')", QStringLiteral("y")},
        {"Left([toName], 2) + Right('abc', 1) + mid([toCity], 2, 1)", QStringLiteral("Zhc京")},
        {"#2024-3-5#", QStringLiteral("2024-03-05 00:00:00")},
        {"#2024/3/5 7:08#", QStringLiteral("2024-03-05 07:08:00")},
        {"'it''s' & \"say \"\"hi\"\"\"", QStringLiteral("it'ssay \"hi\"")},
        {"[toName] = 'ZHANG'", 1},
        {"[a] between 1 and 3 and [a] <> 3", 1},
    };
    for (const Case& c : cases) {
        const QVariant got = eval(QString::fromUtf8(c.expression));
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.expression;
        // Doubles are compared with a tolerance. Everything else is compared as text, so an
        // integer 3 and the string "3" match.
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble()) << c.expression;
        else
            EXPECT_EQ(got.toString(), c.expected.toString()) << c.expression;
    }
    // Text that is not numeric plus a number raises AppError instead of yielding a value. Compare
    // [note]+1, where '12' becomes 13.
    EXPECT_THROW(eval("[toName] + 1"), AppError);
}

TEST_F(JetExpressionTest, AnExpressionThatDoesNotParseIsAnErrorNotSql) {
    for (const char* bad : {"1) from t; drop table t; select (1", "[a] +", "[a] between 1", "'open",
                            "[a] ; [b]", "select [a] from t"}) {
        try {
            JetExpression::toSql(QString::fromUtf8(bad));
            ADD_FAILURE() << "passed: " << bad;
        } catch (const AppError& e) {
            // Every rejection carries the fixed calculated-field message prefix.
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("计算字段的表达式有误："))) << bad;
        }
    }
    // The table is still there, so none of the rejected inputs ran as statements.
    EXPECT_TRUE(TableExists("t"));
}

TEST_F(JetExpressionTest, UpdatesOfTheStagingRowUseTheTranslation) {
    // The same translation works inside an update: '12' plus 2 stores 14.
    ExecSQL("update t set note = (" + JetExpression::toSql("[note] + [a]") + ")");
    EXPECT_THROW(ExecSQL("update t set note = (" + JetExpression::toSql("[toName] + [a]") + ")"),
                 AppError);
    QSqlQuery q = OpenQuery("select note from t");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "14"); // Zhang is no number: that update was refused
    // & joins text with a number, so this update succeeds where + was refused.
    ExecSQL("update t set note = (" + JetExpression::toSql("[toName] & [a]") + ")");
    q = OpenQuery("select note from t");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Zhang2");
}

} // namespace
