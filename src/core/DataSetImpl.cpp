/*
 * Implements the reading side of DataSet::Impl. It composes the statement with its filter and
 * sort, learns the base table's columns and key, builds the field list, and reads the rows either
 * all at once or in pages through a forward reader. In paged mode `rows` is a window that starts
 * at the absolute row `base`, and rowAt() maps an absolute row into it, reading on or restarting
 * the query as needed. The file also holds the free helpers the other DataSet files use to end
 * edits, guard changes, compare values and quote names.
 */
#include "core/DataSetImpl.h"

#include "core/AppError.h"
#include "core/SqlDialect.h"
#include "core/SqlEngine.h"
#include "core/SqlExec.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlField>

namespace {

DataSetRow readRow(const QSqlQuery& q, int columns) {
    DataSetRow r;
    r.values.resize(columns);
    for (int i = 0; i < columns; ++i)
        r.values[i] = q.value(i);
    return r;
}

bool isBlobType(const QString& declared) {
    // The schema writes short texts with a length (VARCHAR(n)) and memos as
    // plain TEXT, so a bare TEXT is a memo here.
    static const QSet<QString> blobTypes = {
        QStringLiteral("memo"),       QStringLiteral("text"),      QStringLiteral("longtext"),
        QStringLiteral("ntext"),      QStringLiteral("blob"),      QStringLiteral("image"),
        QStringLiteral("longbinary"), QStringLiteral("oleobject"), QStringLiteral("longchar"),
        QStringLiteral("mediumtext")};
    // Compared after trimming and lower-casing, so " Text " counts as a memo.
    return blobTypes.contains(declared.trimmed().toLower());
}

} // namespace

void checkBrowseMode(DataSet& ds) {
    if (ds.state() == DataSet::State::Edit || ds.state() == DataSet::State::Insert) {
        if (ds.modified())
            ds.post();
        else
            ds.cancel();
    }
}

void checkCanModify(const DataSet& ds) {
    if (!ds.isActive())
        throw AppError(QStringLiteral("数据集没有打开，无法修改。"));
    if (ds.readOnly())
        throw AppError(QStringLiteral("数据集是只读的，无法修改。"));
}

bool sameStoredValue(const QVariant& a, const QVariant& b) {
    // Two nulls are equal, and a null never equals a value. If either side is text, both must be
    // text with the same content, so "5" and 5 differ.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString() && a.typeId() == b.typeId();
    return a == b;
}

QString quotedName(const QSqlDatabase& db, const QString& name) {
    // A server's names are lower case (quoteIdentifier says why).
    if (SqlDialect::isServer(db)) {
        const SqlDialect::EngineOverride server(SqlDialect::Engine::Server);
        return SqlDialect::quoteIdentifier(name);
    }
    if (db.driver())
        return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
    // Without a driver, the name is put in double quotes with any inner quote doubled: a"b becomes
    // "a""b".
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

DataSetRow& DataSet::Impl::rowAt(int abs) {
    if (!paged)
        return rows[abs];
    // Going back before the window restarts the query at row 0 and reads forward again.
    if (abs < base)
        restartReader();
    // With pageRows 100, base 0 and 100 rows held, row 250 first reads rows 100-199. It then drops
    // rows 0-99 (base 100) and reads 200-299, so it returns rows[150].
    while (abs >= base + int(rows.size()))
        readPage();
    return rows[abs - base];
}

void DataSet::Impl::readPage() {
    // Two pages stay in memory, so stepping back a row or two never re-reads.
    if (rows.size() >= 2 * pageRows) {
        rows.remove(0, pageRows);
        base += pageRows;
    }
    const qsizetype before = rows.size();
    while (rows.size() < before + pageRows && reader->next())
        rows.push_back(readRow(*reader, int(fields.size())));
    // A page that yields nothing while rowAt still needs rows means the result shrank after
    // `total` was counted. Failing here keeps rowAt from looping forever.
    if (rows.size() == before)
        throw AppError(QStringLiteral("数据在读取过程中被删除了，请重新打开后再试。"));
}

void DataSet::Impl::restartReader() {
    // Runs the composed statement, not `sql`, so the filter and sort stay in effect.
    reader = SqlExec(conn(), statement, statementValues);
    rows.clear();
    base = 0;
}

void DataSet::Impl::composeStatement() {
    statement = sql;
    statementValues = params;
    const bool useFilter = filtered && !filter.isBlank();
    if (!useFilter && sort.isEmpty())
        return;
    // Wrapping the statement as a derived table lets the filter and sort use its column names. The
    // filter's values are appended after the statement's values, in the same order as their
    // placeholders.
    statement = QStringLiteral("select * from (") + sql + QStringLiteral(") as ds_");
    if (useFilter) {
        statement += QStringLiteral(" where ") + filter.text();
        statementValues += filter.values();
    }
    if (sort.isEmpty())
        return;
    // Sort names are column names, quoted so that none reads as SQL.
    QStringList parts;
    for (const QString& item : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // "name desc, id" becomes order by with the quoted name plus DESC, then the quoted id. A
        // trailing " asc" is dropped as the default.
        QString name = item.trimmed();
        QString dir;
        if (name.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
            name.chop(5);
            dir = QStringLiteral(" DESC");
        } else if (name.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
            name.chop(4);
        }
        parts << quotedName(conn(), name.trimmed()) + dir;
    }
    statement += QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
}

void DataSet::Impl::readBaseTable() {
    baseColumns.clear();
    if (tableName.isEmpty())
        return;
    const QSqlDatabase c = conn();
    QStringList keyColumns;
    bool integerKey = false;
    // Only a single INTEGER key column that is also the data set's key field lets the database
    // number new rows.
    for (const SqlDialect::TableColumn& column : SqlDialect::tableColumns(c, tableName)) {
        const QString name = column.name.toLower();
        baseColumns.insert(name, column.declaredType);
        if (column.keyPosition > 0) {
            keyColumns << name;
            integerKey =
                column.declaredType.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0;
        }
    }
    keyFromDb = keyColumns.size() == 1 && integerKey && keyColumns.first() == keyField.toLower();
    // If the dialect reports no columns, the driver's record gives the names without types, and
    // keyFromDb is then set.
    if (!baseColumns.isEmpty())
        return;
    const QSqlRecord record = c.record(tableName);
    for (int i = 0; i < record.count(); ++i)
        baseColumns.insert(record.fieldName(i).toLower(), QString());
    keyFromDb = true;
}

void DataSet::Impl::takeFields(const QSqlRecord& record) {
    // Settings from the previous open are matched by lower-cased name. Name, type and key flag are
    // refreshed from the new result each time; the blob flag is worked out only for new fields.
    QHash<QString, Field> previous;
    for (const Field& f : std::as_const(fields))
        previous.insert(f.name.toLower(), f);
    fields.clear();
    fieldByName.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField sf = record.field(i);
        const QString key = sf.name().toLower();
        Field f;
        const auto it = previous.constFind(key);
        if (it != previous.constEnd())
            f = *it;
        else {
            f.displayLabel = sf.name();
            f.isBlob =
                sf.metaType().id() == QMetaType::QByteArray || isBlobType(baseColumns.value(key));
        }
        f.name = sf.name();
        f.type = sf.metaType();
        f.isKey = !keyField.isEmpty() && key == keyField.toLower();
        fieldByName.insert(key, i);
        fields.push_back(f);
    }
}

void DataSet::Impl::readRows(QSqlQuery&& query) {
    rows.clear();
    if (paged) {
        reader = std::move(query);
        // The query stays open as the reader, and only the first page is read. With a zero count
        // nothing is read, because readPage would treat an empty page as deleted data.
        if (total > 0)
            readPage();
        return;
    }
    const int columns = int(fields.size());
    while (query.next())
        rows.push_back(readRow(query, columns));
    // Frees the spare capacity left by growing the vector one row at a time.
    rows.squeeze();
}
