/*
 * Keeps the browse list's filter as conditions keyed by field caption. Each holds the text shown
 * to the user and a parameterised SQL fragment starting with "and ". setFields picks the
 * filterable fields from the standard and user columns and classifies each. The add methods build
 * one condition per field kind, and put replaces an earlier condition with the same caption.
 * condition() and sql() join them after "where 1=1", so any count, zero included, yields valid
 * SQL. reset restores the default: the last seven days.
 */
#include "waybills/logic/BrowseFilter.h"

#include <QDateTime>
#include <utility>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Matching ignores case and surrounding spaces, so " Money " counts as Number. Types in none of
// the lists are Other.
BrowseFilter::Kind kindOfDataType(const QString& dataType) {
    static const QStringList numbers{"integer", "money",   "byte",   "smallint", "long",
                                     "single",  "double",  "float",  "currency", "decimal",
                                     "numeric", "counter", "bigint", "real"};
    static const QStringList dates{"datetime", "date", "time"};
    static const QStringList texts{"varchar", "memo", "text", "char"};
    const QString type = dataType.trimmed().toLower();
    if (numbers.contains(type))
        return BrowseFilter::Kind::Number;
    if (dates.contains(type))
        return BrowseFilter::Kind::Date;
    if (texts.contains(type))
        return BrowseFilter::Kind::Text;
    return BrowseFilter::Kind::Other;
}

} // namespace

BrowseFilter::Kind BrowseFilter::kindOf(const QString& column,
                                        const QList<WaybillColumns::UserColumn>& user) {
    // shipType is tested before the standard columns, so it is Company even if standard() also
    // lists it.
    if (sameName(column, QStringLiteral("shipType")))
        return Kind::Company;
    if (const WaybillColumns::Column* c = WaybillColumns::find(column))
        return c->entry == WaybillColumns::Entry::DatePicker ? Kind::Date : Kind::Text;
    for (const WaybillColumns::UserColumn& u : user)
        if (sameName(u.name, column))
            return kindOfDataType(u.dataType);
    return Kind::Other;
}

void BrowseFilter::setFields(const QStringList& columns,
                             QList<WaybillColumns::UserColumn> userByCaption) {
    // Selection ignores case. m_fields follows the order of standard() and then userByCaption, not
    // the order of `columns`.
    const auto selected = [&columns](const QString& name) {
        for (const QString& c : columns)
            if (sameName(c, name))
                return true;
        return false;
    };
    m_fields.clear();
    for (const WaybillColumns::Column& c : WaybillColumns::standard())
        if (selected(c.name))
            m_fields.push_back({c.caption, c.name, kindOf(c.name, {})});
    for (const WaybillColumns::UserColumn& u : userByCaption)
        if (selected(u.name))
            m_fields.push_back({u.caption, u.name, kindOfDataType(u.dataType)});
}

int BrowseFilter::fieldIndex(const QString& captionOrColumn) const {
    // The caption must match exactly; the column name may differ in case. The first match wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].caption == captionOrColumn || sameName(m_fields[i].column, captionOrColumn))
            return i;
    return -1;
}

QStringList BrowseFilter::numericColumns() const {
    QStringList list;
    for (const Field& f : m_fields)
        if (f.kind == Kind::Number)
            list << f.column;
    return list;
}

bool BrowseFilter::keywordUsable(const QString& keyword) {
    QString rest = keyword;
    // For example, a keyword of only quotes and line breaks is unusable, while "a'b" is usable and
    // is still bound with its quote.
    rest.remove(u'\'').remove(u'\n').remove(u'\r');
    return !rest.trimmed().isEmpty();
}

QString BrowseFilter::numberText(double value) {
    // Up to 15 significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
    return QString::number(value, 'g', 15);
}

void BrowseFilter::put(const QString& caption, const QString& value, SqlCondition condition) {
    // One condition per caption; a repeat replaces the old one in place, keeping its position.
    for (Condition& c : m_conditions)
        if (c.caption == caption) {
            c.value = value;
            c.condition = std::move(condition);
            return;
        }
    m_conditions.push_back({caption, value, std::move(condition)});
}

void BrowseFilter::putRange(int field, const QString& value, const QVariant& start,
                            const QVariant& end) {
    // `field` must be a valid index into m_fields.
    const Field& f = m_fields.at(field);
    // For column Weight with range 1..5 the fragment is "and Weight>=? and Weight<=?" with
    // parameters {1, 5}.
    put(f.caption, value,
        SqlCondition(QStringLiteral("and ") + f.column + QStringLiteral(">=? and ") + f.column +
                         QStringLiteral("<=?"),
                     {start, end}));
}

bool BrowseFilter::addKeyword(int field, const QString& keyword) {
    if (!keywordUsable(keyword))
        return false;
    const Field& f = m_fields.at(field);
    put(f.caption, keyword,
        SqlCondition(QStringLiteral("and ") + f.column + QStringLiteral(" like ?"),
                     {QStringLiteral("%") + keyword + QStringLiteral("%")}));
    return true;
}

void BrowseFilter::addRange(int field, double& start, double& end) {
    // The bounds are references, so the caller's variables end up ordered too: 9 and 3 become 3
    // and 9, shown as ">=3<=9".
    if (end < start)
        std::swap(start, end);
    putRange(field,
             QStringLiteral(">=") + numberText(start) + QStringLiteral("<=") + numberText(end),
             start, end);
}

void BrowseFilter::addPeriod(int field, QDate& start, QDate& end) {
    if (end < start)
        std::swap(start, end);
    const QString format = QStringLiteral("yyyy-MM-dd");
    putRange(field,
             QStringLiteral(">=") + start.toString(format) + QStringLiteral("<=") +
                 end.toString(format),
             QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(23, 59, 59)));
}

bool BrowseFilter::addCompany(int field, const QString& companyKey, const QString& companyName) {
    if (companyKey.trimmed().isEmpty())
        return false;
    const Field& f = m_fields.at(field);
    // Company keys are numbers; bound as such they compare with the column
    // on any database, not only on one that converts text on the fly.
    bool isNumber = false;
    // A trimmed key "12" is bound as the number 12; a key such as "A1" is bound as the untrimmed
    // text.
    const qlonglong number = companyKey.trimmed().toLongLong(&isNumber);
    // The user sees the company name when it is not blank, otherwise the key.
    put(f.caption, companyName.trimmed().isEmpty() ? companyKey : companyName,
        SqlCondition(QStringLiteral("and ") + f.column + QStringLiteral("=?"),
                     {isNumber ? QVariant(number) : QVariant(companyKey)}));
    return true;
}

void BrowseFilter::clear() {
    m_conditions.clear();
}

QDate BrowseFilter::reset(const QDate& today) {
    m_conditions.clear();
    const QDate start = today.addDays(-7);
    // The condition always targets the FDate column. Its caption comes from that field when it is
    // selected, otherwise the fixed caption, so the default can later be replaced through put like
    // any other.
    const int date = fieldIndex(QStringLiteral("FDate"));
    const QString caption = date >= 0 ? m_fields[date].caption : QStringLiteral("日期");
    put(caption, QStringLiteral(">=") + start.toString(QStringLiteral("yyyy-MM-dd")),
        SqlCondition(QStringLiteral("and FDate>=?"), {QDateTime(start, QTime(0, 0))}));
    return start;
}

SqlCondition BrowseFilter::condition() const {
    SqlCondition all;
    // Fragments are joined in insertion order.
    for (const Condition& c : m_conditions)
        all += c.condition;
    return all;
}

QString BrowseFilter::order() {
    return QStringLiteral(" order by FDate desc,FNo desc");
}

QString BrowseFilter::sql(const QStringList& columns) const {
    // "where 1=1" lets each condition fragment, which starts with "and ", be appended as it is.
    return QStringLiteral("select ") + columns.join(u',') +
           QStringLiteral(" from expressList where 1=1 ") + condition().text() + order();
}
