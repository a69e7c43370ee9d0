/*
 * Builds one parameterised update, insert or delete for a row of a data set and runs it on the
 * base table through SqlExec. Only columns that writable() accepts enter a statement, and ident()
 * quotes each name for the connection. update() and remove() find the row by the original value of
 * the key column; they call requireKey() first and throw AppError when there is no usable key.
 * insert() needs no key.
 */
#include "core/DataSetWriter.h"

#include "core/AppError.h"
#include "core/DataSetImpl.h"
#include "core/SqlExec.h"

DataSetWriter::DataSetWriter(QSqlDatabase db, QString table,
                             const QHash<QString, QString>& baseColumns,
                             const QVector<DataSet::Field>& fields, int key, bool keyFromDb)
    : m_db(std::move(db)), m_table(std::move(table)), m_baseColumns(baseColumns), m_fields(fields),
      m_key(key), m_keyFromDb(keyFromDb) {}

// The field name is lower-cased before the lookup, so it only matches lower-case keys of
// m_baseColumns: field "Price" finds key "price".
bool DataSetWriter::writable(int col) const {
    return !m_fields.at(col).isCalculated &&
           m_baseColumns.contains(m_fields.at(col).name.toLower());
}

QString DataSetWriter::ident(const QString& name) const {
    return quotedName(m_db, name);
}

// A key index below zero means the data set has none. The key must also be a writable column,
// because its name goes into the where clause.
void DataSetWriter::requireKey() const {
    if (m_key < 0 || !writable(m_key))
        throw AppError(QStringLiteral("数据表%1没有可用的关键字段，无法保存修改。").arg(m_table));
}

void DataSetWriter::update(const QVector<QVariant>& values,
                           const QVector<QVariant>& original) const {
    requireKey();
    QStringList sets;
    QVariantList bound;
    for (int c = 0; c < m_fields.size(); ++c) {
        // Columns that sameStoredValue reports as unchanged are skipped, so a row without edits
        // returns below without running any statement.
        if (!writable(c) || sameStoredValue(values.at(c), original.at(c)))
            continue;
        sets << ident(m_fields.at(c).name) + QStringLiteral("=?");
        bound << values.at(c);
    }
    if (sets.isEmpty())
        return;
    // The key's original value is bound last, matching the placeholder after the set list, so the
    // row is still found when the key itself was edited. For example, a changed name and price
    // give "update t set name=?,price=? where id=?", bound with the new name, the new price and
    // the old id.
    bound << original.at(m_key);
    QSqlQuery q = SqlExec(m_db,
                          QStringLiteral("update ") + ident(m_table) + QStringLiteral(" set ") +
                              sets.join(QLatin1Char(',')) + QStringLiteral(" where ") +
                              ident(m_fields.at(m_key).name) + QStringLiteral("=?"),
                          bound);
    // Without the row the changes would vanish while the user believes
    // them saved.
    if (q.numRowsAffected() == 0)
        throw AppError(QStringLiteral("要保存的记录已不存在（可能已被删除），修改没有保存。"));
}

QVariant DataSetWriter::insert(const QVector<QVariant>& values) const {
    QStringList cols, marks;
    QVariantList bound;
    for (int c = 0; c < m_fields.size(); ++c) {
        // A null value is left out so the column takes the table's default; when every value is
        // null, the "default values" form below is used.
        if (!writable(c) || values.at(c).isNull())
            continue;
        cols << ident(m_fields.at(c).name);
        marks << QStringLiteral("?");
        bound << values.at(c);
    }
    const QString sql =
        cols.isEmpty()
            ? QStringLiteral("insert into ") + ident(m_table) + QStringLiteral(" default values")
            : QStringLiteral("insert into ") + ident(m_table) + QLatin1Char('(') +
                  cols.join(QLatin1Char(',')) + QStringLiteral(")values(") +
                  marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QSqlQuery q = SqlExec(m_db, sql, bound);
    // The key is read back only when the database makes keys and the row gave none; in every other
    // case an invalid QVariant is returned.
    if (m_keyFromDb && m_key >= 0 && values.at(m_key).isNull())
        return q.lastInsertId();
    return {};
}

void DataSetWriter::remove(const QVector<QVariant>& original) const {
    requireKey();
    SqlExec(m_db,
            QStringLiteral("delete from ") + ident(m_table) + QStringLiteral(" where ") +
                ident(m_fields.at(m_key).name) + QStringLiteral("=?"),
            {original.at(m_key)});
}
