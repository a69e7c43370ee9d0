/*
 * Describes waybill columns from two sources. The first is a fixed list of standard columns with
 * captions, entry controls and groups, built once and searched by name without regard to case. The
 * second is the user-defined columns read from customField for a given table, keeping only those
 * whose names are plain identifiers and exist on that table. working() puts the fixed select order
 * before the user columns, and caption() looks in the standard list before the user ones.
 */
#include "core/WaybillColumns.h"

#include "core/DataRoutines.h"
#include "core/SqlDialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using Column = WaybillColumns::Column;
using Entry = WaybillColumns::Entry;
using Group = WaybillColumns::Group;

// Names are Latin-1 while captions and labels are UTF-8. The list's order is the vocabulary order,
// not the select order.
QList<Column> makeStandard() {
    const auto c = [](const char* name, const char* caption, Entry entry, Group group,
                      const char* label) {
        return Column{QString::fromLatin1(name), QString::fromUtf8(caption), entry, group,
                      QString::fromUtf8(label)};
    };
    return {
        c("shipType", "快递公司", Entry::CompanyCombo, Group::Head, "快递公司"),
        c("FNo", "单号", Entry::NumberEdit, Group::Head, "单号"),
        c("FDate", "日期", Entry::DatePicker, Group::Head, "日期"),
        c("fromName", "寄件人姓名", Entry::TextEdit, Group::Sender, "姓名"),
        c("fromAdd", "寄件人地址", Entry::TextEdit, Group::Sender, "地址"),
        c("fromMPhone", "寄件人手机", Entry::TextEdit, Group::Sender, "手机"),
        c("fromUNMPhone", "寄件人电话", Entry::TextEdit, Group::Sender, "电话"),
        c("fromUnit", "寄件人单位名称", Entry::TextEdit, Group::Sender, "单位名称"),
        c("fromZip", "寄件人邮编", Entry::TextEdit, Group::Sender, "邮编"),
        c("fromCity", "始发地", Entry::TextEdit, Group::Sender, "始发地"),
        c("fromMemo", "发件备注", Entry::TextEdit, Group::Sender, "发件备注"),
        c("toName", "收件人姓名", Entry::TextEdit, Group::Recipient, "姓名"),
        c("toAdd", "收件人地址", Entry::TextEdit, Group::Recipient, "地址"),
        c("toUnMPhone", "收件人电话", Entry::TextEdit, Group::Recipient, "电话"),
        c("toMphone", "收件人手机", Entry::TextEdit, Group::Recipient, "手机"),
        c("toUnit", "收件人单位名称", Entry::TextEdit, Group::Recipient, "单位名称"),
        c("toZip", "收件人邮编", Entry::TextEdit, Group::Recipient, "邮编"),
        c("toCity", "目的地", Entry::TextEdit, Group::Recipient, "目的地"),
        c("innerGoods", "内件说明", Entry::TextEdit, Group::Other, "内件说明"),
        c("clientID", "客户ID", Entry::TextEdit, Group::Recipient, "客户ID"),
        c("FMemo", "备注", Entry::MemoEdit, Group::Other, "备注"),
        c("FMemo2", "备注二", Entry::MemoEdit, Group::Other, "备注二"),
    };
}

} // namespace

// Built on the first call and kept for the program's life, so pointers returned by find stay
// valid.
const QList<WaybillColumns::Column>& WaybillColumns::standard() {
    static const QList<Column> columns = makeStandard();
    return columns;
}

// A linear scan that returns the first match; ID and user columns give null.
const WaybillColumns::Column* WaybillColumns::find(const QString& name) {
    for (const Column& c : standard())
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QStringList& WaybillColumns::selectOrder() {
    // Grids and exchange files show the columns in this order, which is not
    // the vocabulary's.
    static const QStringList order =
        QStringLiteral("ID,shipType,FNo,FDate,fromName,fromAdd,fromUnit,fromMPhone,fromUNMPhone,"
                       "fromZip,fromCity,fromMemo,clientID,toName,toAdd,toUnit,toMphone,"
                       "toUnMPhone,toZip,toCity,innerGoods,FMemo,FMemo2")
            .split(u',');
    return order;
}

// Only VarChar and Memo, in any case, count as text; Integer, Money, DateTime and anything else do
// not.
bool WaybillColumns::UserColumn::isText() const {
    return dataType.compare(QLatin1String("varchar"), Qt::CaseInsensitive) == 0 ||
           dataType.compare(QLatin1String("memo"), Qt::CaseInsensitive) == 0;
}

QList<WaybillColumns::UserColumn> WaybillColumns::userColumns(UserOrder order) {
    return userColumnsOf(QStringLiteral("expressList"), order);
}

QList<WaybillColumns::UserColumn> WaybillColumns::detailColumns() {
    return userColumnsOf(QStringLiteral("expressDetail"), UserOrder::Stored);
}

// Returns nothing when customField or the table is missing. The "where 1=0" query returns no rows
// but still carries the table's column names, and each customField row is checked against them.
QList<WaybillColumns::UserColumn> WaybillColumns::userColumnsOf(const QString& table,
                                                                UserOrder order) {
    QList<UserColumn> result;
    if (!TableExists(QStringLiteral("customField")) || !TableExists(table))
        return result;
    const QSqlRecord existing =
        OpenQuery(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0")).record();
    // The table name is bound as a parameter. ByCaption adds sorting by caption; otherwise rows
    // come in the database's order.
    QSqlQuery q = OpenQuery(
        QStringLiteral("select fieldName,fieldCaption,fieldType,expression,dataType "
                       "from customField where tableName=?") +
            (order == UserOrder::ByCaption ? QStringLiteral(" order by fieldCaption") : QString()),
        {table});
    while (q.next()) {
        // The name is trimmed before the checks, and a non-numeric fieldType reads as 0.
        UserColumn u{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toInt(),
                     q.value(3).toString(), q.value(4).toString()};
        // The name is spliced into statements: only a plain name of a column
        // that exists gets there.
        if (SqlDialect::isPlainIdentifier(u.name) && existing.indexOf(u.name) >= 0)
            result << u;
    }
    return result;
}

// Reads customField afresh on each call.
QStringList WaybillColumns::working() {
    return working(userColumns());
}

QStringList WaybillColumns::working(const QList<UserColumn>& userColumns) {
    QStringList names = selectOrder();
    for (const UserColumn& u : userColumns)
        names << u.name;
    return names;
}

// A standard caption wins over a user column of the same name. Any other name, ID included, comes
// back unchanged.
QString WaybillColumns::caption(const QString& name, const QList<UserColumn>& userColumns) {
    if (const Column* c = find(name))
        return c->caption;
    for (const UserColumn& u : userColumns)
        if (u.name.compare(name, Qt::CaseInsensitive) == 0)
            return u.caption;
    return name;
}
