/*
 * Provides the shared tovenmark-cli entry point and the argument helpers the commands use. Each
 * command file defines a namespace-scope CliCommand whose constructor appends it to a registry, so
 * main finds commands by name at run time, and printUsage lists them in the order the constructors
 * ran. main takes the first argument as the command name, answers --help and --version itself,
 * then runs the matching command with the remaining arguments, turning any escaping exception into
 * a message and exit code 1; a missing or unknown command prints the usage to standard error and
 * returns 2.
 */
#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/DatabaseConfig.h"
#include "core/QtTranslations.h"
#include "core/TdmMain.h"
#include "printing/template/ExampleTemplate.h"

#include <QFile>
#include <QGuiApplication>
#include <exception>
#include <new>
#include <vector>

namespace {
// A function-local static, so the list exists before any CliCommand in another translation unit
// registers itself during static initialization.
std::vector<const CliCommand*>& registry() {
    static std::vector<const CliCommand*> commands;
    return commands;
}
} // namespace

CliCommand::CliCommand(const char* n, const char* u, Run r) : name(n), usage(u), run(std::move(r)) {
    // Stores the pointer, so each CliCommand must live until main ends, as namespace-scope objects
    // do.
    registry().push_back(this);
}

// Removes the first occurrence and the argument after it, whatever that is: ["a","--name","x"]
// returns "x" and leaves ["a"]; "--name" given last is removed alone and yields an empty string.
QString CliTakeOption(QStringList& args, const QString& name) {
    const int i = args.indexOf(name);
    if (i < 0)
        return {};
    QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
    args.remove(i, i + 1 < args.size() ? 2 : 1);
    return value;
}

bool CliTakeFlag(QStringList& args, const QString& name) {
    // Removes every occurrence; true when at least one was there.
    return args.removeAll(name) > 0;
}

bool CliParseIds(const QString& list, QList<qlonglong>& ids, QString& problem) {
    // Empty pieces are skipped and each piece is trimmed: "1, 2,,3" gives 1, 2, 3; "1,x" fails
    // naming "x"; "" or "," fails with the no-IDs message. IDs are appended to what the list
    // already holds.
    for (const QString& piece : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong id = piece.trimmed().toLongLong(&ok);
        if (!ok) {
            problem = QStringLiteral("不是运单ID：") + piece;
            return false;
        }
        ids << id;
    }
    if (ids.isEmpty())
        problem = QStringLiteral("--ids 没有列出任何运单ID");
    return !ids.isEmpty();
}

bool CliUseAppDir(QStringList& args, QTextStream& err) {
    const QString dir = TakeAppDirOption(args);
    QString problem;
    if (!UseAppFolders(ChooseAppFolders(QCoreApplication::applicationDirPath(), dir), &problem)) {
        err << problem << Qt::endl;
        return false;
    }
    // Without a database server configured, the local database file must already exist.
    if (!DatabaseConfig::serverConfigured() && !QFile::exists(DbFileName)) {
        err << "找不到数据库文件：" << DbFileName << Qt::endl;
        return false;
    }
    CreateAppFolders();
    return true;
}

namespace {

void printUsage(QTextStream& to) {
    to << "用法：tovenmark-cli 命令 [选项]" << Qt::endl << "命令：" << Qt::endl;
    for (const CliCommand* c : registry())
        to << "  " << c->usage << Qt::endl;
    to << "  --help     显示本说明" << Qt::endl << "  --version  显示版本" << Qt::endl;
}

} // namespace

int main(int argc, char** argv) {
    // Printing needs fonts and a paint device but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto translations = InstallQtTranslations();
    TdmMain::setNewDatabaseHook([] { ExampleTemplate::create(); });
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(out);
        return 0;
    }
    if (name == QLatin1String("--version")) {
        out << "tovenmark-cli " << GetVersionText() << Qt::endl;
        return 0;
    }
    for (const CliCommand* c : registry()) {
        if (name == QLatin1String(c->name)) {
            // Per-command help is answered before the command runs, so it needs no database or app
            // folder.
            if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
                out << "用法：tovenmark-cli " << c->usage << Qt::endl;
                return 0;
            }
            try {
                return c->run(args, out, err);
            } catch (const AppError& e) {
                err << e.text() << Qt::endl;
                return 1;
            } catch (const Abort&) {
                return 1;
            } catch (const std::bad_alloc&) {
                err << "内存不足，操作没有完成：文件过大或已被破坏。" << Qt::endl;
                return 1;
            } catch (const std::exception& e) {
                err << "操作没有完成：" << QString::fromLocal8Bit(e.what()) << Qt::endl;
                return 1;
            } catch (...) {
                err << "操作没有完成：发生了未知的错误。" << Qt::endl;
                return 1;
            }
        }
    }
    if (!name.isEmpty())
        err << "未知的命令：" << name << Qt::endl;
    printUsage(err);
    return 2;
}
