#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/AppPaths.h"

#include <QFile>
#include <QGuiApplication>
#include <vector>

namespace {
std::vector<const CliCommand*>& registry() {
    static std::vector<const CliCommand*> commands;
    return commands;
}
} // namespace

CliCommand::CliCommand(const char* n, const char* u, Run r) : name(n), usage(u), run(std::move(r)) {
    registry().push_back(this);
}

QString CliTakeOption(QStringList& args, const QString& name) {
    const int i = args.indexOf(name);
    if (i < 0)
        return {};
    QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
    args.remove(i, i + 1 < args.size() ? 2 : 1);
    return value;
}

bool CliTakeFlag(QStringList& args, const QString& name) {
    return args.removeAll(name) > 0;
}

bool CliUseAppDir(QStringList& args, QTextStream& err) {
    QString dir = CliTakeOption(args, QStringLiteral("--app-dir"));
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    SetAppDir(dir);
    if (!QFile::exists(DbFileName)) {
        err << "no database: " << DbFileName << Qt::endl;
        return false;
    }
    CreateAppFolders();
    return true;
}

int main(int argc, char** argv) {
    // Printing needs fonts and a paint device but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    for (const CliCommand* c : registry()) {
        if (name == QLatin1String(c->name)) {
            try {
                return c->run(args, out, err);
            } catch (const AppError& e) {
                err << e.text() << Qt::endl;
                return 1;
            } catch (const Abort&) {
                return 1;
            }
        }
    }
    err << "usage: tovenmark-cli COMMAND [options]" << Qt::endl;
    for (const CliCommand* c : registry())
        err << "  " << c->usage << Qt::endl;
    return 2;
}
