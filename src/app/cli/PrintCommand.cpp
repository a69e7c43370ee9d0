// tovenmark-cli print: prints stored waybills with a template, the way the
// waybill list's batch printing does (one job, every waybill its own group).

#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/SqlExec.h"
#include "core/TdmMain.h"
#include "printing/print/PrintWithTemplate.h"
#include "printing/print/PrinterCalibration.h"
#include "printing/print/TemplateJob.h"
#include "printing/render/PrintFonts.h"
#include "printing/template/TemplateStore.h"
#include "waybills/logic/WaybillPrinting.h"
#include "waybills/logic/WaybillPrintingLog.h"

#include <QSet>
#include <QSqlQuery>
#include <memory>

namespace {

const char* const Usage =
    "print --template 模板名称 (--ids 1,2,3 | --all) [--unprinted] [--order shown|number] "
    "(--pdf 文件 | --printer 打印机) [--offset X,Y] [--app-dir 程序目录]";

// A mistyped ID must not pass unnoticed among the waybills that do print.
void warnOfMissing(const QVariantList& ids, const SqlCondition& which, QTextStream& err) {
    QSet<qlonglong> found;
    QSqlQuery q = SqlExec(QStringLiteral("select ID from expressList where 1=1"), {}, which);
    while (q.next())
        found.insert(q.value(0).toLongLong());
    for (const QVariant& id : ids) {
        if (!found.contains(id.toLongLong()))
            err << "警告：没有ID为" << id.toLongLong() << "的运单" << Qt::endl;
    }
}

// Prints the waybills of `ids` (all when empty), only those without a row
// in the print log when `unprinted`.
int printChosen(int templateId, const QVariantList& ids, bool unprinted, bool byNumber,
                const PrintOutput& output, QTextStream& out, QTextStream& err) {
    SqlCondition which;
    if (!ids.isEmpty()) {
        which = WaybillPrinting::idsCondition(ids);
        warnOfMissing(ids, which, err);
    }
    if (unprinted) {
        which += WaybillPrintingLog::unprinted();
        // Everything already printed is what a shop hopes for, not a fault.
        if (IsQueryEmpty(QStringLiteral("select 1 from expressList where 1=1 ") + which.text(),
                         which.values())) {
            out << "没有未打印的运单" << Qt::endl;
            return 0;
        }
    }
    int count = 0;
    if (!WaybillPrinting::printStored(templateId, which, byNumber, output, &count))
        return 1;
    out << "已打印" << count << "张运单到" << (output.toPdf() ? output.pdfFile : output.printerName)
        << Qt::endl;
    return 0;
}

int run(QStringList args, QTextStream& out, QTextStream& err) {
    const QString templateName = CliTakeOption(args, QStringLiteral("--template"));
    const QString idList = CliTakeOption(args, QStringLiteral("--ids"));
    const bool all = CliTakeFlag(args, QStringLiteral("--all"));
    // Only the waybills the print log has no row of.
    const bool unprinted = CliTakeFlag(args, QStringLiteral("--unprinted"));
    const QString order = CliTakeOption(args, QStringLiteral("--order"));
    PrintOutput output;
    output.pdfFile = CliTakeOption(args, QStringLiteral("--pdf"));
    output.printerName = CliTakeOption(args, QStringLiteral("--printer"));
    const QString offset = CliTakeOption(args, QStringLiteral("--offset"));
    // Besides its print log a print writes nothing: the template keeps its
    // margins, and another program's writing is never held up for long.
    output.storeFollowedMargins = false;
    if (!CliUseAppDir(args, err))
        return 1;

    auto usage = [&](const QString& why) {
        err << why << Qt::endl << "用法：tovenmark-cli " << Usage << Qt::endl;
        return 2;
    };
    if (!args.isEmpty())
        return usage(QStringLiteral("无法识别的参数：") + args.join(u' '));
    if (templateName.isEmpty())
        return usage(QStringLiteral("请用 --template 给出模板名称"));
    if (all == !idList.isEmpty())
        return usage(QStringLiteral("请给出 --ids 或 --all 两者之一"));
    if (output.pdfFile.isEmpty() == output.printerName.isEmpty())
        return usage(QStringLiteral("请给出 --pdf 或 --printer 两者之一"));
    if (!order.isEmpty() && order != QLatin1String("shown") && order != QLatin1String("number"))
        return usage(QStringLiteral("--order 只能是 shown 或 number"));
    if (!offset.isEmpty()) {
        output.offset = PrinterCalibration::parseMm(offset);
        if (!output.offset)
            return usage(QStringLiteral("--offset 应为以毫米计的两个数，如 2.0,-1.5（各在±%1以内）")
                             .arg(PrinterCalibration::MaxMm));
    }

    QVariantList ids;
    if (!all) {
        QList<qlonglong> numbers;
        QString problem;
        if (!CliParseIds(idList, numbers, problem))
            return usage(problem);
        for (qlonglong id : numbers)
            ids << id;
    }
    if (!output.printerName.isEmpty() &&
        !TemplateJob::installedPrinters()().contains(output.printerName)) {
        err << "没有名为“" << output.printerName << "”的打印机" << Qt::endl;
        return 1;
    }

    TdmMain::PrepareDatabase();
    InstallPrintFontSubstitutions();

    const int templateId = TemplateStore::idByName(templateName);
    if (templateId == 0) {
        err << "没有名为“" << templateName << "”的模板" << Qt::endl;
        return 1;
    }

    return printChosen(templateId, all ? QVariantList() : ids, unprinted,
                       order == QLatin1String("number"), output, out, err);
}

const CliCommand printCommand("print", Usage,
                              [](const QStringList& args, QTextStream& out, QTextStream& err) {
                                  return run(args, out, err);
                              });

} // namespace
