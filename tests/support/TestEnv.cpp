/*
 * Shared helpers for tests: temporary program folders, guards on environment variables, paths to
 * fixtures, and runs of the built tovenmark-cli as a child process. Each CLI run is waited on with
 * a time limit. The outcome folds into one exit code: the program's own code after a normal exit,
 * -1 after a crash and -2 when it had to be killed. TempAppDir changes the global AppDir through
 * SetAppDir, so the most recently constructed one decides where the paths in AppPaths point.
 */
#include "support/TestEnv.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/backup/TBackupFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>
#include <stdexcept>
#include <vector>

// Only AppError is caught; any other exception still reaches the test.
QString AppErrorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

QString SharedFixture(const QString& relative) {
    // TVM_SHARED_DIR overrides the default; otherwise the fixtures are looked for next to the
    // source tree, and cleanPath removes the "..".
    QString base = qEnvironmentVariable("TVM_SHARED_DIR");
    if (base.isEmpty())
        base = QStringLiteral(TVM_SOURCE_DIR "/../shared");
    return QDir::cleanPath(base + QStringLiteral("/fixtures/") + relative);
}

QString SourceFile(const QString& relative) {
    return QDir::cleanPath(QStringLiteral(TVM_SOURCE_DIR "/") + relative);
}

CliOutcome RunProgramCli(const QStringList& args) {
    const CliRun r = RunCli(args);
    // The -2 for a run that did not end becomes -1, the only failure code CliOutcome has.
    return {r.code < 0 ? -1 : r.code, r.out, r.err};
}

TempAppDir::TempAppDir(bool createDb, bool createFolders)
    : m_dir(std::make_unique<QTemporaryDir>()) {
    // The folder is set first, so that DbFileName and CreateAppFolders already refer to the new
    // temporary folder; QTemporaryDir removes that folder when the TempAppDir is destroyed.
    SetAppDir(m_dir->path());
    if (createDb) {
        QFile f(DbFileName);
        f.open(QIODevice::WriteOnly);
    }
    if (createFolders)
        CreateAppFolders();
}

QString TempAppDir::path() const {
    return AppDir;
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : m_name(name), m_old(qgetenv(name)) {
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
    if (m_old.isNull())
        qunsetenv(m_name);
    else
        qputenv(m_name, m_old);
}

QString CliPath() {
    QString dir = qEnvironmentVariable("TVM_APP_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    return dir + QStringLiteral("/tovenmark-cli");
}

CliRun RunCli(const QStringList& args, const CliStart& start) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : start.environment)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    if (start.wrapper.isEmpty())
        p.start(CliPath(), args);
    else
        p.start(start.wrapper.first(), start.wrapper.mid(1) + QStringList{CliPath()} + args);
    // A command that waits for an answer nobody can give fails here
    // instead of hanging the suite.
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waiting again after the kill lets the process end before the QProcess is destroyed.
        p.waitForFinished();
        return {-2, {}, QStringLiteral("did not end")};
    }
    // The exit code of a crashed process means nothing, so it is reported as -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QList<CliRun> RunClisAtOnce(const QList<QStringList>& argLists) {
    std::vector<std::unique_ptr<QProcess>> processes;
    // All the processes are started before any is waited on; the ones waited on later have already
    // been running meanwhile.
    for (const QStringList& args : argLists) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(CliPath(), args);
    }
    QList<CliRun> runs;
    for (const auto& p : processes) {
        if (!p->waitForFinished(120000)) {
            p->kill();
            p->waitForFinished();
            runs.append({-2, {}, QStringLiteral("did not end")});
            continue;
        }
        runs.append({p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
                     QString::fromUtf8(p->readAllStandardOutput()),
                     QString::fromUtf8(p->readAllStandardError())});
    }
    return runs;
}

QStringList FileSizeLimitWrapper(int blocks) {
    return {QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(blocks)};
}

CliResult RunCli(const QString& appDir, const QString& command, QStringList args) {
    args.prepend(command);
    args << QStringLiteral("--app-dir") << appDir;
    // Unlike RunProgramCli, the -2 of a run that did not end is passed through unchanged.
    const CliRun r = RunCli(args);
    return {r.code, r.out, r.err};
}

void WriteArchiveWithoutDatabase(const QString& archive) {
    const QString note = archive + QStringLiteral(".readme.txt");
    QFile f(note);
    if (!f.open(QIODevice::WriteOnly) || f.write("no database here") < 0)
        throw std::runtime_error("cannot write the note of a test archive");
    f.close();
    TBackupFile packer;
    packer.setReportErrors(false);
    const bool written =
        packer.backup(QList<TBackupFile::Entry>{{note, QStringLiteral("readme.txt")}}, archive);
    // The note is removed whether or not packing succeeded, so a failed call leaves only what the
    // packer itself wrote.
    QFile::remove(note);
    if (!written)
        throw std::runtime_error("cannot write a test archive");
}
