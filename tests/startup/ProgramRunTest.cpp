// Runs the real program in a copied program folder, through the test hooks
// documented in src/app/gui/TestHook.h.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {
constexpr int kWaitMs = 60000; // generous: the machine is shared

// The program folder the build lays out: TVM_APP_DIR, else beside the bin
// folder, else beside this test program's folder (<build>/tests).
QString BuiltProgram() {
    QString dir = qEnvironmentVariable("TVM_APP_DIR");
    if (dir.isEmpty() && !qEnvironmentVariableIsEmpty("TVM_BIN_DIR"))
        dir = qEnvironmentVariable("TVM_BIN_DIR") + QStringLiteral("/../app");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    return QDir::cleanPath(dir + QStringLiteral("/tovenmark"));
}

QStringList Lines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool Alive(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(BuiltProgram())) << BuiltProgram().toStdString();
        ASSERT_TRUE(QFile::copy(BuiltProgram(), folder("tovenmark")));
        QFile db(folder("Tovenmark.db"));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.close();
    }
    QString folder(const char* name) const {
        return m_dir.path() + QLatin1Char('/') + QLatin1String(name);
    }
    QString shownFile() const { return m_aux.path() + QStringLiteral("/shown"); }
    QString promptLog() const { return m_aux.path() + QStringLiteral("/prompts"); }
    QString userData() const { return m_aux.path() + QStringLiteral("/data"); }

    // Starts the copied program; it leaves `quitAfterMs` after its main
    // window is shown (never when negative).
    std::unique_ptr<QProcess> start(int quitAfterMs, int restarts = 0,
                                    const QStringList& args = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TVM_TEST_PROMPT_LOG"), promptLog());
        env.insert(QStringLiteral("TVM_TEST_SHOWN_FILE"), shownFile());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_aux.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), userData());
        if (quitAfterMs >= 0)
            env.insert(QStringLiteral("TVM_TEST_QUIT_AFTER_MS"), QString::number(quitAfterMs));
        if (restarts > 0)
            env.insert(QStringLiteral("TVM_TEST_RESTARTS"), QString::number(restarts));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(folder("tovenmark"), args);
        EXPECT_TRUE(p->waitForStarted(kWaitMs));
        return p;
    }
    static bool finish(QProcess& p) {
        return p.waitForFinished(kWaitMs) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    bool waitForShown(int lines) const {
        return QTest::qWaitFor([&] { return Lines(shownFile()).size() >= lines; }, kWaitMs);
    }
    QStringList prompts() const {
        QStringList out;
        for (const QString& l : Lines(promptLog()))
            if (!l.startsWith(
                    QStringLiteral("警告|本软件须在1024*768"))) // the test screen is small
                out << l;
        return out;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_aux;
};
} // namespace

TEST_F(ProgramRun, StartsCreatesItsFoldersAndLeaves) {
    auto p = start(0);
    ASSERT_TRUE(finish(*p));
    EXPECT_EQ(Lines(shownFile()).size(), 1);
    EXPECT_EQ(prompts(), QStringList());
    for (const char* d : {"config", "Tmp", "images"})
        EXPECT_TRUE(QDir(folder(d)).exists()) << d;
    EXPECT_TRUE(QDir(folder("Tmp")).entryList(QDir::Files).isEmpty())
        << "write test probe left behind";
}

// The data folder named as the command line names it: the program folder
// stays as it is, also after a restart, and a folder without a database is
// refused as the program folder would be.
TEST_F(ProgramRun, AppDirOptionNamesTheDataFolder) {
    QTemporaryDir data;
    QFile::remove(folder("Tovenmark.db"));
    auto p = start(0, 0, {"--app-dir", data.path()});
    ASSERT_TRUE(finish(*p));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("错误|数据库文件不存在，程序无法运行！")});

    QFile(promptLog()).remove();
    QFile db(data.filePath("Tovenmark.db"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();
    p = start(0, 2, {"--app-dir", data.path()});
    ASSERT_TRUE(finish(*p));
    ASSERT_TRUE(waitForShown(2));
    const qint64 secondPid = Lines(shownFile())[1].section(QLatin1Char(' '), 0, 0).toLongLong();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Alive(secondPid); }, kWaitMs));
    EXPECT_EQ(prompts(), QStringList());
    EXPECT_FALSE(QDir(userData()).exists());
    for (const char* d : {"config", "Tmp", "images"}) {
        EXPECT_TRUE(QDir(data.filePath(d)).exists()) << d;
        EXPECT_FALSE(QDir(folder(d)).exists()) << d;
    }
    EXPECT_FALSE(QFile::exists(folder("Tovenmark.db")));
}

TEST_F(ProgramRun, RefusesToRunWithoutDatabaseOrWriteAccess) {
    QFile::remove(folder("Tovenmark.db"));
    auto p = start(0);
    ASSERT_TRUE(finish(*p));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("错误|数据库文件不存在，程序无法运行！")});
    EXPECT_FALSE(QDir(folder("config")).exists()) << "nothing is created without a database";

    QFile(promptLog()).remove();
    QFile db(folder("Tovenmark.db"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();
    QFile blocker(folder("Tmp")); // a file where the folder belongs: writes fail even for root
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    p = start(0);
    ASSERT_TRUE(finish(*p));
    const QStringList shown = prompts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("没有权限|受UAC(用户帐户控制)限制")));
    EXPECT_TRUE(Lines(shownFile()).isEmpty());
}

TEST_F(ProgramRun, DamagedDatabasesAreToldInFrontAndNeverAbort) {
    // Not a database: the connection failure shows above the loading form
    // and ends the start quietly.
    {
        QFile db(folder("Tovenmark.db"));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.write(QByteArray(4096, 'x'));
    }
    auto p = start(0);
    ASSERT_TRUE(finish(*p));
    QStringList shown = prompts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("错误|连接数据库失败，错误信息：")));
    EXPECT_FALSE(shown[0].contains(QStringLiteral("loading form"))) << shown[0].toStdString();
    EXPECT_TRUE(Lines(shownFile()).isEmpty());

    // A settings table the upgrade cannot repair (a view where the table
    // belongs): the error is shown and the main window still comes up.
    QFile::remove(folder("Tovenmark.db"));
    QFile(promptLog()).remove();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "damaged");
        db.setDatabaseName(folder("Tovenmark.db"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("create view comsys as select 1 as x")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damaged"));
    p = start(0);
    ASSERT_TRUE(finish(*p));
    shown = prompts();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Morrowin软件|"))) << shown[0].toStdString();
    EXPECT_EQ(Lines(shownFile()).size(), 1);
}

TEST_F(ProgramRun, SecondInstanceOnTheSameFolderIsTurnedAway) {
    auto first = start(-1);
    ASSERT_TRUE(waitForShown(1));
    auto second = start(0);
    ASSERT_TRUE(finish(*second));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("提示|程序已经在运行中！")});
    EXPECT_EQ(Lines(shownFile()).size(), 1);

    // A crashed instance leaves its lock behind; the next start takes it over.
    first->kill();
    first->waitForFinished(kWaitMs);
    auto third = start(0);
    ASSERT_TRUE(finish(*third));
    EXPECT_EQ(Lines(shownFile()).size(), 2);
}

TEST_F(ProgramRun, RestartStartsANewInstanceAfterTheOldOneEnds) {
    auto p = start(0, 2);
    ASSERT_TRUE(finish(*p));
    ASSERT_TRUE(waitForShown(2));
    const QStringList lines = Lines(shownFile());
    const qint64 firstPid = lines[0].section(QLatin1Char(' '), 0, 0).toLongLong();
    const qint64 secondPid = lines[1].section(QLatin1Char(' '), 0, 0).toLongLong();
    EXPECT_NE(firstPid, secondPid);
    // The new instance leaves on its own (it saw two lines): wait for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Alive(secondPid); }, kWaitMs));
    EXPECT_EQ(prompts(), QStringList());
}
