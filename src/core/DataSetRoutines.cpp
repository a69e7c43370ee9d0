#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "core/SqlExec.h"

#include <QSqlQuery>

namespace {

void reopen(DataSet& dataSet, const QString& sql, const QVariantList& values)
{
    dataSet.close();
    dataSet.setFilter({});
    dataSet.setFiltered(false);
    dataSet.setSql(sql, values);
    dataSet.open();
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Position of the statement's own "order by": the last one outside quotes
// and brackets, at the outer level, and a whole word (a column such as
// FOrderNo is not an order clause). -1 when there is none.
int outerOrderBy(const QString& sql)
{
    int found = -1;
    int depth = 0;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            while (++i < n && sql.at(i) != close) {
            }
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('o') || c == QLatin1Char('O')) &&
                 sql.mid(i, 5).compare(QLatin1String("order"), Qt::CaseInsensitive) == 0 &&
                 (i == 0 || !isWordChar(sql.at(i - 1))) &&
                 (i + 5 >= n || !isWordChar(sql.at(i + 5)))) {
            int j = i + 5;
            while (j < n && sql.at(j).isSpace())
                ++j;
            if (sql.mid(j, 2).compare(QLatin1String("by"), Qt::CaseInsensitive) == 0 &&
                (j + 2 >= n || !isWordChar(sql.at(j + 2))))
                found = i;
        }
    }
    return found;
}

} // namespace

void OpenQuery(DataSet& dataSet, const QString& sql)
{
    reopen(dataSet, sql, {});
}

void OpenQueryParams(DataSet& dataSet, const QString& sql, const QVariantList& values)
{
    reopen(dataSet, sql, values);
}

void ApplyFilter(DataSet& dataSet, const SqlCondition& filter, bool reopen)
{
    QString text = filter.text();
    int lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    text = text.mid(lead);
    // Conditions are handed around as "and ..." pieces; only a whole word
    // "and" is the joiner, not the start of a column name like "android".
    if (text.left(3).compare(QLatin1String("and"), Qt::CaseInsensitive) == 0 &&
        (text.size() == 3 || !isWordChar(text.at(3))))
        text = text.mid(3);
    dataSet.setFilter(SqlCondition(text, filter.values()));
    dataSet.setFiltered(true);
    if (dataSet.isActive()) {
        if (reopen) {
            dataSet.close();
            dataSet.open();
        } else {
            // The filter only acts on reading; re-read where the user was.
            dataSet.requery();
        }
    } else {
        dataSet.open();
    }
}

void RefreshAndLocate(DataSet& dataSet, const QString& keyField, const QVariant& keyValue)
{
    if (!dataSet.isActive()) {
        dataSet.open();
        return;
    }
    const bool blank = keyValue.isNull() || keyValue.toString().trimmed().isEmpty();
    const QVariant key = blank ? dataSet.value(keyField) : keyValue;
    DataSet::Handler scroll = std::exchange(dataSet.afterScroll, DataSet::Handler());
    struct Reattach {
        DataSet& ds;
        DataSet::Handler& handler;
        ~Reattach() { ds.afterScroll = std::move(handler); }
    };
    {
        // Re-attached also when the reopen throws.
        Reattach reattach{dataSet, scroll};
        dataSet.close();
        dataSet.open();
    }
    if (!key.isNull())
        dataSet.locate(keyField, key, Qt::CaseInsensitive);
}

bool IsDataSetEmpty(const DataSet* dataSet)
{
    return !dataSet || !dataSet->isActive() || dataSet->isEmpty() || dataSet->recordCount() == 0;
}

double SumOfQuery(const DataSet& dataSet, const QString& expression, double defaultValue)
{
    return SumsOfQuery(dataSet, {expression}, defaultValue).value(0, defaultValue);
}

QList<double> SumsOfQuery(const DataSet& dataSet, const QStringList& expressions,
                          double defaultValue)
{
    // The statement keeps its letter case: its values are bound, and quoted
    // text inside it must stay as written.
    QString inner = dataSet.sql();
    const int order = outerOrderBy(inner);
    if (order >= 0)
        inner = inner.left(order);
    const QString sql = QStringLiteral("select ") + expressions.join(u',') +
                        QStringLiteral(" from (") + inner + QStringLiteral(") as sumDS");
    QSqlQuery q = SqlExec(dataSet.connection(), sql, dataSet.params());
    QList<double> sums;
    const bool row = q.next();
    for (qsizetype i = 0; i < expressions.size(); ++i)
        sums << (row ? q.value(int(i)).toDouble() : defaultValue);
    return sums;
}
