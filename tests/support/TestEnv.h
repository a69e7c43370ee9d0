#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The text of the AppError `f` throws; empty when it throws none.
QString AppErrorText(const std::function<void()>& f);

// Folder of the real files written by other programs (../shared/fixtures).
QString SharedFixture(const QString& relative);
// A small fixture kept in this source tree beside its test ("tests/...").
QString SourceFile(const QString& relative);

// What the built tovenmark-cli did when run with some arguments.
struct CliOutcome {
    int code = -1; // -1 when it crashed or hung
    QString out;
    QString err;
};
CliOutcome RunProgramCli(const QStringList& args);

// A throw-away program folder: sets AppDir and the derived folders to a new
// temporary directory holding an empty Tovenmark.db, and restores nothing on
// exit (every test that needs one makes its own).
class TempAppDir {
public:
    explicit TempAppDir(bool createDb = true, bool createFolders = true);
    QString path() const; // with trailing '/'
    QString file(const QString& name) const { return path() + name; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// One run of the built tovenmark-cli.
struct CliRun {
    int code = -1; // -1 when it crashed, -2 when it did not end
    QString out, err;
};
// How a run is started when a test puts the program in a corner: a program
// that starts it (its arguments end with tovenmark-cli's path, then its
// arguments follow) and variables set in its environment.
struct CliStart {
    QStringList wrapper;
    QList<QPair<QString, QString>> environment;
};
CliRun RunCli(const QStringList& args, const CliStart& start = {});
// Several runs started together, so that they work on one database at once;
// the results in the order of the argument lists.
QList<CliRun> RunClisAtOnce(const QList<QStringList>& argLists);
QString CliPath();
// A wrapper under which no file may grow beyond `blocks` blocks of 512
// bytes, as when the disk fills up midway (0: nothing may be written at
// all). Writing past the limit fails with EFBIG instead of ending the
// program.
QStringList FileSizeLimitWrapper(int blocks);

// Points an environment variable elsewhere for the guard's lifetime and puts
// back what was there (or its absence) afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
};

// The XDG config folder (autostart entries) moved into a temporary folder.
class TempXdgConfig {
public:
    TempXdgConfig() : m_env("XDG_CONFIG_HOME", m_dir.path().toUtf8()) {}
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ScopedEnv m_env;
};

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs the built tovenmark-cli `command` with `args` on the program folder
// `appDir`.
CliResult RunCli(const QString& appDir, const QString& command, QStringList args);

// Writes a backup archive at `archive` that holds only a note, no database.
void WriteArchiveWithoutDatabase(const QString& archive);
