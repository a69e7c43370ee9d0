/*
 * Compares titles only after normalTitle. findTitles takes a database table's own field names as
 * titles, or else the first of the top SearchedRows rows that readsAsTitles accepts against every
 * title the standard columns declare. propose indexes the sheet's normalized titles by column and
 * walks the items in mapping order. Each item gets the first free column that matches one of its
 * whole titles, or otherwise its matching title parts joined with "+". forTitles returns a mapping
 * remembered through LayoutMappings before it proposes one.
 */
#include "exchange/import/ImportProposal.h"

#include "exchange/import/LayoutMappings.h"
#include "waybills/logic/WaybillColumns.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

const QSet<QString>& knownTitles() {
    // Holds every whole title, every title part and every other declared title, normalized once.
    static const QSet<QString> known = [] {
        QSet<QString> set;
        for (const WaybillColumns::Column& c : WaybillColumns::standard()) {
            for (const QString& t : c.titles)
                set.insert(ImportProposal::normalTitle(t));
            for (const QStringList& part : c.titleParts)
                for (const QString& t : part)
                    set.insert(ImportProposal::normalTitle(t));
        }
        for (const QString& t : WaybillColumns::otherTitles())
            set.insert(ImportProposal::normalTitle(t));
        return set;
    }();
    return known;
}

// The sheet column (0-based) of the first of `titles` the sheet has, not
// counting the columns in `taken`; -1 when none.
int columnOf(const QStringList& titles, const QHash<QString, int>& sheetColumns,
             const QSet<int>& taken) {
    for (const QString& t : titles) {
        const int c = sheetColumns.value(ImportProposal::normalTitle(t), -1);
        if (c >= 0 && !taken.contains(c))
            return c;
    }
    return -1;
}

QString joinedParts(const QList<QStringList>& parts, const QHash<QString, int>& sheetColumns) {
    QStringList numbers;
    for (const QStringList& part : parts) {
        // Parts ignore `taken`, so a column already given whole to one item can still be a piece
        // of another. Pieces the sheet lacks are left out, and if none is found the item stays
        // blank.
        const int c = columnOf(part, sheetColumns, {});
        if (c >= 0)
            numbers << QString::number(c + 1);
    }
    return numbers.join(u'+');
}

} // namespace

QString ImportProposal::normalTitle(const QString& title) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression bracketed(
        QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]|【[^】]*】|〔[^〕]*〕|<[^>]*>"));
    static const QRegularExpression marks(QStringLiteral("^[*#:]+|[*#:]+$"));
    // NFKC turns full-width letters and brackets into plain ones, so "重量（kg）" becomes "重量(kg)" and
    // then "重量". Spaces go first, so "收件人 ：" loses its trailing colon as a mark.
    QString t = title.normalized(QString::NormalizationForm_KC);
    t.remove(spaces);
    t.remove(bracketed);
    t.remove(marks);
    return t.toCaseFolded();
}

bool ImportProposal::readsAsTitles(const QVariantList& cells) {
    int filled = 0;
    int known = 0;
    for (const QVariant& cell : cells) {
        // Blank cells count neither as filled nor as known.
        if (SheetTable::cellText(cell).trimmed().isEmpty())
            continue;
        ++filled;
        // A number or a date is data, whatever it reads as.
        if (cell.typeId() == QMetaType::QString &&
            knownTitles().contains(normalTitle(cell.toString())))
            ++known;
    }
    // Needs at least two known titles and strictly more than half of the filled cells: 3 of 5
    // passes, 2 of 4 does not.
    return known >= 2 && known * 2 > filled;
}

ImportProposal::Titles ImportProposal::findTitles(const SheetTable& sheet) {
    Titles found;
    // When the column names are just the positional ones, the sheet has no names of its own.
    // Otherwise those names are the only candidate titles, and rows are never searched.
    const bool namedFields = sheet.columns != SheetTable::positionalColumns(sheet.columnCount());
    if (namedFields) {
        QVariantList names;
        for (const QString& name : sheet.columns)
            names << name;
        if (readsAsTitles(names)) {
            found.row = -1;
            found.texts = sheet.columns;
        }
        return found;
    }
    const int rows = qMin<int>(SearchedRows, int(sheet.rows.size()));
    for (int r = 0; r < rows; ++r) {
        if (!readsAsTitles(sheet.rows.at(r)))
            continue;
        found.row = r;
        for (int c = 0; c < sheet.columnCount(); ++c)
            found.texts << sheet.text(r, c);
        break;
    }
    return found;
}

ImportMapping ImportProposal::propose(const QStringList& titles) {
    QHash<QString, int> sheetColumns;
    for (int c = 0; c < titles.size(); ++c) {
        const QString t = normalTitle(titles.at(c));
        // Titles that normalize to nothing are ignored, and for a repeated title the leftmost
        // column wins.
        if (!t.isEmpty() && !sheetColumns.contains(t))
            sheetColumns.insert(t, c);
    }
    ImportMapping mapping;
    // A column named as a whole feeds one item: of "买家留言" and "卖家备注"
    // the first goes to 备注, the other to 备注二. Pieces of an address
    // stay free for the place items.
    QSet<int> taken;
    // The order of columns() decides which item claims a column first.
    for (const QString& name : ImportMapping::columns()) {
        const WaybillColumns::Column* column = WaybillColumns::find(name);
        const int c = columnOf(column->titles, sheetColumns, taken);
        if (c >= 0) {
            taken.insert(c);
            mapping.setValue(column->caption, QString::number(c + 1));
        } else {
            mapping.setValue(column->caption, joinedParts(column->titleParts, sheetColumns));
        }
    }
    return mapping;
}

ImportMapping ImportProposal::forTitles(const QStringList& titles) {
    // A remembered mapping is returned as saved and is not merged with a fresh proposal.
    if (const std::optional<ImportMapping> kept = LayoutMappings::load(titles))
        return *kept;
    return propose(titles);
}
