/*
 * Works out a grid's geometry once from its template. It keeps running sums of column widths for
 * column positions and a per-column group index for two-row titles. Every later query reads only
 * these.
 */
#include "printing/render/GridLayout.h"

#include "printing/template/Template.h"

#include <optional>

GridLayout::GridLayout(const TemplateGrid& grid)
    : m_left(grid.left), m_top(grid.top), m_titleHeight(grid.titleRowHeight),
      m_rowHeight(grid.bodyRowHeight), m_sets(std::max(1, grid.columnsCount)),
      m_titleRows(grid.titleRows()) {
    // `m_before` holds prefix sums, with negative widths counted as 0: widths 30, 50, 20 give 0,
    // 30, 80, 100.
    m_before.reserve(grid.columns.size() + 1);
    double sum = 0;
    m_before.push_back(0);
    for (const TemplateGridColumn& c : grid.columns) {
        sum += std::max(0, c.width);
        m_before.push_back(sum);
    }
    findGroups(grid);
}

double GridLayout::columnX(int set, int column) const {
    // Each set is the columns scaled to 1/m_sets of their total. With total 100 and 2 sets, column
    // 1 of set 1 lies at left + (100 + 30) / 2 = left + 65.
    return m_left + (set * m_before.back() + m_before[size_t(column)]) / m_sets;
}

const GridLayout::Group* GridLayout::groupOf(int column) const {
    // Without two title rows no groups were found, so every column gives null.
    const int g = m_groupOf.empty() ? -1 : m_groupOf[size_t(column)];
    return g < 0 ? nullptr : &m_groups[size_t(g)];
}

double GridLayout::bodyRowTop(int row) const {
    // Row 1 starts under all title rows; row 0 gives the bottom of the titles.
    return m_top + m_titleRows * m_titleHeight + double(row - 1) * m_rowHeight;
}

// A group opens at a group start (or at a member without one before it) and
// takes the members that follow; only double titles have groups.
void GridLayout::findGroups(const TemplateGrid& grid) {
    if (m_titleRows != 2)
        return;
    const int n = columnCount();
    m_groupOf.assign(size_t(n), -1);
    std::optional<Group> open;
    const auto close = [&] {
        if (!open)
            return;
        // Members get the index the group will have once pushed.
        for (int i = open->first; i <= open->last; ++i)
            m_groupOf[size_t(i)] = int(m_groups.size());
        m_groups.push_back(*open);
        open.reset();
    };
    for (int i = 0; i < n; ++i) {
        const TemplateGridColumn& c = grid.columns[size_t(i)];
        // A member extends an open group; a member with none open starts one below, and any other
        // kind closes the open group.
        if (c.clmFlag == ColumnKind::GroupMember && open) {
            open->last = i;
            continue;
        }
        close();
        if (c.clmFlag == ColumnKind::GroupStart || c.clmFlag == ColumnKind::GroupMember)
            open = Group{i, i, c.auxCap};
    }
    close();
}
