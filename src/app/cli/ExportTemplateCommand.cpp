// tovenmark-cli export-template: writes a template's exchange file, the same
// file the template manager's "导出" writes.

#include "app/cli/CliCommand.h"

#include "core/TdmMain.h"
#include "printing/template/TemplateExchangeFile.h"
#include "printing/template/TemplateStore.h"

#include <QFileInfo>

namespace {

const char* const Usage = "export-template NAME FILE [--app-dir DIR]";

int run(const QStringList& argsIn, QTextStream& out, QTextStream& err) {
    QStringList args = argsIn;
    if (!CliUseAppDir(args, err))
        return 1;
    if (args.size() != 2) {
        err << "用法：tovenmark-cli " << Usage << Qt::endl;
        return 2;
    }
    TdmMain::PrepareDatabase();
    // The extension is added before the path is made absolute, so the path printed in errors and
    // on success is the one that is written.
    const QString path = QFileInfo(TemplateExchangeFile::withExtension(args[1])).absoluteFilePath();
    const int id = TemplateStore::idByName(args[0]);
    // The code treats id 0 as no template having that name, and nothing is written.
    if (id == 0) {
        err << path << ": " << QStringLiteral("没有名为“%1”的打印格式").arg(args[0]) << Qt::endl;
        return 1;
    }
    // A false result is reported with the fixed NothingToExport text, since write gives no reason
    // of its own.
    if (!TemplateExchangeFile::write(id, path)) {
        err << path << ": " << TemplateExchangeFile::NothingToExport << Qt::endl;
        return 1;
    }
    out << path << Qt::endl;
    return 0;
}

const CliCommand command("export-template", Usage,
                         [](const QStringList& args, QTextStream& out, QTextStream& err) {
                             return run(args, out, err);
                         });

} // namespace
