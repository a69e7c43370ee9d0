#pragma once

#include "core/DataSet.h"

#include <QHash>
#include <QSqlDatabase>

// Writes rows of a data set to its base table: one update, insert or delete
// per row, keyed by the data set's key column. Columns that the base table
// lacks, and calculated ones, are never written.
class DataSetWriter {
public:
    DataSetWriter(QSqlDatabase db, QString table, const QHash<QString, QString>& baseColumns,
                  const QVector<DataSet::Field>& fields, int key, bool keyFromDb);

    int key() const { return m_key; }
    // Writes the columns that differ from `original`; fails when the row is
    // no longer there.
    void update(const QVector<QVariant>& values, const QVector<QVariant>& original) const;
    // Returns the new key when the database made one.
    QVariant insert(const QVector<QVariant>& values) const;
    void remove(const QVector<QVariant>& original) const;

private:
    bool writable(int col) const;
    QString ident(const QString& name) const;
    void requireKey() const;

    QSqlDatabase m_db;
    QString m_table;
    const QHash<QString, QString>& m_baseColumns;
    const QVector<DataSet::Field>& m_fields;
    int m_key;
    bool m_keyFromDb;
};
