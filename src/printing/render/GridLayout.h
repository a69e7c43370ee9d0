#pragma once

#include <QString>
#include <vector>

struct TemplateGrid;

// Where the columns of a grid lie along it, in template pixels, and how its
// double titles group them; worked out once per grid, so drawing a cell costs
// the same whatever the number of columns. Column sets ("分栏") share the
// grid's width equally, each holding every column.
class GridLayout {
public:
    // Columns [first, last] under one upper title ("起始栏目" and its
    // "附属栏目").
    struct Group {
        int first = 0;
        int last = 0;
        QString title;
    };

    explicit GridLayout(const TemplateGrid& grid);

    int columnSets() const { return m_sets; }
    int columnCount() const { return int(m_before.size()) - 1; }
    int titleRows() const { return m_titleRows; }
    // The left edge of `column` in set `set`; `column` = columnCount() gives
    // the right end of the set.
    double columnX(int set, int column) const;
    const std::vector<Group>& groups() const { return m_groups; }
    // The group holding `column`, or null.
    const Group* groupOf(int column) const;
    // Top of body row `row` (from 1), relative to the paper.
    double bodyRowTop(int row) const;

private:
    void findGroups(const TemplateGrid& grid);

    double m_left = 0;
    double m_top = 0;
    double m_titleHeight = 0;
    double m_rowHeight = 0;
    int m_sets = 1;
    int m_titleRows = 1;
    std::vector<double> m_before; // widths of the columns before each one
    std::vector<Group> m_groups;
    std::vector<int> m_groupOf; // index into m_groups per column, or -1
};
