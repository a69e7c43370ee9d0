#include "support/TestEnv.h"

#include "core/AppError.h"
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QProcess>

QString AppErrorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

QString SharedFixture(const QString& relative)
{
    QString base = qEnvironmentVariable("TVM_SHARED_DIR");
    if (base.isEmpty())
        base = QStringLiteral(TVM_SOURCE_DIR "/../shared");
    return QDir::cleanPath(base + QStringLiteral("/fixtures/") + relative);
}

CliOutcome RunProgramCli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("TVM_APP_DIR") + QStringLiteral("/tovenmark-cli"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TempAppDir::TempAppDir(bool createDb, bool createFolders) : m_dir(std::make_unique<QTemporaryDir>())
{
    SetAppDir(m_dir->path());
    if (createDb) {
        QFile f(DbFileName);
        f.open(QIODevice::WriteOnly);
    }
    if (createFolders)
        CreateAppFolders();
}

QString TempAppDir::path() const { return AppDir; }

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name))
{
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old.isNull())
        qunsetenv(m_name);
    else
        qputenv(m_name, m_old);
}

CliResult RunCli(const QString& appDir, const QString& command, QStringList args)
{
    // The program folder of the build: tests/ and app/ sit side by side.
    QString programDir = qEnvironmentVariable("TVM_APP_DIR");
    if (programDir.isEmpty())
        programDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../app");
    args.prepend(command);
    args << QStringLiteral("--app-dir") << appDir;
    QProcess p;
    p.start(QDir(programDir).filePath(QStringLiteral("tovenmark-cli")), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
