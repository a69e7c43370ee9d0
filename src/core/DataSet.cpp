/*
 * Implements the public face of a data set whose state lives in the Impl object `d`: statement and
 * parameters, base table, key, filter, sort, paging and connection settings are stored there until
 * open() uses them. open() composes the statement, runs it, takes the fields and rows, and moves
 * to Browse on the first row. close() clears all of that back to Inactive. Signals are emitted
 * only while d->disable is false. The afterOpen and afterScroll handlers run after open, and
 * requery combines close, open and a return to the saved bookmark.
 */
#include "core/DataSet.h"

#include "core/DataSetImpl.h"
#include "core/SqlExec.h"

#include <QScopeGuard>

DataSet::DataSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

DataSet::~DataSet() = default;

// --- statement and base table ----------------------------------------------

void DataSet::setSql(const QString& sql, const QVariantList& params) {
    d->sql = sql;
    d->params = params;
}

QString DataSet::sql() const {
    return d->sql;
}
QVariantList DataSet::params() const {
    return d->params;
}

void DataSet::setTableName(const QString& table) {
    d->tableName = table;
}
QString DataSet::tableName() const {
    return d->tableName;
}
void DataSet::setKeyField(const QString& field) {
    d->keyField = field;
    // Re-marks the key on the fields already taken, matching names case-insensitively.
    for (auto& f : d->fields)
        f.isKey = f.name.compare(field, Qt::CaseInsensitive) == 0;
}
QString DataSet::keyField() const {
    return d->keyField;
}
void DataSet::setCachedUpdates(bool cached) {
    d->cached = cached;
}
bool DataSet::cachedUpdates() const {
    return d->cached;
}
bool DataSet::readOnly() const {
    return d->readOnly;
}
void DataSet::setPageRows(int rows) {
    // Negative values count as 0, which means no paging.
    d->pageRows = std::max(0, rows);
}

int DataSet::pageRows() const {
    return d->pageRows;
}

void DataSet::setReadOnly(bool readOnly) {
    d->readOnly = readOnly;
    if (!d->disable)
        emit stateChanged(d->state);
}
void DataSet::setConnection(const QSqlDatabase& db) {
    d->db = db;
}
QSqlDatabase DataSet::connection() const {
    return d->conn();
}

// --- filter and sort -----------------------------------------------------------

void DataSet::setFilter(const SqlCondition& condition) {
    d->filter = condition;
}
SqlCondition DataSet::filter() const {
    return d->filter;
}
void DataSet::setFiltered(bool on) {
    d->filtered = on;
}
bool DataSet::filtered() const {
    return d->filtered;
}
void DataSet::setSort(const QString& sort) {
    d->sort = sort.trimmed();
}
QString DataSet::sort() const {
    return d->sort;
}

// --- life cycle ------------------------------------------------------------------

void DataSet::open() {
    if (d->active)
        return;
    const QSqlDatabase db = d->conn();
    d->composeStatement();
    // Paging applies only to a read-only set without cached updates; total then comes from a count
    // over the statement wrapped as a subquery.
    d->paged = d->pageRows > 0 && d->readOnly && !d->cached;
    d->base = 0;
    if (d->paged) {
        QSqlQuery counter = SqlExec(
            db, QStringLiteral("select count(*) from (") + d->statement + QStringLiteral(") as n_"),
            d->statementValues);
        d->total = counter.next() ? counter.value(0).toInt() : 0;
    }
    QSqlQuery q = SqlExec(db, d->statement, d->statementValues);
    d->readBaseTable();
    d->takeFields(q.record());
    d->readRows(std::move(q));
    d->deleted.clear();
    // With cached updates, a copy of the rows read is kept as the baseline to compare or roll back
    // against.
    d->baseline = d->cached ? d->rows : QVector<DataSetRow>();
    d->canRollback = false;
    d->active = true;
    d->state = State::Browse;
    d->modified = false;
    // The cursor is on the first row, or -1 when there are none; bof is set in both cases, and eof
    // only when the set is empty.
    d->cur = d->count() == 0 ? -1 : 0;
    d->bof = true;
    d->eof = d->count() == 0;
    if (!d->disable) {
        emit rowsReset();
        emit stateChanged(d->state);
        emit currentChanged(d->cur);
    }
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::close() {
    if (!d->active)
        return;
    d->active = false;
    d->state = State::Inactive;
    d->rows.clear();
    d->reader.reset();
    d->total = d->base = 0;
    d->baseline.clear();
    d->deleted.clear();
    d->canRollback = false;
    d->cur = -1;
    d->bof = d->eof = true;
    d->modified = false;
    if (!d->disable) {
        emit rowsReset();
        emit stateChanged(d->state);
        emit currentChanged(d->cur);
    }
}

bool DataSet::isActive() const {
    return d->active;
}
DataSet::State DataSet::state() const {
    return d->state;
}

void DataSet::requery() {
    const Bookmark mark = bookmark();
    // afterScroll is held back during close and open so that it fires once, after the position is
    // restored. The guard puts it back even when open throws.
    const Handler scroll = std::exchange(afterScroll, Handler());
    {
        const auto restoreScroll = qScopeGuard([&] { afterScroll = scroll; });
        close();
        open();
    }
    // When the bookmarked row cannot be found, the handler is called here instead.
    if (!gotoBookmark(mark) && afterScroll)
        afterScroll(*this);
}

// --- fields ----------------------------------------------------------------------

int DataSet::fieldCount() const {
    return int(d->fields.size());
}
const DataSet::Field& DataSet::field(int index) const {
    return d->fields.at(index);
}
DataSet::Field& DataSet::field(int index) {
    return d->fields[index];
}
int DataSet::fieldIndex(const QString& name) const {
    // Looks names up in lower case, so field names are found regardless of case; an unknown name
    // gives -1.
    return d->fieldByName.value(name.toLower(), -1);
}
DataSet::Field* DataSet::findField(const QString& name) {
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &d->fields[i];
}
QStringList DataSet::fieldNames() const {
    QStringList names;
    for (const Field& f : d->fields)
        names << f.name;
    return names;
}
void DataSet::notifyFieldsChanged() {
    if (!d->disable)
        emit fieldsChanged();
}
