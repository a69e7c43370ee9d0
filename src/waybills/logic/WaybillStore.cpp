/*
 * Turns values bound for expressList into the form each column stores, then writes them one row at
 * a time or in batches. The constructor classes each named column once, from the table definition,
 * as text, a bounded whole number or other. stored converts a value by that class, and insert, add
 * and insertSql all use the same column order. add keeps converted rows until RowsPerStatement of
 * them are gathered; any rows still held are written only when flush is called.
 */
#include "waybills/logic/WaybillStore.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/SchemaUpgrade.h"
#include "core/SqlDialect.h"
#include "waybills/logic/WaybillColumns.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// With ten columns, a full batch binds 40 parameters in one statement.
constexpr int RowsPerStatement = 4;

QString captionOf(const QString& column) {
    return WaybillColumns::caption(column, WaybillColumns::userColumns());
}

} // namespace

QList<WaybillStore::Column> WaybillStore::columnsOf(const QStringList& names) {
    const QStringList items =
        SqlDialect::splitItems(SchemaUpgrade::Definition(QStringLiteral("expressList")));
    QList<Column> columns;
    for (const QString& name : names) {
        Column c;
        c.name = name;
        for (const QString& item : items) {
            if (SqlDialect::isKeyItem(item))
                continue;
            const SqlDialect::ColumnItem d = SqlDialect::parseColumn(item);
            // A name missing from the definition, or one of a type not matched below, stays
            // Kind::Other and passes through stored unchanged.
            if (d.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (d.type == u"varchar" || d.type == u"memo") {
                c.kind = Kind::Text;
            } else if (d.type == u"byte") {
                // The bounds are the storage range of each type: a byte column takes 0 to 255.
                c = {name, Kind::Whole, 0, 255};
            } else if (d.type == u"smallint") {
                c = {name, Kind::Whole, -32768, 32767};
            } else if (d.type == u"integer") {
                c = {name, Kind::Whole, std::numeric_limits<qint32>::min(),
                     std::numeric_limits<qint32>::max()};
            }
        }
        columns << c;
    }
    return columns;
}

WaybillStore::WaybillStore(const QStringList& columns) : m_columns(columnsOf(columns)) {}

QVariant WaybillStore::stored(int index, const QVariant& value) const {
    const Column& c = m_columns.at(index);
    switch (c.kind) {
    case Kind::Text: {
        // A null QString binds as NULL just as a null value does: the empty
        // text is spelled out.
        const QString text = value.toString();
        // An invalid or null input also ends here as a null QString, so it is stored as ''.
        return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
    }
    case Kind::Whole: {
        if (value.isNull() || value.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        // "12.0" parses to 12 and passes, while "12.5" fails the floor test; non-finite numbers
        // are refused before the range test.
        if (!ok || !std::isfinite(number) || number != std::floor(number))
            throw Refused(QStringLiteral("“%1”的值“%2”不是整数。")
                              .arg(captionOf(c.name), value.toString().left(40)));
        // A company key of 300 in a byte column is above 255 and refused; the message shows the
        // trimmed value as it was typed.
        if (number < double(c.lowest) || number > double(c.highest))
            throw Refused(QStringLiteral("“%1”的值%2超出了允许的范围（%3～%4）。")
                              .arg(captionOf(c.name), value.toString().trimmed())
                              .arg(c.lowest)
                              .arg(c.highest));
        // The range and whole-number tests make this conversion exact.
        return qlonglong(number);
    }
    case Kind::Other:
        break;
    }
    return value;
}

QString WaybillStore::insertSql(int rows) const {
    QStringList names;
    for (const Column& c : m_columns)
        names << c.name;
    // For three columns a row reads "(?,?,?)"; insertSql(2) gives "values (?,?,?),(?,?,?)".
    const QString row = u'(' + QStringList(names.size(), QStringLiteral("?")).join(u',') + u')';
    return QStringLiteral("insert into expressList(") + names.join(u',') +
           QStringLiteral(") values ") + QStringList(rows, row).join(u',');
}

void WaybillStore::insert(const QVariantList& values) {
    QVariantList row;
    for (int i = 0; i < m_columns.size(); ++i)
        row << stored(i, values.value(i));
    ExecSQLParams(insertSql(1), row);
}

void WaybillStore::add(const QVariantList& values) {
    for (int i = 0; i < m_columns.size(); ++i)
        m_held << stored(i, values.value(i));
    // The count rises only after a row's values are all appended, so m_held holds m_heldRows times
    // the column count values.
    if (++m_heldRows == RowsPerStatement)
        flush();
}

void WaybillStore::flush() {
    if (m_heldRows == 0)
        return;
    // The buffer and count are reset before the statement runs, so the next add starts a fresh
    // batch.
    const QVariantList held = std::exchange(m_held, {});
    const int rows = std::exchange(m_heldRows, 0);
    ExecSQLParams(insertSql(rows), held);
}

QString WaybillStore::storedColumns(const QStringList& columns) {
    QStringList list;
    for (const Column& c : columnsOf(columns))
        list << (c.kind == Kind::Text ? QStringLiteral("coalesce(%1,'') as %1").arg(c.name)
                                      : c.name);
    return list.join(u',');
}
