// tovenmark-cli print: prints stored waybills with a template, the way the
// waybill list's batch printing does (one job, every waybill its own group).

#include "app/cli/CliCommand.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "core/TdmMain.h"
#include "core/WaybillColumns.h"
#include "printing/print/PrintWithTemplate.h"
#include "printing/print/TemplateJob.h"
#include "printing/render/PrintFonts.h"
#include "printing/template/TemplateStore.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <memory>

namespace {

const char* const Usage = "print --template 模板名称 (--ids 1,2,3 | --all) [--order shown|number] "
                          "(--pdf 文件 | --printer 打印机) [--app-dir 程序目录]";

QHash<int, QString> companyNames() {
    QHash<int, QString> names;
    QSqlQuery q = OpenQuery(QStringLiteral("select ID,shipName from shipType"));
    while (q.next())
        names.insert(q.value(0).toInt(), q.value(1).toString());
    return names;
}

// A mistyped ID must not pass unnoticed among the waybills that do print.
void warnOfMissing(const QVariantList& ids, const QString& marks, QTextStream& err) {
    QSet<qlonglong> found;
    QSqlQuery q = OpenQuery(QStringLiteral("select ID from expressList where ID in (") + marks +
                                QStringLiteral(")"),
                            ids);
    while (q.next())
        found.insert(q.value(0).toLongLong());
    for (const QVariant& id : ids) {
        if (!found.contains(id.toLongLong()))
            err << "警告：没有ID为" << id.toLongLong() << "的运单" << Qt::endl;
    }
}

int run(QStringList args, QTextStream& out, QTextStream& err) {
    const QString templateName = CliTakeOption(args, QStringLiteral("--template"));
    const QString idList = CliTakeOption(args, QStringLiteral("--ids"));
    const bool all = CliTakeFlag(args, QStringLiteral("--all"));
    const QString order = CliTakeOption(args, QStringLiteral("--order"));
    PrintOutput output;
    output.pdfFile = CliTakeOption(args, QStringLiteral("--pdf"));
    output.printerName = CliTakeOption(args, QStringLiteral("--printer"));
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

    const QList<WaybillColumns::UserColumn> userColumns = WaybillColumns::userColumns();
    const QStringList columns = WaybillColumns::working(userColumns);
    QString sql =
        QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from expressList");
    if (!all) {
        QStringList marks;
        for (qsizetype i = 0; i < ids.size(); ++i)
            marks << QStringLiteral("?");
        sql += QStringLiteral(" where id in (") + marks.join(u',') + QStringLiteral(")");
        warnOfMissing(ids, marks.join(u','), err);
    }
    sql += order == QLatin1String("number") ? QStringLiteral(" order by FNo")
                                            : QStringLiteral(" order by FDate desc,FNo desc");

    DataSet waybills;
    waybills.setSql(sql, ids);
    waybills.setReadOnly(true);
    // The job reads the waybills a page at a time as it prints them, so its
    // memory stays the same however many are printed.
    waybills.setPageRows(256);
    waybills.open();
    const QHash<int, QString> companies = companyNames();
    for (int i = 0; i < waybills.fieldCount(); ++i) {
        DataSet::Field& f = waybills.field(i);
        f.displayLabel = WaybillColumns::caption(f.name, userColumns);
        if (f.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            f.visible = false;
        else if (f.name.compare(QLatin1String("FDate"), Qt::CaseInsensitive) == 0)
            f.displayFormat = QStringLiteral("yyyy-MM-dd");
        else if (f.name.compare(QLatin1String("shipType"), Qt::CaseInsensitive) == 0)
            f.onGetText = [companies](const QVariant& v) {
                return v.isNull() ? QString() : companies.value(v.toInt());
            };
    }
    waybills.notifyFieldsChanged();

    const int count = waybills.recordCount();
    if (!PrintWithTemplate(TemplateStore::codeFor(templateId), PrintMode::Print, &waybills,
                           QStringLiteral("ID"), QString(), output))
        return 1;
    out << "已打印" << count << "张运单到" << (output.toPdf() ? output.pdfFile : output.printerName)
        << Qt::endl;
    return 0;
}

const CliCommand printCommand("print", Usage,
                              [](const QStringList& args, QTextStream& out, QTextStream& err) {
                                  return run(args, out, err);
                              });

} // namespace
