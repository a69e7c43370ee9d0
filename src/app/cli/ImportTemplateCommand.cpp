// tovenmark-cli import-template: stores the template of an exchange file as
// a new one, as the template manager's "导入" does, and prints its name.

#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/RowsetXml.h"
#include "core/TdmMain.h"
#include "printing/template/TemplateExchangeFile.h"

namespace {

const char* const Usage = "import-template FILE [--name NAME] [--app-dir DIR]";

int run(const QStringList& argsIn, QTextStream& out, QTextStream& err) {
    // Copied because CliUseAppDir and CliTakeOption remove what they consume from the list.
    QStringList args = argsIn;
    if (!CliUseAppDir(args, err))
        return 1;
    // Checked before taking the option because CliTakeOption returns an empty string both when
    // --name is absent and when it has no value, so "--name" with a missing or blank value is a
    // usage error (exit 2).
    const bool named = args.contains(QStringLiteral("--name"));
    const QString name = CliTakeOption(args, QStringLiteral("--name"));
    if (args.size() != 1 || (named && name.trimmed().isEmpty())) {
        err << "用法：tovenmark-cli " << Usage << Qt::endl;
        return 2;
    }
    TdmMain::PrepareDatabase();
    const QString file = args[0];
    // Without --name the stored name comes from the exchange file itself.
    const QString stored = named ? name.trimmed() : TemplateExchangeFile::nameFromFile(file);
    int id = 0;
    try {
        id = TemplateExchangeFile::import(file, stored);
    } catch (const RowsetXml::Error& e) {
        err << file << ": " << TemplateExchangeFile::Unreadable << " (" << e.text() << ")"
            << Qt::endl;
        return 1;
    } catch (const AppError& e) {
        err << file << ": " << e.text() << Qt::endl;
        return 1;
    }
    // An id of 0 is taken to mean the file held no template to import.
    if (id == 0) {
        err << file << ": " << TemplateExchangeFile::NothingToImport << Qt::endl;
        return 1;
    }
    out << stored << Qt::endl;
    return 0;
}

const CliCommand command("import-template", Usage,
                         [](const QStringList& args, QTextStream& out, QTextStream& err) {
                             return run(args, out, err);
                         });

} // namespace
