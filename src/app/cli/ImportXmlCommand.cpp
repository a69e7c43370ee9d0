// tovenmark-cli import-xml: stores the waybills of an exchange file the way
// the waybill list's "导入业务数据" does, waybills already stored left out.

#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/RowsetXml.h"
#include "core/TdmMain.h"
#include "waybills/logic/WaybillExchangeFile.h"

namespace {

const char* const Usage = "import-xml FILE [--app-dir DIR]";

// Taken by value because CliUseAppDir strips --app-dir from the list, after which exactly the file
// must remain.
int run(QStringList args, QTextStream& out, QTextStream& err) {
    if (!CliUseAppDir(args, err))
        return 1;
    if (args.size() != 1) {
        err << "用法：tovenmark-cli " << Usage << Qt::endl;
        return 2;
    }
    TdmMain::PrepareDatabase();
    const QString file = args[0];
    WaybillExchangeFile::Result r;
    try {
        r = WaybillExchangeFile::import(file);
    } catch (const RowsetXml::Error& e) {
        // Carriage returns become spaces so each error prints on one terminal line.
        err << file << ": " << QString(WaybillExchangeFile::Unreadable).replace(u'\r', u' ') << " ("
            << e.text() << ")" << Qt::endl;
        return 1;
    } catch (const AppError& e) {
        err << file << ": " << QString(e.text()).replace(u'\r', u' ') << Qt::endl;
        return 1;
    }
    // Skipped is derived: a file of 10 waybills of which 7 were stored prints "imported=7
    // skipped=3".
    out << "imported=" << r.imported << " skipped=" << r.total - r.imported << Qt::endl;
    return 0;
}

const CliCommand command("import-xml", Usage,
                         [](const QStringList& args, QTextStream& out, QTextStream& err) {
                             return run(args, out, err);
                         });

} // namespace
