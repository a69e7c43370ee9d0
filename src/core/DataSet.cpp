#include "core/DataSet.h"

#include "core/AppError.h"
#include "core/SqlDialect.h"
#include "core/SqlExec.h"
#include "core/TdmMain.h"
#include "core/ValueText.h"

#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace {

enum class RowStatus : quint8 { Stored, Modified, Inserted };

struct Row {
    QVector<QVariant> values;
    QVector<QVariant> original; // as stored, kept once a cached row is modified
    RowStatus status = RowStatus::Stored;
};

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString() && a.typeId() == b.typeId();
    return a == b;
}

bool matches(const QVariant& cell, const QVariant& wanted, Qt::CaseSensitivity cs)
{
    if (cell.isNull() || wanted.isNull())
        return cell.isNull() && wanted.isNull();
    if (cell.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString)
        return cell.toString().compare(wanted.toString(), cs) == 0;
    return QVariant::compare(cell, wanted) == QPartialOrdering::Equivalent;
}

QString quoteIdent(const QSqlDatabase& db, const QString& name)
{
    if (db.driver())
        return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool isBlobType(const QString& declared)
{
    // The schema writes short texts with a length (VARCHAR(n)) and memos as
    // plain TEXT, so a bare TEXT is a memo here.
    static const QSet<QString> blobTypes = {
        QStringLiteral("memo"),       QStringLiteral("text"),      QStringLiteral("longtext"),
        QStringLiteral("ntext"),      QStringLiteral("blob"),      QStringLiteral("image"),
        QStringLiteral("longbinary"), QStringLiteral("oleobject"), QStringLiteral("longchar"),
        QStringLiteral("mediumtext")};
    return blobTypes.contains(declared.trimmed().toLower());
}

} // namespace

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
    QVector<Row> rows;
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
    QVector<Row> baseline;
    QVector<QVector<QVariant>> deleted;
    // State before the last applyUpdates(), for rollbackUpdates().
    bool canRollback = false;
    QVector<Row> preApplyRows, preApplyBaseline;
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
    // The row at `abs` (0-based over the whole result). Paged, rows behind
    // the window are read again from the start, rows ahead are read on.
    Row& rowAt(int abs);
    void readPage();
    void restartReader();
    int keyIndex() const
    {
        return keyField.isEmpty() ? -1 : fieldByName.value(keyField.toLower(), -1);
    }
};

namespace {
Row readRow(const QSqlQuery& q, int columns)
{
    Row r;
    r.values.resize(columns);
    for (int i = 0; i < columns; ++i)
        r.values[i] = q.value(i);
    return r;
}
} // namespace

Row& DataSet::Impl::rowAt(int abs)
{
    if (!paged)
        return rows[abs];
    if (abs < base)
        restartReader();
    while (abs >= base + int(rows.size()))
        readPage();
    return rows[abs - base];
}

void DataSet::Impl::readPage()
{
    // Two pages stay in memory, so stepping back a row or two never re-reads.
    if (rows.size() >= 2 * pageRows) {
        rows.remove(0, pageRows);
        base += pageRows;
    }
    const qsizetype before = rows.size();
    while (rows.size() < before + pageRows && reader->next())
        rows.push_back(readRow(*reader, int(fields.size())));
    if (rows.size() == before)
        throw AppError(QStringLiteral("数据在读取过程中被删除了，请重新打开后再试。"));
}

void DataSet::Impl::restartReader()
{
    reader = SqlExec(conn(), statement, statementValues);
    rows.clear();
    base = 0;
}

DataSet::DataSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

DataSet::~DataSet() = default;

// --- statement and base table ----------------------------------------------

void DataSet::setSql(const QString& sql, const QVariantList& params)
{
    d->sql = sql;
    d->params = params;
}

QString DataSet::sql() const
{
    return d->sql;
}
QVariantList DataSet::params() const
{
    return d->params;
}

void DataSet::setTableName(const QString& table)
{
    d->tableName = table;
}
QString DataSet::tableName() const
{
    return d->tableName;
}
void DataSet::setKeyField(const QString& field)
{
    d->keyField = field;
    for (auto& f : d->fields)
        f.isKey = f.name.compare(field, Qt::CaseInsensitive) == 0;
}
QString DataSet::keyField() const
{
    return d->keyField;
}
void DataSet::setCachedUpdates(bool cached)
{
    d->cached = cached;
}
bool DataSet::cachedUpdates() const
{
    return d->cached;
}
bool DataSet::readOnly() const
{
    return d->readOnly;
}
void DataSet::setPageRows(int rows)
{
    d->pageRows = std::max(0, rows);
}

int DataSet::pageRows() const
{
    return d->pageRows;
}

void DataSet::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    if (!d->disable)
        emit stateChanged(d->state);
}
void DataSet::setConnection(const QSqlDatabase& db)
{
    d->db = db;
}
QSqlDatabase DataSet::connection() const
{
    return d->conn();
}

// --- filter and sort -----------------------------------------------------------

void DataSet::setFilter(const SqlCondition& condition)
{
    d->filter = condition;
}
SqlCondition DataSet::filter() const
{
    return d->filter;
}
void DataSet::setFiltered(bool on)
{
    d->filtered = on;
}
bool DataSet::filtered() const
{
    return d->filtered;
}
void DataSet::setSort(const QString& sort)
{
    d->sort = sort.trimmed();
}
QString DataSet::sort() const
{
    return d->sort;
}

// --- life cycle ------------------------------------------------------------------

void DataSet::open()
{
    if (d->active)
        return;
    const QSqlDatabase db = d->conn();
    QString statement = d->sql;
    const bool useFilter = d->filtered && !d->filter.isBlank();
    QVariantList values = d->params;
    if (useFilter || !d->sort.isEmpty()) {
        statement = QStringLiteral("select * from (") + d->sql + QStringLiteral(") as ds_");
        if (useFilter) {
            statement += QStringLiteral(" where ") + d->filter.text();
            values += d->filter.values();
        }
        if (!d->sort.isEmpty()) {
            // Sort names are column names, quoted so that none reads as SQL.
            QStringList parts;
            for (const QString& item : d->sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                QString name = item.trimmed();
                QString dir;
                if (name.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
                    name.chop(5);
                    dir = QStringLiteral(" DESC");
                } else if (name.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
                    name.chop(4);
                }
                parts << quoteIdent(db, name.trimmed()) + dir;
            }
            statement += QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
        }
    }
    d->paged = d->pageRows > 0 && d->readOnly && !d->cached;
    d->statement = statement;
    d->statementValues = values;
    d->base = 0;
    if (d->paged) {
        QSqlQuery counter = SqlExec(
            db, QStringLiteral("select count(*) from (") + statement + QStringLiteral(") as n_"),
            values);
        d->total = counter.next() ? counter.value(0).toInt() : 0;
    }
    QSqlQuery q = SqlExec(db, statement, values);

    const QSqlRecord rec = q.record();
    QHash<QString, Field> previous;
    for (const Field& f : std::as_const(d->fields))
        previous.insert(f.name.toLower(), f);

    d->baseColumns.clear();
    if (!d->tableName.isEmpty()) {
        QSqlQuery info(db);
        if (info.exec(QStringLiteral("pragma table_info(") + quoteIdent(db, d->tableName) +
                      QLatin1Char(')'))) {
            QStringList keyColumns;
            bool integerKey = false;
            while (info.next()) {
                const QString name = info.value(1).toString().toLower();
                d->baseColumns.insert(name, info.value(2).toString());
                if (info.value(5).toInt() > 0) {
                    keyColumns << name;
                    integerKey = info.value(2).toString().compare(QLatin1String("integer"),
                                                                  Qt::CaseInsensitive) == 0;
                }
            }
            d->keyFromDb =
                keyColumns.size() == 1 && integerKey && keyColumns.first() == d->keyField.toLower();
        }
        if (d->baseColumns.isEmpty()) {
            const QSqlRecord base = db.record(d->tableName);
            for (int i = 0; i < base.count(); ++i)
                d->baseColumns.insert(base.fieldName(i).toLower(), QString());
            d->keyFromDb = true;
        }
    }

    d->fields.clear();
    d->fieldByName.clear();
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField sf = rec.field(i);
        const QString key = sf.name().toLower();
        Field f;
        const auto it = previous.constFind(key);
        if (it != previous.constEnd())
            f = *it;
        else {
            f.displayLabel = sf.name();
            f.isBlob = sf.metaType().id() == QMetaType::QByteArray ||
                       isBlobType(d->baseColumns.value(key));
        }
        f.name = sf.name();
        f.type = sf.metaType();
        f.isKey = !d->keyField.isEmpty() && key == d->keyField.toLower();
        d->fieldByName.insert(key, i);
        d->fields.push_back(f);
    }

    d->rows.clear();
    if (d->paged) {
        d->reader = std::move(q);
        if (d->total > 0)
            d->readPage();
    } else {
        while (q.next())
            d->rows.push_back(readRow(q, rec.count()));
        d->rows.squeeze();
    }
    d->deleted.clear();
    d->baseline = d->cached ? d->rows : QVector<Row>();
    d->canRollback = false;
    d->active = true;
    d->state = State::Browse;
    d->modified = false;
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

void DataSet::close()
{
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

bool DataSet::isActive() const
{
    return d->active;
}
DataSet::State DataSet::state() const
{
    return d->state;
}

void DataSet::requery()
{
    const Bookmark mark = bookmark();
    const Handler scroll = std::exchange(afterScroll, Handler());
    try {
        close();
        open();
    } catch (...) {
        afterScroll = scroll;
        throw;
    }
    afterScroll = scroll;
    if (!gotoBookmark(mark) && afterScroll)
        afterScroll(*this);
}

// --- fields ----------------------------------------------------------------------

int DataSet::fieldCount() const
{
    return int(d->fields.size());
}
const DataSet::Field& DataSet::field(int index) const
{
    return d->fields.at(index);
}
DataSet::Field& DataSet::field(int index)
{
    return d->fields[index];
}
int DataSet::fieldIndex(const QString& name) const
{
    return d->fieldByName.value(name.toLower(), -1);
}
DataSet::Field* DataSet::findField(const QString& name)
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &d->fields[i];
}
QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const Field& f : d->fields)
        names << f.name;
    return names;
}
void DataSet::notifyFieldsChanged()
{
    if (!d->disable)
        emit fieldsChanged();
}

// --- navigation --------------------------------------------------------------------

int DataSet::recordCount() const
{
    return d->count();
}
int DataSet::recNo() const
{
    return d->cur;
}
bool DataSet::isEmpty() const
{
    return d->count() == 0;
}
bool DataSet::bof() const
{
    return d->bof;
}
bool DataSet::eof() const
{
    return d->eof;
}

namespace {
// Leaving a row ends its edit: a changed row is posted, an untouched one
// dropped, as the grids expect when the user moves on.
void checkBrowseMode(DataSet& ds)
{
    if (ds.state() == DataSet::State::Edit || ds.state() == DataSet::State::Insert) {
        if (ds.modified())
            ds.post();
        else
            ds.cancel();
    }
}
} // namespace

void DataSet::moveTo(int row)
{
    if (!d->active)
        return;
    const int leaving = d->cur;
    const int before = d->count();
    checkBrowseMode(*this);
    // An untouched new row vanished on leaving it; rows behind it moved up.
    if (d->count() < before && row > leaving)
        --row;
    const int n = d->count();
    if (n == 0) {
        d->bof = d->eof = true;
        return;
    }
    row = qBound(0, row, n - 1);
    if (row == d->cur)
        return;
    if (beforeScroll)
        beforeScroll(*this);
    d->rowAt(row);
    d->cur = row;
    d->bof = d->eof = false;
    if (!d->disable)
        emit currentChanged(d->cur);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::first()
{
    moveTo(0);
    d->bof = true;
    d->eof = d->count() == 0;
}

void DataSet::last()
{
    moveTo(d->count() - 1);
    d->eof = true;
    d->bof = d->count() == 0;
}

void DataSet::next()
{
    if (!d->active)
        return;
    if (d->cur >= d->count() - 1) {
        checkBrowseMode(*this);
        d->eof = true;
        return;
    }
    moveTo(d->cur + 1);
}

void DataSet::prior()
{
    if (!d->active)
        return;
    if (d->cur <= 0) {
        checkBrowseMode(*this);
        d->bof = true;
        return;
    }
    moveTo(d->cur - 1);
}

bool DataSet::locate(const QString& field, const QVariant& value, Qt::CaseSensitivity cs)
{
    const int col = fieldIndex(field);
    if (!d->active || col < 0)
        return false;
    checkBrowseMode(*this);
    for (int r = 0; r < d->count(); ++r) {
        if (matches(d->rowAt(r).values.at(col), value, cs)) {
            scrollTo(r);
            return true;
        }
    }
    return false;
}

// A found row counts as a scroll even when it already was current: the
// windows load their detail views from afterScroll.
void DataSet::scrollTo(int row)
{
    if (row != d->cur) {
        moveTo(row);
        return;
    }
    if (beforeScroll)
        beforeScroll(*this);
    if (afterScroll)
        afterScroll(*this);
}

DataSet::Bookmark DataSet::bookmark() const
{
    if (!d->active || d->cur < 0)
        return {};
    const int key = d->keyIndex();
    if (key >= 0 && !d->rowAt(d->cur).values.at(key).isNull())
        return d->rowAt(d->cur).values.at(key);
    return QVariantList{d->cur}; // a position; keys are never lists
}

bool DataSet::gotoBookmark(const Bookmark& mark)
{
    if (!d->active || !mark.isValid())
        return false;
    checkBrowseMode(*this);
    if (mark.typeId() == QMetaType::QVariantList) {
        const int pos = mark.toList().value(0).toInt();
        if (pos < 0 || pos >= d->count())
            return false;
        scrollTo(pos);
        return true;
    }
    const int key = d->keyIndex();
    if (key < 0)
        return false;
    for (int r = 0; r < d->count(); ++r) {
        if (matches(d->rowAt(r).values.at(key), mark, Qt::CaseSensitive)) {
            scrollTo(r);
            return true;
        }
    }
    return false;
}

// --- values ------------------------------------------------------------------------

QVariant DataSet::value(const QString& field) const
{
    const int col = fieldIndex(field);
    if (!d->active || d->cur < 0 || col < 0)
        return {};
    return d->rowAt(d->cur).values.at(col);
}

QVariant DataSet::value(int row, int column) const
{
    if (!d->active || row < 0 || row >= d->count() || column < 0 || column >= d->fields.size())
        return {};
    return d->rowAt(row).values.at(column);
}

void DataSet::setValue(const QString& field, const QVariant& value)
{
    if (!d->active)
        throw AppError(QStringLiteral("数据集没有打开，无法修改。"));
    const int col = fieldIndex(field);
    if (col < 0)
        throw AppError(QStringLiteral("找不到字段：%1").arg(field));
    if (d->state == State::Browse)
        edit();
    d->rows[d->cur].values[col] = value;
    d->modified = true;
    if (!d->disable)
        emit rowChanged(d->cur);
}

QString DataSet::displayText(int row, int column) const
{
    if (column < 0 || column >= d->fields.size())
        return {};
    return ValueText::display(d->fields.at(column), value(row, column));
}

// --- editing ---------------------------------------------------------------------------

namespace {
void checkCanModify(const DataSet& ds)
{
    if (!ds.isActive())
        throw AppError(QStringLiteral("数据集没有打开，无法修改。"));
    if (ds.readOnly())
        throw AppError(QStringLiteral("数据集是只读的，无法修改。"));
}
} // namespace

void DataSet::insertRowAt(bool atEnd)
{
    checkCanModify(*this);
    checkBrowseMode(*this);
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const int at = atEnd ? int(d->rows.size()) : qMax(0, d->cur);
    Row r;
    r.values.resize(d->fields.size());
    r.status = RowStatus::Inserted;
    d->rows.insert(at, r);
    d->cur = at;
    d->bof = d->eof = false;
    d->state = State::Insert;
    if (!d->disable) {
        emit rowInserted(at);
        emit stateChanged(d->state);
        emit currentChanged(d->cur);
    }
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        cancel();
        throw;
    }
    d->modified = false;
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::append() { insertRowAt(true); }

void DataSet::insert() { insertRowAt(false); }

void DataSet::edit()
{
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    checkCanModify(*this);
    if (d->rows.isEmpty()) {
        append();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    d->editOriginal = d->rows.at(d->cur).values;
    d->state = State::Edit;
    d->modified = false;
    if (!d->disable)
        emit stateChanged(d->state);
}

namespace {

struct Writer {
    QSqlDatabase db;
    QString table;
    const QHash<QString, QString>& baseColumns;
    const QVector<DataSet::Field>& fields;
    int key;
    bool keyFromDb;

    bool writable(int col) const
    {
        return !fields.at(col).isCalculated && baseColumns.contains(fields.at(col).name.toLower());
    }
    QString ident(const QString& name) const { return quoteIdent(db, name); }

    void requireKey() const
    {
        if (key < 0 || !writable(key))
            throw AppError(QStringLiteral("数据表%1没有可用的关键字段，无法保存修改。").arg(table));
    }

    void update(const QVector<QVariant>& values, const QVector<QVariant>& original) const
    {
        requireKey();
        QStringList sets;
        QVariantList bound;
        for (int c = 0; c < fields.size(); ++c) {
            if (!writable(c) || sameValue(values.at(c), original.at(c)))
                continue;
            sets << ident(fields.at(c).name) + QStringLiteral("=?");
            bound << values.at(c);
        }
        if (sets.isEmpty())
            return;
        bound << original.at(key);
        QSqlQuery q = SqlExec(db,
                                QStringLiteral("update ") + ident(table) + QStringLiteral(" set ") +
                                    sets.join(QLatin1Char(',')) + QStringLiteral(" where ") +
                                    ident(fields.at(key).name) + QStringLiteral("=?"),
                                bound);
        // Without the row the changes would vanish while the user believes
        // them saved.
        if (q.numRowsAffected() == 0)
            throw AppError(QStringLiteral("要保存的记录已不存在（可能已被删除），修改没有保存。"));
    }

    // Returns the new key when the database made one.
    QVariant insert(const QVector<QVariant>& values) const
    {
        QStringList cols, marks;
        QVariantList bound;
        for (int c = 0; c < fields.size(); ++c) {
            if (!writable(c) || values.at(c).isNull())
                continue;
            cols << ident(fields.at(c).name);
            marks << QStringLiteral("?");
            bound << values.at(c);
        }
        const QString sql =
            cols.isEmpty()
                ? QStringLiteral("insert into ") + ident(table) + QStringLiteral(" default values")
                : QStringLiteral("insert into ") + ident(table) + QLatin1Char('(') +
                      cols.join(QLatin1Char(',')) + QStringLiteral(")values(") +
                      marks.join(QLatin1Char(',')) + QLatin1Char(')');
        QSqlQuery q = SqlExec(db, sql, bound);
        if (keyFromDb && key >= 0 && values.at(key).isNull())
            return q.lastInsertId();
        return {};
    }

    void remove(const QVector<QVariant>& original) const
    {
        requireKey();
        SqlExec(db,
                  QStringLiteral("delete from ") + ident(table) + QStringLiteral(" where ") +
                      ident(fields.at(key).name) + QStringLiteral("=?"),
                  {original.at(key)});
    }
};

} // namespace

void DataSet::post()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    Row& row = d->rows[d->cur];
    const bool inserting = d->state == State::Insert;
    if (d->cached) {
        if (!inserting && row.status == RowStatus::Stored) {
            row.original = d->editOriginal;
            row.status = RowStatus::Modified;
        }
    } else if (!d->tableName.isEmpty()) {
        const Writer w{d->conn(), d->tableName,  d->baseColumns,
                       d->fields, d->keyIndex(), d->keyFromDb};
        if (inserting) {
            const QVariant id = w.insert(row.values);
            if (id.isValid())
                row.values[w.key] = id;
        } else {
            w.update(row.values, d->editOriginal);
        }
        row.status = RowStatus::Stored;
    } else {
        row.status = RowStatus::Stored;
    }
    d->state = State::Browse;
    d->modified = false;
    d->editOriginal.clear();
    if (!d->disable) {
        emit stateChanged(d->state);
        emit rowChanged(d->cur);
    }
    if (afterPost)
        afterPost(*this);
}

void DataSet::cancel()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    const bool inserting = d->state == State::Insert;
    const int row = d->cur;
    if (inserting) {
        d->rows.remove(row);
        d->cur = qMin(row, int(d->rows.size()) - 1);
    } else {
        d->rows[row].values = d->editOriginal;
    }
    d->state = State::Browse;
    d->modified = false;
    d->editOriginal.clear();
    d->eof = d->bof = d->rows.isEmpty();
    if (!d->disable) {
        if (inserting) {
            emit rowRemoved(row);
            emit currentChanged(d->cur);
        } else {
            emit rowChanged(row);
        }
        emit stateChanged(d->state);
    }
    if (afterCancel)
        afterCancel(*this);
}

void DataSet::remove()
{
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    checkCanModify(*this);
    if (d->rows.isEmpty())
        throw AppError(QStringLiteral("数据集为空，无法删除。"));
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const int at = d->cur;
    Row& row = d->rows[at];
    const QVector<QVariant> stored = d->state == State::Edit             ? d->editOriginal
                                     : row.status == RowStatus::Modified ? row.original
                                                                         : row.values;
    if (d->cached) {
        if (row.status != RowStatus::Inserted)
            d->deleted.push_back(stored);
    } else if (!d->tableName.isEmpty()) {
        const Writer w{d->conn(), d->tableName,  d->baseColumns,
                       d->fields, d->keyIndex(), d->keyFromDb};
        w.remove(stored);
    }
    d->rows.remove(at);
    d->cur = qMin(at, int(d->rows.size()) - 1);
    d->state = State::Browse;
    d->modified = false;
    d->editOriginal.clear();
    d->bof = d->eof = d->rows.isEmpty();
    if (!d->disable) {
        emit rowRemoved(at);
        emit stateChanged(d->state);
        emit currentChanged(d->cur);
    }
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

bool DataSet::modified() const
{
    return d->modified;
}

void DataSet::applyUpdates()
{
    if (!d->active || !d->cached)
        return;
    post();
    if (!hasPendingUpdates())
        return;
    QSqlDatabase db = d->conn();
    const Writer w{db, d->tableName, d->baseColumns, d->fields, d->keyIndex(), d->keyFromDb};
    if (d->tableName.isEmpty())
        throw AppError(QStringLiteral("没有指定要保存到的数据表。"));
    // Inside the caller's transaction the caller decides; alone, all
    // changes go in together or not at all, the write lock taken first.
    const bool ownTransaction = !SqlDialect::inTransaction(db);
    if (ownTransaction)
        SqlExec(db, SqlDialect::beginWriteSql());
    QVector<QPair<int, QVariant>> newKeys;
    try {
        for (const auto& stored : std::as_const(d->deleted))
            w.remove(stored);
        for (int r = 0; r < d->rows.size(); ++r) {
            const Row& row = d->rows.at(r);
            if (row.status == RowStatus::Modified) {
                w.update(row.values, row.original);
            } else if (row.status == RowStatus::Inserted) {
                const QVariant id = w.insert(row.values);
                if (id.isValid())
                    newKeys.push_back({r, id});
            }
        }
        if (ownTransaction && !db.commit())
            throw AppError(SqlErrorText(db.lastError()));
    } catch (...) {
        if (ownTransaction)
            db.rollback();
        throw;
    }
    d->preApplyRows = d->rows;
    d->preApplyBaseline = d->baseline;
    d->preApplyDeleted = d->deleted;
    d->canRollback = true;
    for (const auto& [r, id] : std::as_const(newKeys))
        d->rows[r].values[w.key] = id;
    for (Row& row : d->rows) {
        row.status = RowStatus::Stored;
        row.original.clear();
    }
    d->deleted.clear();
    d->baseline = d->rows;
    if (!d->disable) {
        for (const auto& [r, id] : std::as_const(newKeys))
            emit rowChanged(r);
    }
}

void DataSet::rollbackUpdates()
{
    if (!d->canRollback)
        return;
    cancel();
    d->rows = d->preApplyRows;
    d->baseline = d->preApplyBaseline;
    d->deleted = d->preApplyDeleted;
    d->canRollback = false;
    d->cur = qMin(qMax(d->cur, 0), int(d->rows.size()) - 1);
    if (!d->disable) {
        emit rowsReset();
        emit currentChanged(d->cur);
    }
}

void DataSet::appendStoredRow(const QVariantList& values)
{
    checkCanModify(*this);
    checkBrowseMode(*this);
    Row r;
    r.values = QVector<QVariant>(values.begin(), values.end());
    r.values.resize(d->fields.size());
    const int at = int(d->rows.size());
    d->rows.push_back(r);
    if (d->cached)
        d->baseline.push_back(r);
    if (!d->disable)
        emit rowInserted(at);
    moveTo(at);
}

void DataSet::cancelUpdates()
{
    if (!d->active || !d->cached)
        return;
    cancel();
    d->rows = d->baseline;
    d->deleted.clear();
    d->canRollback = false;
    d->cur = qMin(qMax(d->cur, 0), int(d->rows.size()) - 1);
    d->bof = d->eof = d->rows.isEmpty();
    if (!d->disable) {
        emit rowsReset();
        emit currentChanged(d->cur);
    }
}

bool DataSet::hasPendingUpdates() const
{
    if (!d->deleted.isEmpty())
        return true;
    for (const Row& r : d->rows)
        if (r.status != RowStatus::Stored)
            return true;
    return false;
}

void DataSet::disableControls()
{
    ++d->disable;
}

void DataSet::enableControls()
{
    if (d->disable == 0 || --d->disable > 0)
        return;
    // One reset tells the views everything, field changes included.
    emit rowsReset();
    emit stateChanged(d->state);
    emit currentChanged(d->cur);
}

bool DataSet::controlsDisabled() const
{
    return d->disable > 0;
}
