#pragma once

#include "core/SqlCondition.h"
#include "waybills/logic/WaybillColumns.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The filter of the browse list, without widgets: the fields a shop keeper
// can filter by and how each is entered, the list of conditions added since
// the last clear or reset, and the statement that applies every one of
// them. Keywords, numbers, dates and company keys travel as bound values,
// so an apostrophe in a keyword is searched for like any other character.
class BrowseFilter {
public:
    // How a field is entered, which decides the condition it makes.
    enum class Kind { Text, Number, Date, Company, Other };

    struct Field {
        QString caption; // the item of the field combo
        QString column;  // its key
        Kind kind;
    };

    // A row of the condition list: caption = value text, with the
    // condition it stands for.
    struct Condition {
        QString caption;
        QString value;
        SqlCondition condition;
    };

    // The field list: the standard columns in the order of the vocabulary,
    // then the user-defined columns by caption, each only when the browse
    // list selects it (`columns`, the working column list).
    void setFields(const QStringList& columns, QList<WaybillColumns::UserColumn> userByCaption);
    const QList<Field>& fields() const { return m_fields; }
    // The field of that caption or column (without regard to case), -1 when none.
    int fieldIndex(const QString& captionOrColumn) const;
    static Kind kindOf(const QString& column, const QList<WaybillColumns::UserColumn>& user);
    // The columns whose footer shows their sum.
    QStringList numericColumns() const;

    // Whether a typed keyword is worth a search: something is left once
    // quotes and line breaks are taken out.
    static bool keywordUsable(const QString& keyword);

    // Adding a condition for the field `field`; a condition for a field
    // already listed replaces that row. A blank keyword or company adds
    // nothing and returns false. A range or a period whose end lies before
    // its start is put in order first, in the caller's variables too.
    bool addKeyword(int field, const QString& keyword);
    void addRange(int field, double& start, double& end);
    void addPeriod(int field, QDate& start, QDate& end);
    // The company's condition is on its key; the list shows its name, which
    // is what the user chose.
    bool addCompany(int field, const QString& companyKey, const QString& companyName);

    // "清除过滤条件": no condition, every waybill.
    void clear();
    // "复位过滤条件": the waybills dated from seven days before `today` on;
    // returns that first day.
    QDate reset(const QDate& today);

    const QList<Condition>& conditions() const { return m_conditions; }
    // Every listed condition, joined.
    SqlCondition condition() const;

    // The browse list's statement over `columns` with every condition, and
    // the order of the browse list (newest first).
    QString sql(const QStringList& columns) const;
    QVariantList values() const { return condition().values(); }
    static QString order();

    // Numbers of a range as the condition list shows them.
    static QString numberText(double value);

private:
    void put(const QString& caption, const QString& value, SqlCondition condition);
    void putRange(int field, const QString& value, const QVariant& start, const QVariant& end);

    QList<Field> m_fields;
    QList<Condition> m_conditions;
};
