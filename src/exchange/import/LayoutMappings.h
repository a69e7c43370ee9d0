#pragma once

#include "exchange/import/ImportMapping.h"

#include <QStringList>
#include <optional>

// The mappings users imported with, one per layout of an order export
// (its titles in their order), whatever file the layout came in. Kept in
// the settings folder beside the mapping of each kind of file, which
// serves the sheets without titles.
class LayoutMappings {
public:
    static QString fileName();
    static std::optional<ImportMapping> load(const QStringList& titles);
    static void save(const QStringList& titles, const ImportMapping& mapping);
};
