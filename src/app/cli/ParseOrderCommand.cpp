// tovenmark-cli parse-order: reads an order text pasted out of an online
// shop on standard input and shows what quick fill would write into the
// waybill, so that shops can check a channel's rules or feed orders in bulk;
// with --save the waybill is stored as the waybill window would store it.

#include "app/cli/CliCommand.h"

#include "core/TdmMain.h"
#include "waybills/quickfill/QuickFillParser.h"
#include "waybills/quickfill/QuickWayChannels.h"

#include <QFile>
#include <QRegularExpression>
#include <set>

namespace {

const char* const Usage = "parse-order --channel NAME [--save] [--yes] [--app-dir DIR]";

// The items the definitions name, with those the parse derives from them:
// the destination from the address, the fixed-line phone from a mobile that
// turns out to be one.
std::set<int> namedItems(const QStringList& definitions) {
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d+)\\}"));
    std::set<int> items;
    for (const QString& definition : definitions)
        for (const auto& m : placeholder.globalMatch(definition))
            items.insert(m.captured(1).toInt());
    if (items.count(QuickFillParser::Address))
        items.insert(QuickFillParser::City);
    if (items.count(QuickFillParser::Mobile))
        items.insert(QuickFillParser::Phone);
    return items;
}

int run(QStringList args, QTextStream& out, QTextStream& err) {
    const QString channel = CliTakeOption(args, QStringLiteral("--channel"));
    const bool save = CliTakeFlag(args, QStringLiteral("--save"));
    const bool yes = CliTakeFlag(args, QStringLiteral("--yes"));
    if (!CliUseAppDir(args, err))
        return 1;
    if (channel.isEmpty() || !args.isEmpty()) {
        err << "用法：tovenmark-cli " << Usage << Qt::endl;
        return 2;
    }
    TdmMain::PrepareDatabase();
    if (!QuickWayChannels::Exists(channel)) {
        err << "没有名为[" << channel << "]的快速通道。" << Qt::endl;
        return 1;
    }
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(input.readAll());
    const QStringList definitions = QuickWayChannels::Definitions(channel);
    const QuickFillResult result = QuickFillParser::parse(channel, definitions, text);
    if (result.isEmpty()) {
        err << QString(QuickFillParser::NothingFoundMessage)
                   .replace(QLatin1Char('\r'), QLatin1Char('\n'))
            << Qt::endl;
        return 1;
    }
    const std::set<int> named = namedItems(definitions);
    for (int item = 0; item < QuickFillResult::ItemCount; ++item)
        if (named.count(item) || !result.value(item).isEmpty())
            out << QuickFillResult::column(item) << '=' << result.value(item) << Qt::endl;
    return save ? CliSaveNewWaybill(result.waybillValues(true), yes, out) : 0;
}

const CliCommand parseOrderCommand("parse-order", Usage,
                                   [](const QStringList& args, QTextStream& out, QTextStream& err) {
                                       return run(args, out, err);
                                   });

} // namespace
