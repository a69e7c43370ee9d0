// tovenmark-cli export-xml: writes waybills to an exchange file, the file the
// waybill list's "供他人导入" writes.

#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/TdmMain.h"
#include "waybills/logic/WaybillExchangeFile.h"

#include <QFileInfo>

namespace {

const char* const Usage = "export-xml FILE (--ids 1,2,3 | --all) [--app-dir DIR]";

int run(QStringList args, QTextStream& out, QTextStream& err) {
    // Both options are removed before CliUseAppDir runs, so that only the file path remains in
    // args.
    const QString idList = CliTakeOption(args, QStringLiteral("--ids"));
    const bool all = CliTakeFlag(args, QStringLiteral("--all"));
    if (!CliUseAppDir(args, err))
        return 1;
    QList<qlonglong> ids;
    QString problem;
    // Exactly one of --ids and --all must be given: `all == !idList.isEmpty()` is true when both
    // or neither are present. CliParseIds runs only without --all, and any problem it reports is
    // printed above the usage line.
    if (args.size() != 1 || all == !idList.isEmpty() ||
        (!all && !CliParseIds(idList, ids, problem))) {
        if (!problem.isEmpty())
            err << problem << Qt::endl;
        err << "用法：tovenmark-cli " << Usage << Qt::endl;
        return 2;
    }
    TdmMain::PrepareDatabase();
    const QString path = QFileInfo(WaybillExchangeFile::withExtension(args[0])).absoluteFilePath();
    // The id list is empty here under --all and is filled with every waybill id.
    if (all)
        ids = WaybillExchangeFile::allIds();
    try {
        WaybillExchangeFile::write(path, ids);
    } catch (const AppError& e) {
        err << path << ": " << e.text() << Qt::endl;
        return 1;
    }
    out << path << Qt::endl;
    return 0;
}

const CliCommand command("export-xml", Usage,
                         [](const QStringList& args, QTextStream& out, QTextStream& err) {
                             return run(args, out, err);
                         });

} // namespace
