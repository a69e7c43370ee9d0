/*
 * Reads the options of a pick-list table: the check that a name has the form "user_" plus six
 * letters and names an existing table, the whole list of FName values ordered by FCode, and one
 * FName by ID.
 */
#include "waybills/logic/OptionTable.h"

#include "core/DataRoutines.h"
#include "core/SqlDialect.h"

#include <QRegularExpression>
#include <QSqlQuery>

bool OptionTable::isOptionTable(const QString& name) {
    // Compiled once; the anchors make the pattern cover the whole name, and case is ignored, so
    // "USER_" passes too. TableExists is only asked once the pattern matches.
    static const QRegularExpression form(QStringLiteral("^user_[a-z]{6}$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return form.match(name).hasMatch() && TableExists(name);
}

// Quoted, any name stays one name; a missing table brings the database's
// own words about it.
QStringList OptionTable::names(const QString& table) {
    QStringList out;
    QSqlQuery q = OpenQuery(QStringLiteral("select FName from ") +
                            SqlDialect::quoteIdentifier(table) + QStringLiteral(" order by FCode"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QVariant OptionTable::nameOf(const QString& table, int id) {
    QSqlQuery q = OpenQuery(QStringLiteral("select FName from ") +
                                SqlDialect::quoteIdentifier(table) + QStringLiteral(" where ID=?"),
                            {id});
    return q.next() ? q.value(0) : QVariant();
}
