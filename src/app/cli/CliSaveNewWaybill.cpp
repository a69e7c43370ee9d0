#include "app/cli/CliCommand.h"

#include "core/HeadlessPrompter.h"
#include "waybills/logic/WaybillEditor.h"

#include <memory>

namespace {

// --yes answers every question of the checks in advance.
class YesPrompter : public HeadlessPrompter {
public:
    bool ask(const QString&, const QString&) override { return true; }
    Answer askYesNoCancel(const QString&, const QString&) override { return Answer::Yes; }
};

} // namespace

// Saves one new waybill for the command line through WaybillEditor::saveNew and prints its ID and
// number; a false result from saveNew becomes exit code 1.
int CliSaveNewWaybill(const QList<QPair<QString, QString>>& values, bool yes, QTextStream& out) {
    // Installed before the editor exists, so every question its checks raise gets yes instead of
    // an error.
    if (yes)
        Prompter::install(std::make_shared<YesPrompter>());
    WaybillEditor editor;
    if (!editor.saveNew(values))
        return 1;
    out << "ID=" << editor.LastSavedID << Qt::endl
        << "FNo=" << editor.lastSavedNumber() << Qt::endl;
    return 0;
}
