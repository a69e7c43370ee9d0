// Several programs on one database at once, as a shop runs them: the window
// open, waybills fed in from scripts, a nightly backup, a print run.
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kWaitMs = 300000; // generous: the machine is shared

QByteArray digest(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// A shell loop of `runs` runs of tovenmark-cli with `args` ("$i" is the run's
// number); a failed run writes its number and messages to standard error.
std::unique_ptr<QProcess> loop(int runs, const QString& args) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CLI"), CliPath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->start(QStringLiteral("sh"),
             {QStringLiteral("-c"),
              QStringLiteral("e=$(mktemp); i=1; while [ $i -le %1 ]; do \"$CLI\" %2 >/dev/null "
                             "2>\"$e\" || { echo \"run $i:\" >&2; cat \"$e\" >&2; }; "
                             "i=$((i+1)); done; rm -f \"$e\"")
                  .arg(runs)
                  .arg(args)});
    return p;
}

// A connection of the test's own on the folder's database, playing another
// program.
struct OtherProgram {
    explicit OtherProgram(const QString& file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
    }
    ~OtherProgram() {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    bool exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(name, false));
        return q.exec(sql);
    }
    const QString name = QStringLiteral("other");
};

class TwoPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(CliPath()))
            GTEST_SKIP() << "tovenmark-cli is not built";
        // The first run makes the database as a shop's first start does,
        // with the example template.
        const CliRun first = cli(QStringLiteral("add-waybill --yes toName=首单"));
        ASSERT_EQ(first.code, 0) << first.err.toStdString();
    }
    CliRun cli(const QString& args) {
        return RunCli(QProcess::splitCommand(args) +
                      QStringList{QStringLiteral("--app-dir"), app.path()});
    }
    int count(const QString& sql) {
        TdmMain::openConnection(DbFileName);
        QSqlQuery q = OpenQuery(sql);
        const int n = q.next() ? q.value(0).toInt() : -1;
        q.finish();
        TdmMain::closeConnection();
        return n;
    }

    TempAppDir app;
    QTemporaryDir out;
};

} // namespace

// Every save of two programs at once is stored, each with what it was given,
// and the waybill a window holds in its editor stays its own meanwhile;
// backups taken during the saves all succeed.
TEST_F(TwoPrograms, SavesOfBothAreAllStoredAndBackupsSucceedMeanwhile) {
    constexpr int runs = 40;
    TdmMain::PrepareDatabase(); // the window's start
    ExecSQL(QStringLiteral("insert into expressList_Edit(ID, toName) values (-1, '窗口里的运单')"));

    const QString dir = app.path();
    const QString add = QStringLiteral("add-waybill --app-dir '%1' --yes toAdd=杭州 toName=%2$i");
    auto first = loop(runs, add.arg(dir, QStringLiteral("甲")));
    auto second = loop(runs, add.arg(dir, QStringLiteral("乙")));
    auto backups =
        loop(8, QStringLiteral("backup '%1/b$i.tvb' --app-dir '%2'").arg(out.path(), dir));
    for (QProcess* p : {first.get(), second.get(), backups.get()}) {
        ASSERT_TRUE(p->waitForFinished(kWaitMs));
        const QByteArray errors = p->readAllStandardError();
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    }

    QSqlQuery staged = OpenQuery(QStringLiteral("select ID, toName from expressList_Edit"));
    ASSERT_TRUE(staged.next());
    EXPECT_EQ(staged.value(1).toString(), QStringLiteral("窗口里的运单"));
    EXPECT_FALSE(staged.next());
    staged.finish();
    TdmMain::closeConnection();
    for (const char* tag : {"甲", "乙"})
        EXPECT_EQ(count(QStringLiteral("select count(distinct toName) from expressList "
                                       "where toName like '%1%%'")
                            .arg(QString::fromUtf8(tag))),
                  runs)
            << tag;
    EXPECT_EQ(count(QStringLiteral("select count(*) from expressList")), 2 * runs + 1);
}

// Two programs adding waybills at once never give two of them the same
// proposed number: the number is taken under the write lock.
TEST_F(TwoPrograms, WaybillsAddedAtOnceGetDistinctNumbers) {
    constexpr int runs = 30;
    TdmMain::openConnection(DbFileName);
    ExecSQLParams(QStringLiteral("insert into shipType(ID, shipName, isDefault) values(?, ?, 1)"),
                  {7, QStringLiteral("顺丰")});
    TdmMain::closeConnection();
    const CliRun seed = cli(QStringLiteral("add-waybill --yes FNo=SF1000 toName=起号"));
    ASSERT_EQ(seed.code, 0) << seed.err.toStdString();

    const QString add = QStringLiteral("add-waybill --app-dir '%1' --yes toName=%2$i");
    auto first = loop(runs, add.arg(app.path(), QStringLiteral("甲")));
    auto second = loop(runs, add.arg(app.path(), QStringLiteral("乙")));
    for (QProcess* p : {first.get(), second.get()}) {
        ASSERT_TRUE(p->waitForFinished(kWaitMs));
        const QByteArray errors = p->readAllStandardError();
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    }
    const QString numbered = QStringLiteral("from expressList where FNo like 'SF1%'");
    EXPECT_EQ(count(QStringLiteral("select count(*) ") + numbered), 2 * runs + 1);
    EXPECT_EQ(count(QStringLiteral("select count(distinct FNo) ") + numbered), 2 * runs + 1);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) ") + numbered + QStringLiteral(" and FNo>'SF1060'")),
        0);
}

// Printing and exporting only read: they run while another program holds
// the write lock, and the database file is the same byte for byte after.
TEST_F(TwoPrograms, ReadingCommandsNeitherWriteNorWaitForAWriter) {
    const QByteArray before = digest(DbFileName);
    OtherProgram writer(DbFileName);
    ASSERT_TRUE(writer.exec(QStringLiteral("begin immediate")));
    ASSERT_TRUE(writer.exec(QStringLiteral("insert into comsys(ParName) values('held')")));
    const QString commands[] = {
        QStringLiteral("export-xml %1/a.xml --all").arg(out.path()),
        QStringLiteral("export-template 示例面单 %1/a").arg(out.path()),
    };
    for (const QString& c : commands) {
        const CliRun r = cli(c);
        EXPECT_EQ(r.code, 0) << c.toStdString() << ": " << r.err.toStdString();
    }
    ASSERT_TRUE(writer.exec(QStringLiteral("rollback")));
    EXPECT_EQ(digest(DbFileName), before);
}

// A print writes its print log: started while another program holds the
// database, it waits for that program to let go and then logs its waybill.
TEST_F(TwoPrograms, APrintWaitsForAWriterToLogItsWaybills) {
    OtherProgram writer(DbFileName);
    ASSERT_TRUE(writer.exec(QStringLiteral("begin immediate")));
    ASSERT_TRUE(writer.exec(QStringLiteral("insert into comsys(ParName) values('held')")));
    QProcess print;
    print.start(CliPath(),
                {QStringLiteral("print"), QStringLiteral("--template"), QStringLiteral("示例面单"),
                 QStringLiteral("--all"), QStringLiteral("--pdf"),
                 out.filePath(QStringLiteral("a.pdf")), QStringLiteral("--app-dir"), app.path()});
    ASSERT_TRUE(print.waitForStarted(kWaitMs));
    QThread::msleep(1500);
    ASSERT_TRUE(writer.exec(QStringLiteral("commit")));
    ASSERT_TRUE(print.waitForFinished(kWaitMs));
    EXPECT_EQ(print.exitCode(), 0) << print.readAllStandardError().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from printLog")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from comsys where ParName='held'")), 1);
}

// A backup started while another program holds the database waits for it to
// let go instead of failing at once.
TEST_F(TwoPrograms, BackupWaitsForAWriterToLetGo) {
    OtherProgram writer(DbFileName);
    ASSERT_TRUE(writer.exec(QStringLiteral("begin exclusive")));
    ASSERT_TRUE(writer.exec(QStringLiteral("insert into comsys(ParName) values('held')")));
    const QString tvb = out.filePath(QStringLiteral("b.tvb"));
    QProcess backup;
    backup.start(CliPath(),
                 {QStringLiteral("backup"), tvb, QStringLiteral("--app-dir"), app.path()});
    ASSERT_TRUE(backup.waitForStarted(kWaitMs));
    QThread::msleep(1500);
    ASSERT_TRUE(writer.exec(QStringLiteral("commit")));
    ASSERT_TRUE(backup.waitForFinished(kWaitMs));
    EXPECT_EQ(backup.exitCode(), 0) << backup.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(tvb));
}
