#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// Everything that depends on the database engine behind connMain: how values
// are bound, how dates are stored, how Jet column definitions become SQLite
// ones. A shared server would plug in here.
namespace SqlDialect {

// Stored date-times are text "yyyy-MM-dd HH:mm:ss", so text order is time order.
inline const char* const StoredDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
QString dateTimeText(const QDateTime& dt);
QString dateText(const QDate& d); // the day at midnight, in the stored form

// Converts a caller's value to what the database stores (dates to their
// stored text); other values pass through.
QVariant bindValue(const QVariant& value);
// Binds `values` in order to the positional placeholders of a prepared query.
void bindAll(QSqlQuery& query, const QVariantList& values);

// Makes a statement written with Jet function names runnable here: SQLite
// reads LEFT and RIGHT as join words, so the calls left(...) and right(...)
// are written as quoted function names. Text in literals, quoted names and
// comments is left alone.
QString translate(const QString& sql);

// True when `name` may be spliced into a statement as a table or column name:
// letters (any script), digits and '_', not starting with a digit.
bool isPlainIdentifier(const QString& name);
// The name in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString& name);

} // namespace SqlDialect
