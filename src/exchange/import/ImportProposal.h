#pragma once

#include "exchange/import/ImportMapping.h"
#include "exchange/readers/SheetTable.h"

#include <QString>
#include <QStringList>

// Reads an order export's titles: finds the row that names the columns and
// proposes which column feeds each item, from the titles the waybill
// columns declare.
class ImportProposal {
public:
    // Rows searched for titles from the top of a sheet.
    static constexpr int SearchedRows = 10;

    struct Titles {
        // The row holding the titles; -1 for a database table whose field
        // names are the titles; -2 when the sheet has none.
        int row = -2;
        QStringList texts; // one per sheet column, as the sheet gives them
        bool found() const { return row != -2; }
        // Rows that are no waybills: the title row and every row above it.
        int rowsAbove() const { return row + 1; }
    };

    // A title as it is compared: without spaces, with full-width letters
    // and brackets made plain, without what brackets hold (units such as
    // "(kg)", notes such as "(必填)"), without required-marks, in lower case.
    static QString normalTitle(const QString& title);
    // Whether these cells read as titles: most of the filled cells are
    // text naming a known title, at least two of them.
    static bool readsAsTitles(const QVariantList& cells);
    static Titles findTitles(const SheetTable& sheet);

    // Each item gets the column its likeliest title names; an address
    // without a whole-address column is joined from its pieces.
    static ImportMapping propose(const QStringList& titles);
    // The mapping remembered for these titles, else the proposal.
    static ImportMapping forTitles(const QStringList& titles);
};
