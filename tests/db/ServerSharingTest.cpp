// Several desks on one server database: moving a shop's SQLite file onto
// the server and back, backups taken from the server, and numbers handed
// out to two desks saving at once.
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/DatabaseCopy.h"
#include "core/SqlEngine.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"
#include "support/TwoBackends.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

class ServerSharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestServerAvailable())
            GTEST_SKIP() << "no test server: scripts/test starts one (TVM_TEST_PG_HOST)";
        server = std::make_unique<ScratchServerDatabase>();
    }
    // Closing here means the next test starts without a connection left over from this one.
    void TearDown() override { TdmMain::closeConnection(); }

    // A shop's SQLite database with a user's own column, a deleted waybill
    // (so its number is a gap) and two kept ones.
    static void fillShopFile() {
        // The inserts below name user_weight, so the connection is closed and opened again after
        // the customField row, before those inserts run.
        TdmMain::PrepareDatabase();
        ExecSQL("insert into customField(tableName, fieldName, fieldCaption, dataType, fieldType) "
                "values ('expressList', 'user_weight', '重量', 'money', 0)");
        TdmMain::closeConnection();
        TdmMain::PrepareDatabase();
        for (const char* name : {"张三", "李四", "王五"})
            ExecInsertSQL("insert into expressList(toName, FNo, shipType, user_weight) "
                          "values (?, ?, 0, ?)",
                          {QString::fromUtf8(name), QStringLiteral("100001"), 1.25});
        ExecSQL("delete from expressList where toName = '张三'");
        TdmMain::closeConnection();
    }

    // Returns the first column of the first row as an integer, or -1 when the query gives no row.
    static qint64 count(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = OpenQuery(sql, values);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    std::unique_ptr<ScratchServerDatabase> server;
};

TEST_F(ServerSharingTest, AShopMovesOntoTheServerAndBackWithEveryRow) {
    TempAppDir shop;
    fillShopFile();
    // DbFileName still names the shop's SQLite file here; useForProgram then points the program at
    // the server.
    const QString shopFile = DbFileName;

    server->useForProgram();
    QString error;
    ASSERT_TRUE(TdmMain::openConnection(DbFileName, &error)) << error.toStdString();
    // Copies the shop file into the empty server connection; countsAgree compares the row counts
    // per table of source and copy.
    const DatabaseCopy::Report in = DatabaseCopy::intoServer(shopFile);
    EXPECT_TRUE(in.countsAgree());
    EXPECT_FALSE(in.target.isEmpty());
    EXPECT_EQ(count("select count(*) from expressList where user_weight = ?", {1.25}), 2);
    // The next waybill goes on after the copied keys, past the deleted one.
    const QVariant next =
        ExecInsertSQL("insert into expressList(toName) values (?)", {QStringLiteral("赵六")});
    // Keys 2 and 3 were copied, so the server's next key is 4.
    EXPECT_EQ(next.toLongLong(), 4);
    // Only into an empty database: a second copy would mix two shops.
    EXPECT_TRUE(AppErrorText([&] { DatabaseCopy::intoServer(shopFile); }).contains("不是空的"));

    const QString back = QDir(shop.path()).filePath(QStringLiteral("back.db"));
    const DatabaseCopy::Report out = DatabaseCopy::toNewFile(back);
    EXPECT_TRUE(out.countsAgree());
    TdmMain::closeConnection();
    QFile::remove(DatabaseConfig::fileName());
    ASSERT_TRUE(TdmMain::openConnection(back, &error)) << error.toStdString();
    EXPECT_FALSE(SqlDialect::isServer(connMain()));
    // 赵六 was added on the server after the copy, so finding it shows the copy out carries rows
    // made on the server.
    EXPECT_EQ(count("select count(*) from expressList where toName like ?", {"赵%"}), 1);
    EXPECT_EQ(count("select count(*) from expressList where user_weight = ?", {1.25}), 2);
}

TEST_F(ServerSharingTest, TheCommandLineCopiesBothWaysWithEqualCounts) {
    if (!QFileInfo::exists(CliPath()))
        GTEST_SKIP() << "tovenmark-cli is not built";
    TempAppDir shop;
    fillShopFile();
    const QString shopFile = DbFileName;
    server->useForProgram();
    const CliResult in = RunCli(shop.path(), QStringLiteral("db-copy"), {shopFile});
    ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
    // The output line is the table name and two counts separated by tabs, here 2 and 2 for the two
    // kept waybills.
    EXPECT_TRUE(in.out.contains(QStringLiteral("expressList\t2\t2"))) << in.out.toStdString();
    const QString back = shop.file(QStringLiteral("back.db"));
    const CliResult out =
        RunCli(shop.path(), QStringLiteral("db-copy"), {QStringLiteral("--to"), back});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_TRUE(out.out.contains(QStringLiteral("expressList\t2\t2"))) << out.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(back));
    const CliResult again =
        RunCli(shop.path(), QStringLiteral("db-copy"), {QStringLiteral("--to"), back});
    // A second copy to the same file must fail with exit code 1.
    EXPECT_EQ(again.exitCode, 1) << "an existing file is never overwritten";
}

TEST_F(ServerSharingTest, ABackupOfTheServerRestoresOnASinglePc) {
    if (!QFileInfo::exists(CliPath()))
        GTEST_SKIP() << "tovenmark-cli is not built";
    TempAppDir desk;
    server->useForProgram();
    TdmMain::PrepareDatabase();
    ExecSQLParams("insert into expressList(toName, FNo) values (?, ?)",
                  {QStringLiteral("服务器上的运单"), QStringLiteral("900001")});
    TdmMain::closeConnection();
    // Taken now, because the TempAppDir made below would change what path() returns.
    const QString deskDir = desk.path(); // path() follows the latest program folder
    const QString tvb = desk.file(QStringLiteral("nightly.tvb"));
    // Takes a backup of the server's data from the desk folder into nightly.tvb.
    const CliResult b = RunCli(deskDir, QStringLiteral("backup"), {tvb});
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();

    TempAppDir single;
    // --yes lets the restore go on without asking, into a new folder whose database is a local
    // file.
    const CliResult r =
        RunCli(single.path(), QStringLiteral("restore"), {tvb, QStringLiteral("--yes")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    TdmMain::PrepareDatabase();
    EXPECT_FALSE(SqlDialect::isServer(connMain()));
    EXPECT_EQ(count("select count(*) from expressList where FNo = ?", {"900001"}), 1);
    TdmMain::closeConnection();

    // And back into the server, replacing what it holds meanwhile.
    SetAppDir(deskDir);
    TdmMain::PrepareDatabase();
    ExecSQL("delete from expressList");
    TdmMain::closeConnection();
    const CliResult back =
        RunCli(deskDir, QStringLiteral("restore"), {tvb, QStringLiteral("--yes")});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    TdmMain::PrepareDatabase();
    EXPECT_TRUE(SqlDialect::isServer(connMain()));
    EXPECT_EQ(count("select count(*) from expressList where FNo = ?", {"900001"}), 1);
}

// The measured fault of a plain max+1: nearly half the numbers twice.
TEST_F(ServerSharingTest, TwoDesksSavingAtOnceNeverGetOneNumberTwice) {
    if (!QFileInfo::exists(CliPath()))
        GTEST_SKIP() << "tovenmark-cli is not built";
    // 500 waybills per desk, two desks, plus the starting row: 1001 rows are expected.
    constexpr int PerDesk = 500;
    TempAppDir deskA;
    const QString deskADir = deskA.path(); // path() follows the latest program folder
    server->useForProgram();
    TdmMain::PrepareDatabase();
    // Numbers are proposed per company, after its greatest one.
    ExecSQL("insert into shipType(ID, shipName, isDefault) values (1, '顺丰', 1)");
    ExecSQL("insert into expressList(toName, FNo, shipType) values ('起始', '100000', 1)");
    TdmMain::closeConnection();
    TempAppDir deskB;
    // Points desk B's folder at the same server, so both desks save into one database.
    server->useForProgram();

    // $0 is the command line program and $1 the desk folder; %1 becomes the count, and the loop
    // stops with exit 1 at the first failed save.
    const QString loop = QStringLiteral(
        "for i in $(seq %1); do \"$0\" add-waybill --app-dir \"$1\" --yes toName=desk$i "
        ">/dev/null || exit 1; done");
    QProcess a, b;
    // Both processes start before either is waited on, so the two desks save at the same time.
    for (auto [p, dir] : {std::pair{&a, deskADir}, std::pair{&b, deskB.path()}})
        p->start(QStringLiteral("sh"), {QStringLiteral("-c"), loop.arg(PerDesk), CliPath(), dir});
    for (QProcess* p : {&a, &b}) {
        // 1200000 milliseconds is twenty minutes for each desk's 500 saves.
        ASSERT_TRUE(p->waitForFinished(1200000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    TdmMain::PrepareDatabase();
    EXPECT_EQ(count("select count(*) from expressList"), 2 * PerDesk + 1);
    // As many distinct numbers as rows means no number was handed out twice.
    EXPECT_EQ(count("select count(distinct FNo) from expressList"), 2 * PerDesk + 1);
    EXPECT_EQ(count("select count(*) from expressList where FNo = ?",
                    {QString::number(100000 + 2 * PerDesk)}),
              1);
}

} // namespace
