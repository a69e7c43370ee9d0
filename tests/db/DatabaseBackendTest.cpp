/*
 * Checks the database layer on SQLite and on a PostgreSQL server. It covers reading the database
 * ini, turning connection refusals into messages, case-insensitive text comparison, numbering of
 * inserted rows, byte column range, nested savepoints, the staging table, repeated schema
 * preparation, and JetExpression's translation of calculated columns. Tests built on
 * OnBothBackends run once per backend through TVM_ON_BOTH_BACKENDS and call PrepareDatabase
 * themselves. The real-server test skips itself when no test server is available.
 */
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/DatabaseConfig.h"
#include "core/JetExpression.h"
#include "core/SchemaUpgrade.h"
#include "core/ServerConnection.h"
#include "core/SqlEngine.h"
#include "core/SqlSavepoint.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"
#include "support/TwoBackends.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The file is closed when f goes out of scope.
void writeFile(const QString& name, const QByteArray& text) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(DatabaseConfigTest, ReadsTheIniAsShopsWriteIt) {
    TempAppDir dir;
    // With no ini file the program uses the SQLite file.
    EXPECT_FALSE(DatabaseConfig::read().isServer()) << "no file: the SQLite file";
    // Values carry padded comments after a semicolon. read() must strip them, so Driver reads as
    // QPSQL and SslMode as prefer.
    writeFile(DatabaseConfig::fileName(),
              "[DATABASE]\nDriver=QPSQL        ; QSQLITE (the default)\nHost=10.0.0.5\n"
              "Port=5433\nName=tovenmark\nUser=shop\nSslMode=prefer      ; passed to libpq\n");
    const DatabaseConfig c = DatabaseConfig::read();
    EXPECT_TRUE(c.isServer());
    EXPECT_EQ(c.host, "10.0.0.5");
    EXPECT_EQ(c.port, 5433);
    EXPECT_EQ(c.name, "tovenmark");
    EXPECT_EQ(c.user, "shop");
    EXPECT_EQ(c.sslMode, "prefer");
    // Without Driver the file means SQLite, whatever other keys it holds.
    writeFile(DatabaseConfig::fileName(), "[DATABASE]\nName=x\n");
    EXPECT_FALSE(DatabaseConfig::read().isServer()) << "no Driver key";
    // An unsupported driver, or a port that is not a number, is refused with an AppError rather
    // than falling back to SQLite.
    for (const char* bad : {"[DATABASE]\nDriver=QODBC\n", "[DATABASE]\nDriver=QPSQL\nPort=54a\n"}) {
        writeFile(DatabaseConfig::fileName(), bad);
        EXPECT_TRUE(AppErrorText([] { DatabaseConfig::read(); }).startsWith("数据库设置有误"))
            << bad;
    }
}

TEST(ServerConnectionTest, SaysWhichPartWasRefusedAndNeverThePassword) {
    DatabaseConfig c;
    c.host = QStringLiteral("db.shop");
    c.name = QStringLiteral("tovenmark");
    c.user = QStringLiteral("shop");
    struct Case {
        const char* libpq;
        const char* says;
    };
    // libpq's words as the server and the client library give them.
    const Case cases[] = {
        {"connection to server at \"10.0.0.5\", port 5432 failed: Connection refused",
         "无法连接数据库服务器“db.shop”"},
        {"could not translate host name \"db.shop\" to address: Name or service not known",
         "无法连接数据库服务器“db.shop”"},
        {"connection to server on socket \"/x/.s.PGSQL.5432\" failed: No such file or directory",
         "无法连接数据库服务器“db.shop”"},
        {"connection to server on socket \"/x\" failed: FATAL:  database \"tovenmark\" does not "
         "exist",
         "数据库服务器上没有数据库“tovenmark”"},
        {"FATAL:  role \"shop\" does not exist", "数据库服务器拒绝了用户“shop”："},
        {"FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"shop\"",
         "数据库服务器拒绝了用户“shop”："},
        {"FATAL:  password authentication failed for user \"shop\"",
         "数据库服务器拒绝了用户“shop”的密码"},
        {"fe_sendauth: no password supplied", "数据库服务器拒绝了用户“shop”的密码"},
    };
    // Refused connections, unresolvable names and missing sockets all name the configured host,
    // not the address in the message. A missing database names the database. An unknown role or a
    // pg_hba refusal names the user. A failed or missing password says the password was refused.
    for (const Case& k : cases) {
        const QString text = ServerConnection::refusalText(c, QString::fromUtf8(k.libpq));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(k.says))) << text.toStdString();
    }
    // The password passed as the third argument is kept out of the text even when the server
    // message quotes it.
    const QString withSecret = ServerConnection::refusalText(
        c, QStringLiteral("FATAL: password authentication failed for user \"s3cret!\""),
        QStringLiteral("s3cret!"));
    EXPECT_FALSE(withSecret.contains(QStringLiteral("s3cret!"))) << withSecret.toStdString();
}

TEST(ServerConnectionTest, ARealServerNamesTheRefusedPart) {
    if (!TestServerAvailable())
        GTEST_SKIP() << "no test server: scripts/test starts one (TVM_TEST_PG_HOST)";
    TempAppDir dir;
    ScratchServerDatabase scratch;
    struct Case {
        void (*spoil)(DatabaseConfig&);
        const char* says;
    };
    // Each case spoils one setting of a working scratch configuration and writes it to the ini, so
    // that openConnection fails at that step.
    const Case cases[] = {
        {[](DatabaseConfig& c) { c.host += QStringLiteral("-gone"); }, "无法连接数据库服务器"},
        {[](DatabaseConfig& c) { c.name = QStringLiteral("no_such_db"); },
         "数据库服务器上没有数据库“no_such_db”"},
        {[](DatabaseConfig& c) { c.user = QStringLiteral("nobody_here"); },
         "数据库服务器拒绝了用户“nobody_here”"},
    };
    for (const Case& k : cases) {
        DatabaseConfig c = scratch.config();
        k.spoil(c);
        WriteDatabaseIni(c);
        QString error;
        EXPECT_FALSE(TdmMain::openConnection(DbFileName, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(k.says))) << error.toStdString();
    }
    // Back on the scratch settings, the connection must open and report the server dialect.
    scratch.useForProgram();
    QString error;
    EXPECT_TRUE(TdmMain::openConnection(DbFileName, &error)) << error.toStdString();
    EXPECT_TRUE(SqlDialect::isServer(connMain()));
    TdmMain::closeConnection();
}

class DatabaseBackendTest : public OnBothBackends {};

TEST_P(DatabaseBackendTest, TextComparesWithoutCaseAndNewRowsAreNumbered) {
    TdmMain::PrepareDatabase();
    // ExecInsertSQL returns the new row's ID, and consecutive inserts are numbered one apart on
    // both backends.
    const QVariant first = ExecInsertSQL("insert into expressList(toName, shipType) values (?, ?)",
                                         {QStringLiteral("O'Brien"), 0});
    const QVariant second = ExecInsertSQL("insert into expressList(toName, shipType) values (?, ?)",
                                          {QStringLiteral("张三丰"), 0});
    EXPECT_EQ(second.toLongLong(), first.toLongLong() + 1);
    struct Case {
        const char* condition;
        const char* value;
        int rows;
    };
    // = and like ignore case on both backends. _ matches the apostrophe as a single character. A
    // two-character prefix of the Chinese name is not equal to it, but matches it with like and %.
    const Case cases[] = {
        {"toName = ?", "o'brien", 1}, {"toName like ?", "O'B%", 1},    {"toName like ?", "张%", 1},
        {"toName = ?", "张三", 0},    {"toName like ?", "o_brien", 1},
    };
    for (const Case& c : cases) {
        QSqlQuery q = OpenQuery(QStringLiteral("select count(*) from expressList where ") +
                                    QString::fromUtf8(c.condition),
                                {QString::fromUtf8(c.value)});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), c.rows) << c.condition << " " << c.value;
    }
    // A new waybill is dated today, in the stored text form, on both.
    QSqlQuery d = OpenQuery("select FDate from expressList where ID = ?", {first});
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.value(0).toString(), SqlDialect::dateText(QDate::currentDate()));
    // The table name in upper case still finds the field.
    EXPECT_TRUE(FieldExists(true, "EXPRESSLIST", "toName"));
}

TEST_P(DatabaseBackendTest, AByteColumnRefusesWhatAByteCannotHold) {
    TdmMain::PrepareDatabase();
    EXPECT_NO_THROW(ExecSQLParams("insert into fmtType(FName, isDefault) values (?, ?)",
                                  {QStringLiteral("a"), 255}));
    // 255 fits a byte column on both backends. The refusal of 256 is checked only on the server.
    if (onServer())
        EXPECT_FALSE(AppErrorText([] {
                         ExecSQLParams("insert into fmtType(FName, isDefault) values (?, ?)",
                                       {QStringLiteral("b"), 256});
                     }).isEmpty());
}

TEST_P(DatabaseBackendTest, AnInnerSaveCommitsNothingTheOuterOneUndoes) {
    TdmMain::PrepareDatabase();
    {
        // inner.commit() inside an outer savepoint only ends the inner level: the transaction
        // stays open, and rolling back outer undoes the inner insert.
        SqlSavepoint outer;
        {
            SqlSavepoint inner;
            ExecSQLParams("insert into fmtType(FName) values (?)", {QStringLiteral("inner")});
            inner.commit();
        }
        EXPECT_TRUE(SqlDialect::inTransaction(connMain()));
        outer.rollback();
    }
    // Once both savepoints have ended, no transaction is left open.
    EXPECT_FALSE(SqlDialect::inTransaction(connMain()));
    EXPECT_TRUE(IsQueryEmpty("select 1 from fmtType where FName = ?", {QStringLiteral("inner")}));
}

// The waybill being edited lives in the connection's own temporary table,
// which the editor's data set writes by its columns.
TEST_P(DatabaseBackendTest, TheStagingTableShowsItsColumnsAndNumbersItsRow) {
    TdmMain::PrepareDatabase();
    const QList<SqlDialect::TableColumn> columns =
        SqlDialect::tableColumns(connMain(), "expressList_Edit");
    // The first column is the key ID at key position 1, whatever case the backend reports its name
    // in. An insert of default values must still number the row.
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns.first().name.toLower(), "id");
    EXPECT_EQ(columns.first().keyPosition, 1);
    EXPECT_TRUE(ExecInsertSQL("insert into expressList_Edit default values").isValid());
}

TEST_P(DatabaseBackendTest, AStartOnAnUpToDateDatabaseChangesNothing) {
    // Preparing a second time on a database already at the current schema must leave it up to date
    // and keep the seeded QuickWayDefine rows.
    TdmMain::PrepareDatabase();
    EXPECT_TRUE(SchemaUpgrade::TablesUpToDate());
    TdmMain::closeConnection();
    TdmMain::PrepareDatabase();
    EXPECT_TRUE(SchemaUpgrade::TablesUpToDate());
    EXPECT_TRUE(TableExists("QuickWayDefine"));
    EXPECT_FALSE(
        IsQueryEmpty("select 1 from QuickWayDefine where FName = ?", {QStringLiteral("淘宝")}));
}

// A user's calculated column gives the same value whichever database the
// shop keeps its waybills in.
TEST_P(DatabaseBackendTest, CalculatedColumnsGiveTheSameResultOnBothBackends) {
    TdmMain::PrepareDatabase();
    // Jet-style types such as VarChar, Money and DateTime go through createTableSql for each
    // backend. shipType is null and note holds digits as text.
    ExecSQL(SqlDialect::createTableSql(
        "calc",
        "toName VarChar(50) null, toCity VarChar(50) null, a integer null, price Money null, "
        "shipType integer null, note VarChar(10) null, FDate DateTime null"));
    ExecSQLParams("insert into calc values (?, ?, ?, ?, ?, ?, ?)",
                  {QStringLiteral("Zhang"), QStringLiteral("北京"), 2, 1.5, QVariant(),
                   QStringLiteral("12"), QStringLiteral("2024-03-05 07:08:09")});
    struct Case {
        const char* expression;
        const char* expected; // the value as text; nullptr for SQL null
    };
    const Case cases[] = {
        {"[toName]+[toCity]", "Zhang北京"},
        {"[toName] + \"-\" + [note]", "Zhang-12"},
        {"[a]+1", "3"},
        {"[note]+1", "13"},
        {"[price]*[a]", "3"},
        {"[toName]+[shipType]", nullptr},
        {"[toName] & [shipType] & 5", "Zhang5"},
        {"7/2", "3.5"},
        {"7\\2", "3"},
        {"7 mod 3", "1"},
        {"iif([shipType] is null, 'none', cstr([shipType]))", "none"},
        {"iif([a] > 1, '重', '轻')", "重"},
        {"iif([a] > 5, 1, 0)", "0"},
        {"Left([toName], 2) + Right('abc', 1) + mid([toCity], 2, 1)", "Zhc京"},
        {"mid([toName], 2)", "hang"},
        {"len([toCity] & [toName])", "7"},
        {"cstr([price])", "1.5"},
        {"instr([toName], 'AN')", "3"},
        {"instr(4, 'abcabc', 'a')", "4"},
        {"ucase([toName]) & lcase('AB')", "ZHANGab"},
        {"val('12.5kg') + 1", "13.5"},
        {"val('kg')", "0"},
        {"nz([shipType], 7)", "7"},
        {"year([FDate]) & '-' & month([FDate]) & '-' & day([FDate])", "2024-3-5"},
        {"hour([FDate]) * 100 + minute([FDate])", "708"},
        {"#2024-3-5#", "2024-03-05 00:00:00"},
        {"'it''s' & \"say \"\"hi\"\"\"", "it'ssay \"hi\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        QVariant got;
        // AppErrorText returns the thrown AppError's text, empty when nothing was thrown. A
        // refused expression is reported as a failure and the loop goes on to the next case.
        const QString refused = AppErrorText([&] {
            QSqlQuery q = OpenQuery(
                "select (" + JetExpression::toSql(QString::fromUtf8(c.expression)) + ") from calc");
            if (q.next())
                got = q.value(0);
        });
        if (!refused.isEmpty()) {
            ADD_FAILURE() << refused.toStdString();
            continue;
        }
        if (!c.expected) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
            continue;
        }
        // Numbers compare as numbers: 3 and 3.0000 are one value.
        bool isNumber = false;
        const double want = QString::fromUtf8(c.expected).toDouble(&isNumber);
        // A numeric result without a decimal point must match the expected text exactly. With a
        // point, as in 3.5 or 3.0000, it is compared as a double.
        if (isNumber && got.toString().contains(QLatin1Char('.')) == false)
            EXPECT_EQ(got.toString(), QString::fromUtf8(c.expected));
        else if (isNumber)
            EXPECT_DOUBLE_EQ(got.toDouble(), want);
        else
            EXPECT_EQ(got.toString(), QString::fromUtf8(c.expected));
    }
}

// Instantiates the parameterised tests once for each backend.
TVM_ON_BOTH_BACKENDS(DatabaseBackendTest);

} // namespace
