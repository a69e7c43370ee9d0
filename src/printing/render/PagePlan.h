#pragma once

#include <QString>

class DataSet;
class Template;
struct TemplateGrid;

// How the records of a job fall onto template copies: the grid that lists
// them (the first one), how many of its body rows one copy holds, each row
// one record per column set, and where the groups of records begin, each
// group starting on a copy of its own. Without a grid one copy takes all
// records and its labels show the last one.
class PagePlan {
public:
    // `data` may be null or closed (no records). A design run ignores the
    // group field; a group field the data set lacks is refused.
    PagePlan(const Template& tmpl, DataSet* data, const QString& groupField, bool design);

    DataSet* data() const { return m_data; }
    int recordCount() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const TemplateGrid* grid() const { return m_grid; }
    int columnSets() const { return m_sets; }
    // Body rows of one copy (at least 1); automatic rows hold all records.
    int bodyRows() const { return m_bodyRows; }
    // Body rows of the grid frame on a copy where `placedRows` were filled:
    // automatic rows frame only those.
    int framedRows(int placedRows) const { return m_autoRows ? placedRows : m_bodyRows; }

    bool grouping() const { return m_groupColumn >= 0; }
    QString groupValue(int row) const;
    // Whether `row` begins another group than the record before it.
    bool groupStartsAt(int row) const;
    // Copies of the whole job ("页数") and of the group starting at `row`
    // ("分类页数").
    int copyCount() const;
    int groupCopyCount(int row) const;

private:
    int perCopy() const { return m_bodyRows * m_sets; }
    // Records from `row` to the end of its group.
    int runLength(int row) const;

    DataSet* m_data = nullptr;
    int m_count = 0;
    const TemplateGrid* m_grid = nullptr;
    int m_sets = 1;
    bool m_autoRows = false;
    int m_bodyRows = 1;
    int m_groupColumn = -1;
};
