#pragma once

#include <QString>
#include <QStringView>
#include <vector>

class DataSet;
class SumList;
class Template;

// The page and running counts and sums of a job, kept in the print form's
// list where the formula functions read them (SUMBYPAGE, LEIJI,
// COUNTBYTOTAL, …): every visible field has its two sums, zero for fields
// that are no numbers.
class RunningSums {
public:
    // Starts `list` afresh. Keeping the sums costs every record a pass over
    // all fields, so a template whose elements read none keeps nothing.
    RunningSums(SumList& list, const Template& tmpl, const DataSet* data);

    // Counts record `row` and adds its numeric values.
    void add(const DataSet& data, int row);
    // A copy starts its page sums from zero, a group its running sums.
    void startPage();
    void startGroup();

private:
    struct Field {
        int column;
        QString byPage, byTotal;
    };
    void zero(std::initializer_list<QStringView> prefixes);
    void addTo(const QString& name, double amount);

    SumList& m_list;
    bool m_kept = false;
    std::vector<Field> m_fields;
};
