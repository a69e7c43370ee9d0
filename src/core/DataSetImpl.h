#pragma once

#include "core/DataSet.h"
#include "core/DataSetWriter.h"
#include "core/TdmMain.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

// The state behind a DataSet, shared by the files that implement its parts
// (reading and paging, navigation, editing, cached updates).

enum class DataSetRowStatus : quint8 { Stored, Modified, Inserted };

struct DataSetRow {
    QVector<QVariant> values;
    QVector<QVariant> original; // as stored, kept once a cached row is modified
    DataSetRowStatus status = DataSetRowStatus::Stored;
};

struct DataSet::Impl {
    QString sql;
    QVariantList params;
    QString tableName;
    QString keyField;
    bool cached = false;
    bool readOnly = false;
    SqlCondition filter;
    bool filtered = false;
    QString sort;
    std::optional<QSqlDatabase> db;

    bool active = false;
    State state = State::Inactive;
    QVector<Field> fields;
    QHash<QString, int> fieldByName; // lower-cased name -> index
    QVector<DataSetRow> rows;
    int cur = -1;
    bool bof = true;
    bool eof = true;
    bool modified = false;
    QVector<QVariant> editOriginal; // the row as it was when Edit began
    int disable = 0;

    // Base table columns (lower-cased) and their declared types.
    QHash<QString, QString> baseColumns;
    // Whether the database numbers new rows in the key column itself (an
    // INTEGER PRIMARY KEY); only then is lastInsertId the row's key.
    bool keyFromDb = false;

    // Cached mode: the rows as last read or applied, and the stored rows
    // deleted since.
    QVector<DataSetRow> baseline;
    QVector<QVector<QVariant>> deleted;
    // State before the last applyUpdates(), for rollbackUpdates().
    bool canRollback = false;
    QVector<DataSetRow> preApplyRows, preApplyBaseline;
    QVector<QVector<QVariant>> preApplyDeleted;

    // Paged reading (read-only data sets with pageRows > 0): `rows` holds
    // the rows from `base` on, read forward from `reader`; `total` is the
    // row count taken when the data set was opened.
    int pageRows = 0;
    bool paged = false;
    int base = 0;
    int total = 0;
    QString statement;
    QVariantList statementValues; // the statement's values, then the filter's
    std::optional<QSqlQuery> reader;

    QSqlDatabase conn() const { return db ? *db : connMain(); }
    int count() const { return paged ? total : int(rows.size()); }
    int keyIndex() const {
        return keyField.isEmpty() ? -1 : fieldByName.value(keyField.toLower(), -1);
    }
    // Posts to the base table through the data set's connection.
    DataSetWriter writer() const {
        return DataSetWriter(conn(), tableName, baseColumns, fields, keyIndex(), keyFromDb);
    }

    // The row at `abs` (0-based over the whole result). Paged, rows behind
    // the window are read again from the start, rows ahead are read on.
    DataSetRow& rowAt(int abs);
    void readPage();
    void restartReader();

    // The steps of open(): the statement with the filter and sort around
    // it, the base table's columns, the fields of the result (keeping what
    // was set on a field of the same name), then its rows.
    void composeStatement();
    void readBaseTable();
    void takeFields(const QSqlRecord& record);
    void readRows(QSqlQuery&& query);
};

// Leaving a row ends its edit: a changed row is posted, an untouched one
// dropped, as the grids expect when the user moves on.
void checkBrowseMode(DataSet& ds);
// Fails unless the data set is open and may be changed.
void checkCanModify(const DataSet& ds);
// A column or table name quoted for `db`, so that none reads as SQL.
QString quotedName(const QSqlDatabase& db, const QString& name);
// Whether an edited value differs from the stored one, texts and types alike.
bool sameStoredValue(const QVariant& a, const QVariant& b);
