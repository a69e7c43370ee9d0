#pragma once

#include "core/DataSet.h"
#include "waybills/logic/WaybillColumns.h"

// The checks a waybill passes before it is stored, on the editor's row.
class WaybillSaveChecks {
public:
    // Takes line breaks and full-width spaces out of the one-line texts, as
    // pasted text brings them; true when any of the recipient's address
    // columns holds text.
    static bool cleanTexts(DataSet& edit, const QList<WaybillColumns::UserColumn>& userColumns);
    // Asks before a second waybill to a recipient (by customer ID or name)
    // of the last days; false when the user declined.
    static bool repeatCheckPasses(DataSet& edit);
};
