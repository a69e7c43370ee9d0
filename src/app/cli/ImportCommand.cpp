/*
 * Implements import, which reads one sheet of a workbook and stores its rows as waybills. Rows are
 * cut from the top, first by --skip-rows and then, with --auto-map, up to and including a found
 * title row. The mapping from items to columns comes from --map, merged over the titles' proposal
 * when auto-mapping. WaybillImport then either previews up to ShownRows waybills or imports them
 * all. `removed` counts every cut row, so that printed row numbers still refer to the sheet.
 */
#include "app/cli/CliCommand.h"

#include "core/TdmMain.h"
#include "exchange/import/ImportProposal.h"
#include "exchange/import/LayoutMappings.h"
#include "exchange/import/WaybillImport.h"
#include "exchange/readers/SheetReader.h"

namespace {
const char* const Usage = "import FILE [--sheet NAME] (--map ITEM=COLS[,ITEM=COLS...] | --auto-map "
                          "[--map ITEM=COLS...]) [--skip-rows N] [--default-sender] [--dry-run] "
                          "[--app-dir DIR]";
// Waybills a dry run shows.
const int ShownRows = 3;

struct Options {
    QString sheet;
    QString map;
    int skipRows = 0;
    bool autoMap = false;
    bool defaultSender = false;
    bool dryRun = false;
};

bool takeOptions(QStringList& args, Options& o) {
    o.sheet = CliTakeOption(args, QStringLiteral("--sheet"));
    o.map = CliTakeOption(args, QStringLiteral("--map"));
    const QString skip = CliTakeOption(args, QStringLiteral("--skip-rows"));
    o.autoMap = CliTakeFlag(args, QStringLiteral("--auto-map"));
    o.defaultSender = CliTakeFlag(args, QStringLiteral("--default-sender"));
    o.dryRun = CliTakeFlag(args, QStringLiteral("--dry-run"));
    bool skipOk = true;
    o.skipRows = skip.isEmpty() ? 0 : skip.toInt(&skipOk);
    // Fails on a non-numeric or negative --skip-rows, and when neither --auto-map nor --map is
    // given. The argument count is checked by the caller.
    return skipOk && o.skipRows >= 0 && (o.autoMap || !o.map.isEmpty());
}

// The rows above a title row and the title row itself are no waybills;
// `--map` items win over what the titles propose.
ImportMapping autoMapping(SheetTable& table, const ImportProposal::Titles& titles,
                          const QString& map, int& removed, QTextStream& err) {
    if (!titles.found())
        err << "在前" << ImportProposal::SearchedRows
            << "行中没有找到标题行，只用--map给出的对应列。" << Qt::endl;
    ImportMapping mapping =
        titles.found() ? ImportProposal::forTitles(titles.texts) : ImportMapping();
    mapping.apply(map);
    // The cut is clamped between 0 and the rows that remain, so an odd rowsAbove value can neither
    // over-remove nor remove a negative count.
    const int above = qMin<int>(titles.rowsAbove(), int(table.rows.size()));
    table.rows.remove(0, qMax(0, above));
    removed += qMax(0, above);
    return mapping;
}

void printPreview(const WaybillImport::Preview& preview, int removed, QTextStream& out) {
    const QStringList items = ImportMapping::items();
    for (int i = 0; i < preview.waybills.size(); ++i) {
        // Turns a preview index back into a 1-based sheet row. For example, with 3 rows removed in
        // all, sheetRows 0 prints row=4.
        out << "row=" << preview.sheetRows.at(i) + removed + 1;
        const QStringList& values = preview.waybills.at(i);
        for (int c = 0; c < values.size(); ++c) {
            // Value c pairs with item c of ImportMapping::items(); empty values are left out.
            if (!values.at(c).isEmpty())
                out << '\t' << items.at(c) << '=' << values.at(c);
        }
        out << Qt::endl;
    }
    out << "would-import=" << preview.counts.imported << " skipped=" << preview.counts.skipped
        << Qt::endl;
}

int run(QStringList args, QTextStream& out, QTextStream& err) {
    Options o;
    const bool optionsOk = takeOptions(args, o);
    if (!CliUseAppDir(args, err))
        return 1;
    if (args.size() != 1 || !optionsOk) {
        err << "用法：tovenmark-cli " << Usage << Qt::endl;
        return 2;
    }
    // A mapping given by hand is checked before the file is read.
    if (!o.autoMap)
        ImportMapping::parse(o.map).check();
    SheetTable table = SheetReader::readSheet(args.first(), o.sheet);
    // A --skip-rows value larger than the sheet empties the table rather than failing.
    int removed = qMin<int>(o.skipRows, int(table.rows.size()));
    table.rows.remove(0, removed);
    for (const QString& note : table.notes)
        err << note << Qt::endl;
    TdmMain::PrepareDatabase();
    const ImportProposal::Titles titles =
        o.autoMap ? ImportProposal::findTitles(table) : ImportProposal::Titles();
    const ImportMapping mapping =
        o.autoMap ? autoMapping(table, titles, o.map, removed, err) : ImportMapping::parse(o.map);
    // With --auto-map, this is the first check, made after the titles' proposal and --map have
    // been merged.
    mapping.check();
    // The assignments are shown whenever the mapping was guessed or nothing will be stored, so the
    // user can see which column feeds each item.
    if (o.autoMap || o.dryRun) {
        for (const QString& line : mapping.assignments())
            out << line << Qt::endl;
    }
    if (o.dryRun) {
        printPreview(WaybillImport::preview(table, mapping, o.defaultSender, ShownRows), removed,
                     out);
        return 0;
    }
    const WaybillImport::Result result = WaybillImport::run(table, mapping, o.defaultSender);
    // As in the window: the layout keeps the mapping it was imported with.
    if (titles.found())
        LayoutMappings::save(titles.texts, mapping);
    out << "imported=" << result.imported << " skipped=" << result.skipped << Qt::endl;
    return 0;
}

const CliCommand importCommand("import", Usage,
                               [](const QStringList& args, QTextStream& out, QTextStream& err) {
                                   return run(args, out, err);
                               });
} // namespace
