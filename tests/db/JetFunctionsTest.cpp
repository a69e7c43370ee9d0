/*
 * Checks the Jet-style scalar functions registered on the SQLite connection: mid, left, right,
 * len, instr, iif, nz, val, the date parts, date() and now(). It also checks how statement errors
 * surface as AppError and how the connection opens and closes. DbTest opens a connection in a
 * temporary application folder before each test and closes it afterwards. scalar runs one query
 * and returns the first column of its first row. The connection test outside the fixture checks a
 * failed open, the closed state, parameter binding and the stored text form of a date-time.
 */
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TdmMain::openConnection(DbFileName)); }
    void TearDown() override { TdmMain::closeConnection(); }
    TempAppDir dir;
};

QVariant scalar(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q = OpenQuery(sql, values);
    // An empty result counts as a test failure here rather than being returned silently.
    EXPECT_TRUE(q.next()) << sql.toStdString();
    return q.value(0);
}

using JetFunctionsTest = DbTest;

TEST_F(JetFunctionsTest, FunctionsCountCharactersAndFollowJet) {
    struct Case {
        const char* sql;
        QVariant expected;
    };
    // Positions count characters, not bytes. mid('收件人ABC', 2, 3) starts at the second character
    // and takes three, giving 件人A. A start past the end gives empty text, and cstr drops a zero
    // fraction. instr ignores case, so 'ab' is found at 4. A leading number in instr sets where
    // the search starts, so instr(5, 'abcabc', 'b') finds the second b at 5.
    const Case cases[] = {
        {"select mid('收件人ABC', 2, 3)", QStringLiteral("件人A")},
        {"select mid('收件人ABC', 3)", QStringLiteral("人ABC")},
        {"select mid('abc', 5, 2)", QString()},
        {"select left('收件人ABC', 2)", QStringLiteral("收件")},
        {"select left('ab', 9)", QStringLiteral("ab")},
        {"select right('收件人ABC', 4)", QStringLiteral("人ABC")},
        {"select len('收件人ABC')", 6},
        {"select cstr(12)", QStringLiteral("12")},
        {"select cstr(1.5)", QStringLiteral("1.5")},
        {"select cstr(3.0)", QStringLiteral("3")},
        {"select iif(1 > 2, 'a', 'b')", QStringLiteral("b")},
        {"select iif(null, 'a', 'b')", QStringLiteral("b")},
        {"select iif(2 > 1, 7, 'b')", 7},
        {"select instr('收件人ABC', 'ab')", 4},
        {"select instr(5, 'abcabc', 'b')", 5},
        {"select instr('abc', 'z')", 0},
        {"select ucase('abc收')", QStringLiteral("ABC收")},
        {"select lcase('ABC')", QStringLiteral("abc")},
        {"select val('12.5kg')", 12.5},
        {"select nz(null, 3)", 3},
        {"select year('2024-02-29 10:11:12') * 10000 + month('2024-02-29 10:11:12') * 100 + "
         "day('2024-02-29 10:11:12')",
         20240229},
    };
    for (const Case& c : cases) {
        const QVariant got = scalar(QString::fromUtf8(c.sql));
        // Results are compared as text, so the integer 7 from iif matches whatever type the
        // expected value holds.
        EXPECT_EQ(got.toString(), c.expected.toString()) << c.sql;
    }
    // A null argument passes through as null instead of raising an error.
    EXPECT_TRUE(scalar("select mid(null, 1, 2)").isNull());
    // left/right stay join words where they are not calls.
    ExecSQL("create table a (k, v)");
    ExecSQL("create table b (k, w)");
    ExecSQL("insert into a values (1, 'Left-Right')");
    // Only left( and right( written as calls act as the functions. The left join, the ' left('
    // inside the literal and the right( in the trailing comment are left as they are. right(a.v,
    // 5) gives Right, and Left (v, 4), with its space before the parenthesis, still gives Left.
    EXPECT_EQ(scalar("select right(a.v, 5) || Left (v, 4) || ' left(' from a left join b on "
                     "a.k = b.k -- right(")
                  .toString(),
              "RightLeft left(");
}

TEST_F(JetFunctionsTest, NowAndDateAreStoredTextOfToday) {
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // With no arguments, date() gives today at midnight in the yyyy-MM-dd HH:mm:ss text form.
    EXPECT_EQ(scalar("select date()").toString(), today + " 00:00:00");
    const QString now = scalar("select now()").toString();
    EXPECT_TRUE(QDateTime::fromString(now, "yyyy-MM-dd HH:mm:ss").isValid()) << now.toStdString();
    // The second clause lets the test pass when midnight falls between reading today and calling
    // now().
    EXPECT_TRUE(now.startsWith(today) || now > today);
    // The built-in date(...) with arguments keeps working beside date().
    EXPECT_EQ(scalar("select date('2024-01-31', '+1 day')").toString(), "2024-02-01");
}

TEST_F(JetFunctionsTest, StatementErrorsAreThrownWithTheDriverMessage) {
    EXPECT_THROW(ExecSQL("select * from missing_table"), AppError);
    // A start of 0 in mid is an error raised by the function, and it surfaces as AppError when the
    // query is opened.
    EXPECT_THROW(OpenQuery("select mid('a', 0)"), AppError);
    try {
        ExecSQL("create table t (a)");
        ExecSQL("create table t (a)");
        FAIL();
    } catch (const AppError& e) {
        // The error text carries the driver's own message.
        EXPECT_TRUE(e.text().contains("already exists")) << e.what();
    }
}

TEST_F(JetFunctionsTest, TheFunctionsLandInTheLibraryQtUses) {
    // The functions are registered through the driver's handle; that only
    // works when Qt's plugin and this program share one libsqlite3.
    EXPECT_EQ(scalar("select sqlite_version()").toString(),
              QString::fromLatin1(sqlite3_libversion()));
#ifdef Q_OS_LINUX
    // On Linux, the process's memory maps are scanned. Each line naming libsqlite3 is cut to the
    // path that starts at its first slash, and the paths are collected in a set.
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    QSet<QString> libs;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("libsqlite3"))
            libs.insert(QString::fromLocal8Bit(line.mid(line.indexOf('/'))));
    // Exactly one distinct libsqlite3 file may be mapped.
    EXPECT_EQ(libs.size(), 1) << QStringList(libs.values()).join(", ").toStdString();
#endif
}

TEST(ConnectionTest, OpenCloseAndFailure) {
    TempAppDir dir;
    QString error;
    // A folder that does not exist makes the open fail and fills error.
    EXPECT_FALSE(TdmMain::openConnection(dir.file("no/such/folder/x.db"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(TdmMain::isOpen());
    EXPECT_NO_THROW(ExecSQL("create table never (a)")); // nothing runs while closed
    // Queries, unlike statements, throw while the connection is closed.
    EXPECT_THROW(OpenQuery("select 1"), AppError);
    ASSERT_TRUE(TdmMain::openConnection(DbFileName, &error));
    EXPECT_TRUE(TdmMain::isOpen());
    ExecSQLParams("create table p (a text, d text)", {});
    // The quote and semicolons are bound as a value, so the lookup below finds the row by the same
    // text and table p is untouched.
    ExecSQLParams("insert into p values (?, ?)", {QStringLiteral("x'; drop table p; --"),
                                                  QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))});
    QSqlQuery q =
        OpenQuery("select a, d from p where a = ?", {QStringLiteral("x'; drop table p; --")});
    ASSERT_TRUE(q.next());
    // A bound QDateTime is stored as yyyy-MM-dd HH:mm:ss text.
    EXPECT_EQ(q.value(1).toString(), "2024-03-05 07:08:09");
    TdmMain::closeConnection();
    EXPECT_FALSE(TdmMain::isOpen());
}

} // namespace
