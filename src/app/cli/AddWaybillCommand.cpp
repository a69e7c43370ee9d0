// tovenmark-cli add-waybill: saves one new waybill the way the waybill
// window does (defaults, given values, checks, store), so that shops can feed
// waybills from other tools.

#include "app/cli/CliCommand.h"

#include "core/TdmMain.h"

namespace {

const char* const Usage = "add-waybill [--app-dir DIR] [--yes] [COLUMN=VALUE ...]";

int run(QStringList args, QTextStream& out, QTextStream& err) {
    const bool yes = CliTakeFlag(args, QStringLiteral("--yes"));
    if (!CliUseAppDir(args, err))
        return 1;
    QList<QPair<QString, QString>> values;
    for (const QString& a : args) {
        const qsizetype eq = a.indexOf(u'=');
        if (eq <= 0) {
            err << "不是“栏目=取值”的参数：" << a << Qt::endl
                << "用法：tovenmark-cli " << Usage << Qt::endl;
            return 2;
        }
        values.push_back({a.left(eq).trimmed(), a.mid(eq + 1)});
    }

    TdmMain::PrepareDatabase();
    return CliSaveNewWaybill(values, yes, out);
}

const CliCommand addWaybillCommand("add-waybill", Usage,
                                   [](const QStringList& args, QTextStream& out, QTextStream& err) {
                                       return run(args, out, err);
                                   });

} // namespace
