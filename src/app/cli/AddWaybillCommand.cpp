// tovenmark-cli add-waybill: saves one new waybill the way the waybill
// window does (defaults, given values, checks, store), so that shops can feed
// waybills from other tools.

#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/HeadlessPrompter.h"
#include "core/TdmMain.h"
#include "waybills/logic/WaybillEditor.h"

#include <QSqlQuery>
#include <memory>

namespace {

const char* const Usage = "add-waybill [--app-dir DIR] [--yes] [COLUMN=VALUE ...]";

// --yes answers every question of the checks in advance; without it the
// command line's prompter fails a question with its text.
class YesPrompter : public HeadlessPrompter {
public:
    bool ask(const QString&, const QString&) override { return true; }
    Answer askYesNoCancel(const QString&, const QString&) override { return Answer::Yes; }
};

int run(QStringList args, QTextStream& out, QTextStream& err) {
    const bool yes = CliTakeFlag(args, QStringLiteral("--yes"));
    if (!CliUseAppDir(args, err))
        return 1;
    QList<QPair<QString, QString>> values;
    for (const QString& a : args) {
        const qsizetype eq = a.indexOf(u'=');
        if (eq <= 0) {
            err << "不是“栏目=取值”的参数：" << a << Qt::endl
                << "usage: tovenmark-cli " << Usage << Qt::endl;
            return 2;
        }
        values.push_back({a.left(eq).trimmed(), a.mid(eq + 1)});
    }

    TdmMain::PrepareDatabase();
    if (yes)
        Prompter::install(std::make_shared<YesPrompter>());

    WaybillEditor editor;
    editor.prepare();
    editor.LoadEditRecord(QString());
    editor.setColumnValues(values);
    if (!editor.save(false))
        return 1;
    QSqlQuery stored =
        OpenQuery(QStringLiteral("select FNo from expressList where ID=?"), {editor.LastSavedID});
    out << "ID=" << editor.LastSavedID << Qt::endl
        << "FNo=" << (stored.next() ? stored.value(0).toString() : QString()) << Qt::endl;
    return 0;
}

const CliCommand addWaybillCommand("add-waybill", Usage,
                                   [](const QStringList& args, QTextStream& out, QTextStream& err) {
                                       return run(args, out, err);
                                   });

} // namespace
