/*
 * Works out from a template and an active data set how many body rows each copy holds and how many
 * copies the records need. Groups are runs of consecutive records whose group field has the same
 * string value.
 */
#include "printing/render/PagePlan.h"

#include "core/AppError.h"
#include "core/DataSet.h"
#include "printing/render/ElementPainter.h"
#include "printing/template/Template.h"

#include <cmath>

namespace {

int ceilDiv(int n, int d) {
    // Rounds up, so 7 over 3 gives 3; a non-positive divisor gives 0.
    return d <= 0 ? 0 : (n + d - 1) / d;
}

} // namespace

PagePlan::PagePlan(const Template& tmpl, DataSet* data, const QString& groupField, bool design)
    : m_data(data && data->isActive() ? data : nullptr),
      m_count(m_data ? m_data->recordCount() : 0), m_grid(tmpl.firstGrid()) {
    if (m_grid) {
        m_sets = ElementPainter::columnSets(*m_grid);
        m_autoRows = m_grid->bodyRowCount <= 0;
        m_bodyRows = m_grid->bodyRowCount;
        // Automatic rows: 7 records in 2 sets give lround(3.5 + 0.4) = 4, while 6 records give
        // lround(3.4) = 3.
        if (m_autoRows && !empty())
            m_bodyRows = int(std::lround(double(m_count) / m_sets + 0.4));
    }
    // Keeps at least one body row even without a grid or records.
    m_bodyRows = std::max(1, m_bodyRows);

    const QString field = groupField.trimmed();
    if (m_data && !field.isEmpty() && !design) {
        m_groupColumn = m_data->fieldIndex(field);
        if (m_groupColumn < 0)
            throw AppError(QStringLiteral("找不到分组字段“%1”。").arg(field));
    }
}

QString PagePlan::groupValue(int row) const {
    return m_data->value(row, m_groupColumn).toString();
}

bool PagePlan::groupStartsAt(int row) const {
    return grouping() && row > 0 && row < m_count && groupValue(row) != groupValue(row - 1);
}

int PagePlan::runLength(int row) const {
    int end = row + 1;
    // Compares each record with the run's first one, so only adjacent equal values form one group.
    while (end < m_count && groupValue(end) == groupValue(row))
        ++end;
    return end - row;
}

int PagePlan::copyCount() const {
    if (!m_grid)
        return 1;
    // Ungrouped, an empty job still takes one copy; grouped, no records give 0 copies.
    if (!grouping())
        return empty() ? 1 : ceilDiv(m_count, perCopy());
    int copies = 0;
    // Each group starts on a fresh copy, so runs of 5 and 2 with 4 per copy need 2 + 1 = 3 copies.
    for (int row = 0; row < m_count;) {
        const int run = runLength(row);
        copies += ceilDiv(run, perCopy());
        row += run;
    }
    return copies;
}

int PagePlan::groupCopyCount(int row) const {
    return ceilDiv(runLength(row), perCopy());
}
