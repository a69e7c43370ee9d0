#include "app/cli/CliCommand.h"

#include "core/TdmMain.h"
#include "exchange/import/WaybillImport.h"
#include "exchange/readers/SheetReader.h"

namespace {
const char* const Usage = "import FILE [--sheet NAME] --map ITEM=COLS[,ITEM=COLS...] "
                          "[--skip-rows N] [--default-sender] [--app-dir DIR]";

int run(QStringList args, QTextStream& out, QTextStream& err) {
    const QString sheet = CliTakeOption(args, QStringLiteral("--sheet"));
    const QString map = CliTakeOption(args, QStringLiteral("--map"));
    const QString skip = CliTakeOption(args, QStringLiteral("--skip-rows"));
    const bool defaultSender = CliTakeFlag(args, QStringLiteral("--default-sender"));
    if (!CliUseAppDir(args, err))
        return 1;
    bool skipOk = true;
    const int skipRows = skip.isEmpty() ? 0 : skip.toInt(&skipOk);
    if (args.size() != 1 || map.isEmpty() || !skipOk || skipRows < 0) {
        err << "用法：tovenmark-cli " << Usage << Qt::endl;
        return 2;
    }
    // The mapping is checked before the file is read or anything stored.
    const ImportMapping mapping = ImportMapping::parse(map);
    mapping.check();
    SheetTable table = SheetReader::readSheet(args.first(), sheet);
    table.rows.remove(0, qMin<qsizetype>(skipRows, table.rows.size()));
    for (const QString& note : table.notes)
        err << note << Qt::endl;
    TdmMain::PrepareDatabase();
    const WaybillImport::Result result = WaybillImport::run(table, mapping, defaultSender);
    out << "imported=" << result.imported << " skipped=" << result.skipped << Qt::endl;
    return 0;
}

const CliCommand importCommand("import", Usage,
                               [](const QStringList& args, QTextStream& out, QTextStream& err) {
                                   return run(args, out, err);
                               });
} // namespace
