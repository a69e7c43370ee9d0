/*
 * Lists the sheet names of a spreadsheet file, one per line; any argument count other than exactly
 * one prints the usage line and returns 2.
 */
#include "app/cli/CliCommand.h"

#include "exchange/readers/SheetReader.h"

namespace {
int run(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1) {
        err << "用法：tovenmark-cli sheets FILE" << Qt::endl;
        return 2;
    }
    const std::unique_ptr<SheetReader> reader = SheetReader::open(args.first());
    for (const QString& name : reader->sheetNames())
        out << name << Qt::endl;
    return 0;
}

const CliCommand sheetsCommand("sheets", "sheets FILE", run);
} // namespace
