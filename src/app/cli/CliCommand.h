#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTextStream>
#include <functional>

// Sub-commands of tovenmark-cli register themselves here; each file of
// src/app/cli defines one with a static CliCommand object.
struct CliCommand {
    using Run = std::function<int(const QStringList& args, QTextStream& out, QTextStream& err)>;
    CliCommand(const char* name, const char* usage, Run run);
    const char* name;
    const char* usage;
    Run run;
};

// Consumes "--app-dir DIR" from args, or uses the data folder the program
// would (ChooseAppFolders); sets AppDir and friends. Returns false with a
// message when the folder has no database.
bool CliUseAppDir(QStringList& args, QTextStream& err);
// Takes the value of "--name VALUE" out of args; empty when absent.
QString CliTakeOption(QStringList& args, const QString& name);
bool CliTakeFlag(QStringList& args, const QString& name);
// Reads "1,2,3" into `ids`; false with the reason in `problem` when a piece
// is no number or the list names none.
bool CliParseIds(const QString& list, QList<qlonglong>& ids, QString& problem);
// Saves a new waybill with `values` (column, value) by the rules of the
// waybill window and prints its "ID=" and "FNo=" lines. `yes` answers every
// question of the checks; without it a question fails with its text.
// Returns the exit code.
int CliSaveNewWaybill(const QList<QPair<QString, QString>>& values, bool yes, QTextStream& out);
