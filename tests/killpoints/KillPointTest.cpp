// Kills backup, restore and compaction at random instants (SIGKILL, as a
// power cut or the task manager would) and checks what the next start of the
// program finds: a sound database holding every committed row, and no copy
// of it left lying around.
//
// TVM_KILL_POINTS sets the number of instants per operation (a few in the
// suite; bench/kill_soak.sh runs hundreds), TVM_KILL_SEED replays a run.
#include "core/TdmMain.h"
#include "core/backup/DatabaseBackup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Bounds every wait for a process to start or finish.
constexpr int kWaitMs = 120000; // generous: the machine is shared and may run sanitizers

QString builtProgram(const char* name) {
    // TVM_APP_DIR overrides where the built programs are found. Otherwise they are looked for in
    // an app folder beside the test binary's parent.
    QString dir = qEnvironmentVariable("TVM_APP_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    return QDir::cleanPath(dir + QLatin1Char('/') + QLatin1String(name));
}

int killPoints() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TVM_KILL_POINTS", &ok);
    // Falls back to 3 when the variable is unset, not a number, or not positive.
    return ok && n > 0 ? n : 3;
}

QRandomGenerator& random() {
    // Static, so all tests draw from one sequence. Replaying a seed therefore also needs the same
    // tests to run in the same order. The seed is printed so a failing run can be repeated.
    static QRandomGenerator generator = [] {
        bool ok = false;
        quint32 seed = quint32(qEnvironmentVariableIntValue("TVM_KILL_SEED", &ok));
        if (!ok)
            seed = QRandomGenerator::global()->generate();
        std::cout << "kill-point seed (TVM_KILL_SEED): " << seed << std::endl;
        return QRandomGenerator(seed);
    }();
    return generator;
}

// The rows of table t in order, hashed; empty when the file is no sound
// database.
QByteArray contentOf(const QString& file) {
    // A non-empty text from checkDatabase means the file failed the check.
    if (!DatabaseBackup::checkDatabase(file).isEmpty())
        return {};
    QByteArray digest;
    {
        // The handle lives in its own block so that it is gone before removeDatabase, which needs
        // the connection unused. Read-only keeps the check from changing the file.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kp"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QCryptographicHash hash(QCryptographicHash::Sha1);
            QSqlQuery q(db);
            q.exec(QStringLiteral("select id, name from t order by id"));
            int rows = 0;
            while (q.next()) {
                // The '|' separates id from name so that neighbouring values cannot run together
                // into the same bytes.
                hash.addData(q.value(0).toString().toUtf8() + '|' + q.value(1).toByteArray());
                ++rows;
            }
            // A table without rows yields an empty digest, the same as an unsound file, so it
            // never matches a reference.
            if (rows > 0)
                digest = hash.result();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kp"));
    return digest;
}

void writeDatabase(const QString& file, const QString& tag, int rows) {
    // Removing the file first means the table is created afresh. The single transaction commits
    // all rows at once.
    QFile::remove(file);
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kpw"));
        db.setDatabaseName(file);
        // An ASSERT here only leaves this function. SetUp continues, and its check that m_before
        // is not empty catches the failure.
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table t(id integer primary key, name text)"));
        db.transaction();
        q.prepare(QStringLiteral("insert into t(name) values(?)"));
        for (int i = 0; i < rows; ++i) {
            // Varied text, so the archive has real work to do.
            q.addBindValue(tag + QString::number(quint64(i) * 2654435761u, 36).repeated(12));
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kpw"));
}

class KillPoints : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the whole test when either program is missing.
        for (const char* program : {"tovenmark", "tovenmark-cli"})
            if (!QFile::exists(builtProgram(program)))
                GTEST_SKIP() << program << " is not built";
        // start() runs this copy from inside the test folder.
        ASSERT_TRUE(QFile::copy(builtProgram("tovenmark"), folder("tovenmark")));
        writeDatabase(m_aux.filePath(QStringLiteral("a.db")), QStringLiteral("甲"), 20000);
        writeDatabase(m_aux.filePath(QStringLiteral("b.db")), QStringLiteral("乙"), 15000);
        // Reference digests for the checks: a.db is the starting database and b.db the archived
        // one.
        m_before = contentOf(m_aux.filePath(QStringLiteral("a.db")));
        m_archived = contentOf(m_aux.filePath(QStringLiteral("b.db")));
        ASSERT_FALSE(m_before.isEmpty());
        resetDatabase();
    }

    QString folder(const char* name = "") const {
        return m_dir.path() + QLatin1Char('/') + QLatin1String(name);
    }
    void resetDatabase() {
        // The old file is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(folder("Tovenmark.db"));
        ASSERT_TRUE(QFile::copy(m_aux.filePath(QStringLiteral("a.db")), folder("Tovenmark.db")));
        QFile::remove(folder("SysPar.ini")); // the next start compacts again
    }

    std::unique_ptr<QProcess> launch(const QString& program, const QStringList& args,
                                     int quitAfterMs = -1) {
        auto p = std::make_unique<QProcess>();
        // The offscreen platform lets the program run without a display. Prompt logs, the shown
        // file and XDG_CONFIG_HOME point into m_aux so the user's real settings stay untouched.
        // MergedChannels lets readAll show stdout and stderr together.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TVM_TEST_PROMPT_LOG"),
                   m_aux.filePath(QStringLiteral("prompts")));
        env.insert(QStringLiteral("TVM_TEST_SHOWN_FILE"), m_aux.filePath(QStringLiteral("shown")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_aux.path());
        if (quitAfterMs >= 0)
            env.insert(QStringLiteral("TVM_TEST_QUIT_AFTER_MS"), QString::number(quitAfterMs));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(kWaitMs));
        return p;
    }
    std::unique_ptr<QProcess> cli(const QStringList& args) {
        return launch(builtProgram("tovenmark-cli"),
                      args + QStringList{QStringLiteral("--app-dir"), folder()});
    }
    // Passes 0 as the quit delay, so this run quits after 0 ms.
    std::unique_ptr<QProcess> start() { return launch(folder("tovenmark"), {}, 0); }

    // How long an undisturbed run takes, in ms.
    qint64 timeOf(const std::function<std::unique_ptr<QProcess>()>& run) {
        QElapsedTimer t;
        t.start();
        auto p = run();
        // An undisturbed run must finish and exit 0, or the measured span would be meaningless.
        EXPECT_TRUE(p->waitForFinished(kWaitMs));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        // The result is never 0.
        return std::max<qint64>(t.elapsed(), 1);
    }

    // Kills the run after a random part of `span` ms (and a little beyond,
    // so that some runs finish), then starts the program once and checks.
    void killAndRestart(const std::function<std::unique_ptr<QProcess>()>& run, qint64 span,
                        const std::function<void(const QString& what)>& check) {
        for (int i = 0; i < killPoints(); ++i) {
            resetDatabase();
            // bounded(n) returns 0 to n-1. With a span of 1000 ms, n is 1101 and the delay falls
            // between 0 and 1100 ms, so about one run in eleven finishes before the kill.
            const int delay = int(random().bounded(int(span * 11 / 10) + 1));
            auto p = run();
            QThread::msleep(ulong(delay));
            // On Unix, QProcess::kill sends SIGKILL, which cannot be caught or cleaned up after.
            p->kill();
            p->waitForFinished(kWaitMs);
            const QString what = QStringLiteral("killed after %1 of %2 ms").arg(delay).arg(span);
            // The restart must itself finish and exit 0 before the database and folders are
            // checked.
            auto next = start();
            ASSERT_TRUE(next->waitForFinished(kWaitMs)) << what.toStdString();
            EXPECT_EQ(next->exitCode(), 0) << what.toStdString();
            check(what);
            expectNoLeftovers(what);
            // Stops at the first failing instant so the log names one kill time.
            if (HasFailure())
                return;
        }
    }

    void expectNoLeftovers(const QString& what) {
        const QStringList tmp =
            QDir(folder("Tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(tmp.isEmpty()) << what.toStdString() << ": " << tmp.join(u' ').toStdString();
        const QStringList copies = QDir(folder()).entryList(
            {QStringLiteral("~SM*"), QStringLiteral("*.restoring"), QStringLiteral("*-journal")},
            QDir::Files | QDir::Hidden);
        EXPECT_TRUE(copies.isEmpty())
            << what.toStdString() << ": " << copies.join(u' ').toStdString();
    }

    // m_dir is the program's folder. m_aux keeps the reference databases, logs and config outside
    // it so the leftover scan sees only what the program wrote.
    QTemporaryDir m_dir;
    QTemporaryDir m_aux;
    QByteArray m_before;
    QByteArray m_archived;
};

} // namespace

TEST_F(KillPoints, BackupLosesNothingAndLeavesNothing) {
    QTemporaryDir out;
    const QString tvb = out.filePath(QStringLiteral("k.tvb"));
    auto run = [&] { return cli({QStringLiteral("backup"), tvb}); };
    killAndRestart(run, timeOf(run), [&](const QString& what) {
        EXPECT_EQ(contentOf(folder("Tovenmark.db")), m_before) << what.toStdString();
        // Nothing half-written beside the archive's name.
        const QStringList written = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        // Either no file was written or only the finished archive.
        EXPECT_TRUE(written.isEmpty() || written == QStringList{QStringLiteral("k.tvb")})
            << what.toStdString() << ": " << written.join(u' ').toStdString();
    });
}

TEST_F(KillPoints, RestoreInstallsAllOrNothingAndKeepsTheOldDatabase) {
    // The archive holds database b; the folder starts with a.
    QTemporaryDir other;
    QDir().mkpath(other.filePath(QStringLiteral("Tmp")));
    ASSERT_TRUE(QFile::copy(m_aux.filePath(QStringLiteral("b.db")),
                            other.filePath(QStringLiteral("Tovenmark.db"))));
    const QString tvb = m_aux.filePath(QStringLiteral("b.tvb"));
    {
        // Builds the archive from database b in a separate folder, so restoring it replaces a with
        // different content.
        auto p = launch(builtProgram("tovenmark-cli"),
                        {QStringLiteral("backup"), tvb, QStringLiteral("--app-dir"), other.path()});
        ASSERT_TRUE(p->waitForFinished(kWaitMs));
        ASSERT_EQ(p->exitCode(), 0);
    }
    auto run = [&] { return cli({QStringLiteral("restore"), tvb}); };
    // The undisturbed restore is timed first. Its .bak files are then removed so the checks below
    // only see copies left by killed runs.
    const qint64 span = timeOf(run);
    for (const QString& bak : QDir(folder()).entryList({QStringLiteral("*.bak")}))
        QFile::remove(folder() + bak);
    killAndRestart(run, span, [&](const QString& what) {
        const QByteArray now = contentOf(folder("Tovenmark.db"));
        // The restore must be all or nothing: the database is either the old a or the archived b,
        // never a mix.
        EXPECT_TRUE(now == m_before || now == m_archived) << what.toStdString();
        // A kept copy is whole, or there is none.
        for (const QString& bak : QDir(folder()).entryList({QStringLiteral("*.bak")})) {
            EXPECT_EQ(contentOf(folder() + bak), m_before) << what.toStdString();
            // Removed so the next instant starts without it.
            QFile::remove(folder() + bak);
        }
    });
}

TEST_F(KillPoints, CompactionAtStartLosesNothingAndLeavesNothing) {
    // Without a last compaction date every start compacts first.
    auto run = [&] { return start(); };
    // Compaction must keep every committed row.
    killAndRestart(run, timeOf(run), [&](const QString& what) {
        EXPECT_EQ(contentOf(folder("Tovenmark.db")), m_before) << what.toStdString();
    });
}
