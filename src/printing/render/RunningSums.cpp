/*
 * Keeps a job's page and running counts and sums as text values in a SumList, under names made of
 * a SumPrefix string plus each field's display label. The constructor clears the list. Only when
 * some label, barcode or grid column formula reads sums does it seed both counts and every visible
 * field's two sums with "0". add then adds each record, and startPage and startGroup reset the
 * values by name prefix. When no element reads sums, every method returns at once and the list
 * stays empty.
 */
#include "printing/render/RunningSums.h"

#include "core/DataSet.h"
#include "printing/formula/Formula.h"
#include "printing/template/Template.h"

namespace {

// Whether any element reads the counts and sums.
bool usesSums(const Template& tmpl) {
    for (const TemplateElement& e : tmpl.elements()) {
        if (const TemplateLabel* label = e.label(); label && FormulaUsesSums(label->formula))
            return true;
        if (const TemplateBarcode* code = e.barcode(); code && FormulaUsesSums(code->formula))
            return true;
        if (const TemplateGrid* grid = e.grid()) {
            for (const TemplateGridColumn& c : grid->columns) {
                if (FormulaUsesSums(c.fml))
                    return true;
            }
        }
    }
    return false;
}

// Dates, times, byte arrays (picture fields) and booleans still get their two sum names at zero,
// but they are never added to.
bool isSummable(const DataSet::Field& f) {
    switch (f.type.id()) {
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
        return false;
    default:
        return true;
    }
}

} // namespace

RunningSums::RunningSums(SumList& list, const Template& tmpl, const DataSet* data)
    : m_list(list), m_kept(usesSums(tmpl)) {
    m_list.clear();
    if (!m_kept)
        return;
    const QString zero = QStringLiteral("0");
    m_list.setValue(SumPrefix::CountByPage.toString(), zero);
    m_list.setValue(SumPrefix::CountByTotal.toString(), zero);
    if (!data)
        return;
    for (int i = 0; i < data->fieldCount(); ++i) {
        const DataSet::Field& f = data->field(i);
        if (!f.visible)
            continue;
        Field sums{i, SumPrefix::ByPage.toString() + f.displayLabel,
                   SumPrefix::ByTotal.toString() + f.displayLabel};
        m_list.setValue(sums.byPage, zero);
        m_list.setValue(sums.byTotal, zero);
        if (isSummable(f))
            m_fields.push_back(std::move(sums));
    }
}

void RunningSums::add(const DataSet& data, int row) {
    if (!m_kept)
        return;
    addTo(SumPrefix::CountByPage.toString(), 1);
    addTo(SumPrefix::CountByTotal.toString(), 1);
    for (const Field& f : m_fields) {
        const QVariant v = data.value(row, f.column);
        // Null values and values whose trimmed text is no number are skipped, so "12.5 " adds 12.5
        // and "abc" adds nothing.
        if (v.isNull())
            continue;
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            continue;
        addTo(f.byPage, d);
        addTo(f.byTotal, d);
    }
}

void RunningSums::startPage() {
    zero({SumPrefix::ByPage, SumPrefix::CountByPage});
}

void RunningSums::startGroup() {
    zero({SumPrefix::ByTotal, SumPrefix::CountByTotal});
}

void RunningSums::zero(std::initializer_list<QStringView> prefixes) {
    if (!m_kept)
        return;
    QStringList names;
    for (const QString& line : m_list.lines()) {
        // The name is the text before the first '=' of each line, matched against the prefixes
        // without regard to case; matching names are collected first and set to "0" afterwards.
        const QString name = line.section(QLatin1Char('='), 0, 0);
        for (const QStringView prefix : prefixes) {
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                names << name;
        }
    }
    for (const QString& name : names)
        m_list.setValue(name, QStringLiteral("0"));
}

void RunningSums::addTo(const QString& name, double amount) {
    const double now = m_list.value(name).toDouble() + amount;
    // Fifteen significant digits keep a sum such as 0.1 + 0.2 stored as "0.3" rather than
    // 0.30000000000000004.
    m_list.setValue(name, QString::number(now, 'g', 15));
}
