/*
 * Holds the vocabulary of standard waybill columns as one static table built on first use, and
 * derives each ordered view of it: the browse list's select order, the editor boxes, the address
 * books, the import and quick-fill orders, and lookups by group or role. ordered picks the entries
 * with a non-negative position and stable-sorts them, so ties keep table order. The user-defined
 * columns of expressList and expressDetail are read from customField, keeping only names that are
 * plain identifiers and exist in the table. working joins both lists into the working column list,
 * ID first.
 */
#include "waybills/logic/WaybillColumns.h"

#include "core/DataRoutines.h"
#include "core/SqlDialect.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Column = WaybillColumns::Column;
using Entry = WaybillColumns::Entry;
using Group = WaybillColumns::Group;
using Role = WaybillColumns::Role;
// Role bits combined with |, e.g. kAddress | kExchanged for most address columns.
constexpr unsigned kAddress = WaybillColumns::Address;
constexpr unsigned kPostcode = WaybillColumns::Postcode;
constexpr unsigned kExchanged = WaybillColumns::Exchanged;

// Every standard column, one entry each, in the order of the vocabulary.
// Adding a column is one entry here (and its line in the table's
// definition); the windows, the books, the import, the exchange file and
// quick fill take it from here. Read whole, as a table.
// An entry names only what its column has; every other member keeps the
// default its declaration gives it, which is what -Wextra warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
QList<Column> makeStandard() {
    // clang-format off
    return {
        {.name = u"shipType"_s, .caption = u"快递公司"_s, .label = u"快递公司"_s, .group = Group::Head, .entry = Entry::CompanyCombo, .listAt = 1, .importAt = 0, .roles = kExchanged, .titles = {u"快递公司"_s, u"快递"_s, u"物流公司"_s, u"快递名称"_s, u"物流名称"_s, u"承运公司"_s, u"物流"_s}},
        {.name = u"FNo"_s, .caption = u"单号"_s, .label = u"单号"_s, .group = Group::Head, .entry = Entry::NumberEdit, .length = 19, .listAt = 2, .importAt = 2, .roles = kExchanged, .titles = {u"单号"_s, u"运单号"_s, u"快递单号"_s, u"物流单号"_s, u"运单编号"_s, u"面单号"_s}},
        {.name = u"FDate"_s, .caption = u"日期"_s, .label = u"日期"_s, .group = Group::Head, .entry = Entry::DatePicker, .listAt = 3, .importAt = 1, .roles = kExchanged, .titles = {u"日期"_s, u"下单时间"_s, u"付款时间"_s, u"发货日期"_s, u"发货时间"_s, u"订单日期"_s, u"下单日期"_s, u"寄件日期"_s, u"创建时间"_s, u"订单创建时间"_s, u"成交时间"_s}},
        {.name = u"fromName"_s, .caption = u"寄件人姓名"_s, .label = u"姓名"_s, .group = Group::Sender, .length = 50, .place = {4, 1}, .listAt = 4, .importAt = 3, .bookAt = 0, .bookWidth = 80, .bookTitle = u"发件人"_s, .roles = kAddress | kExchanged, .titles = {u"寄件人姓名"_s, u"寄件人"_s, u"发件人"_s, u"发件人姓名"_s, u"发货人"_s}},
        {.name = u"fromAdd"_s, .caption = u"寄件人地址"_s, .label = u"地址"_s, .group = Group::Sender, .length = 255, .place = {2, 1, 3}, .listAt = 5, .importAt = 4, .bookAt = 1, .bookWidth = 240, .roles = kAddress | kExchanged, .titles = {u"寄件人地址"_s, u"寄件地址"_s, u"发件人地址"_s, u"发件地址"_s, u"发货地址"_s}, .titleParts = {{u"寄件省"_s, u"发件省"_s}, {u"寄件市"_s, u"发件市"_s}, {u"寄件区"_s, u"发件区"_s}, {u"寄件详细地址"_s, u"发件详细地址"_s}}},
        {.name = u"fromMPhone"_s, .caption = u"寄件人手机"_s, .label = u"手机"_s, .group = Group::Sender, .length = 50, .place = {5, 1}, .listAt = 7, .importAt = 7, .bookAt = 4, .bookWidth = 100, .roles = kAddress | kExchanged, .titles = {u"寄件人手机"_s, u"发件人手机"_s, u"寄件手机"_s, u"发件手机"_s, u"发货人手机"_s}},
        {.name = u"fromUNMPhone"_s, .caption = u"寄件人电话"_s, .label = u"电话"_s, .group = Group::Sender, .length = 50, .place = {4, 3}, .listAt = 8, .importAt = 6, .bookAt = 3, .bookWidth = 100, .bookTitle = u"固定电话"_s, .roles = kAddress | kExchanged, .titles = {u"寄件人电话"_s, u"发件人电话"_s, u"寄件电话"_s, u"发件电话"_s, u"发货人电话"_s}},
        {.name = u"fromUnit"_s, .caption = u"寄件人单位名称"_s, .label = u"单位名称"_s, .group = Group::Sender, .length = 255, .place = {3, 3}, .listAt = 6, .importAt = 5, .bookAt = 2, .bookWidth = 120, .roles = kAddress | kExchanged, .titles = {u"寄件人单位名称"_s, u"寄件人单位"_s, u"寄件单位"_s, u"发件人单位"_s, u"发件单位"_s, u"发货单位"_s}},
        {.name = u"fromZip"_s, .caption = u"寄件人邮编"_s, .label = u"邮编"_s, .group = Group::Sender, .length = 20, .place = {5, 3}, .listAt = 9, .importAt = 8, .bookAt = 5, .bookWidth = 60, .roles = kAddress | kPostcode | kExchanged, .titles = {u"寄件人邮编"_s, u"寄件邮编"_s, u"发件人邮编"_s, u"发件邮编"_s}},
        {.name = u"fromCity"_s, .caption = u"始发地"_s, .label = u"始发地"_s, .group = Group::Sender, .length = 20, .place = {3, 1}, .listAt = 10, .importAt = 9, .bookAt = 6, .bookWidth = 80, .roles = kAddress | kExchanged, .titles = {u"始发地"_s, u"寄件城市"_s, u"发件城市"_s, u"始发城市"_s}},
        // The sender's note stays with the installation that wrote it.
        {.name = u"fromMemo"_s, .caption = u"发件备注"_s, .label = u"发件备注"_s, .group = Group::Sender, .length = 255, .place = {6, 1, 3}, .listAt = 11, .bookAt = 7, .bookWidth = 120},
        {.name = u"toName"_s, .caption = u"收件人姓名"_s, .label = u"姓名"_s, .group = Group::Recipient, .length = 50, .place = {4, 1}, .listAt = 13, .importAt = 10, .bookAt = 0, .bookWidth = 70, .orderItem = 0, .roles = kAddress | kExchanged, .titles = {u"收件人姓名"_s, u"收件人"_s, u"收货人"_s, u"收货人姓名"_s, u"买家姓名"_s, u"姓名"_s, u"收件人名称"_s, u"联系人"_s}},
        {.name = u"toAdd"_s, .caption = u"收件人地址"_s, .label = u"地址"_s, .group = Group::Recipient, .length = 255, .place = {2, 1, 3}, .listAt = 14, .importAt = 11, .bookAt = 2, .bookWidth = 220, .orderItem = 1, .roles = kAddress | kExchanged, .titles = {u"收件人地址"_s, u"完整地址"_s, u"收货地址"_s, u"地址"_s, u"收件地址"_s, u"收货人地址"_s, u"完整收货地址"_s, u"详细收货地址"_s}, .titleParts = {{u"省"_s, u"省份"_s, u"收件省"_s, u"收货省份"_s, u"所在省"_s}, {u"市"_s, u"城市"_s, u"收件市"_s, u"收货城市"_s, u"所在市"_s}, {u"区"_s, u"区县"_s, u"县区"_s, u"收件区"_s, u"收货区县"_s, u"所在区"_s}, {u"详细地址"_s, u"街道地址"_s, u"收件详细地址"_s, u"收货详细地址"_s}}},
        {.name = u"toUnMPhone"_s, .caption = u"收件人电话"_s, .label = u"电话"_s, .group = Group::Recipient, .length = 50, .place = {4, 3}, .listAt = 17, .importAt = 13, .bookAt = 4, .orderItem = 3, .roles = kAddress | kExchanged, .titles = {u"收件人电话"_s, u"电话"_s, u"联系电话"_s, u"固定电话"_s, u"收货人电话"_s, u"收件电话"_s, u"固话"_s}},
        {.name = u"toMphone"_s, .caption = u"收件人手机"_s, .label = u"手机"_s, .group = Group::Recipient, .length = 50, .place = {5, 1}, .listAt = 16, .importAt = 14, .bookAt = 5, .orderItem = 4, .roles = kAddress | kExchanged, .titles = {u"收件人手机"_s, u"手机"_s, u"联系手机"_s, u"收货人手机"_s, u"手机号码"_s, u"手机号"_s, u"收件手机"_s}},
        {.name = u"toUnit"_s, .caption = u"收件人单位名称"_s, .label = u"单位名称"_s, .group = Group::Recipient, .length = 255, .place = {3, 1, 3}, .listAt = 15, .importAt = 12, .bookAt = 3, .orderItem = 2, .roles = kAddress | kExchanged, .titles = {u"收件人单位名称"_s, u"收件人单位"_s, u"收件单位"_s, u"收货单位"_s, u"单位名称"_s, u"单位"_s, u"公司名称"_s}},
        {.name = u"toZip"_s, .caption = u"收件人邮编"_s, .label = u"邮编"_s, .group = Group::Recipient, .length = 20, .place = {5, 3}, .listAt = 18, .importAt = 15, .bookAt = 6, .orderItem = 5, .roles = kAddress | kPostcode | kExchanged, .titles = {u"收件人邮编"_s, u"邮编"_s, u"邮政编码"_s, u"收货邮编"_s, u"收件邮编"_s}},
        {.name = u"toCity"_s, .caption = u"目的地"_s, .label = u"目的地"_s, .group = Group::Recipient, .length = 50, .place = {1, 3}, .listAt = 19, .importAt = 16, .bookAt = 7, .orderItem = 6, .roles = kAddress | kExchanged, .titles = {u"目的地"_s, u"目的城市"_s, u"到达城市"_s, u"收件城市"_s, u"城市"_s, u"市"_s, u"省份"_s, u"省"_s}},
        {.name = u"innerGoods"_s, .caption = u"内件说明"_s, .label = u"内件说明"_s, .group = Group::Other, .length = 100, .place = {0, 1, 3}, .listAt = 20, .importAt = 17, .orderItem = 7, .roles = kExchanged, .titles = {u"内件说明"_s, u"内件"_s, u"商品"_s, u"宝贝标题"_s, u"商品名称"_s, u"商品标题"_s, u"物品"_s, u"物品名称"_s, u"货物名称"_s, u"托寄物"_s, u"品名"_s}},
        {.name = u"clientID"_s, .caption = u"客户ID"_s, .label = u"客户ID"_s, .group = Group::Recipient, .length = 50, .place = {1, 1}, .listAt = 12, .importAt = 20, .bookAt = 1, .orderItem = 10, .roles = kExchanged, .titles = {u"客户ID"_s, u"买家昵称"_s, u"会员名"_s, u"买家会员名"_s, u"客户编号"_s, u"客户编码"_s, u"买家ID"_s, u"买家账号"_s, u"旺旺名"_s}},
        {.name = u"FMemo"_s, .caption = u"备注"_s, .label = u"备注"_s, .group = Group::Other, .entry = Entry::MemoEdit, .place = {1, 1}, .listAt = 21, .importAt = 18, .orderItem = 8, .roles = kExchanged, .titles = {u"备注"_s, u"买家留言"_s, u"卖家备注"_s, u"订单备注"_s, u"留言"_s}},
        {.name = u"FMemo2"_s, .caption = u"备注二"_s, .label = u"备注二"_s, .group = Group::Other, .entry = Entry::MemoEdit, .place = {1, 3}, .listAt = 22, .importAt = 19, .orderItem = 9, .roles = kExchanged, .titles = {u"备注二"_s, u"备注2"_s, u"其他备注"_s, u"卖家备注"_s, u"买家留言"_s}},
    };
    // clang-format on
}
#pragma GCC diagnostic pop

// The standard columns that hold a position in an order, by that position.
template <typename Position> QList<const Column*> ordered(Position position) {
    // The position function is passed in, so one routine serves listAt, importAt, bookAt and
    // orderItem.
    QList<const Column*> columns;
    for (const Column& c : WaybillColumns::standard())
        if (position(c) >= 0)
            columns << &c;
    // Stable: entries sharing a position stay in table order. The pointers stay valid because they
    // point into the static list.
    std::stable_sort(columns.begin(), columns.end(),
                     [&](const Column* a, const Column* b) { return position(*a) < position(*b); });
    return columns;
}

QStringList namesOf(const QList<const Column*>& columns) {
    QStringList names;
    for (const Column* c : columns)
        names << c->name;
    return names;
}

} // namespace

const QList<WaybillColumns::Column>& WaybillColumns::standard() {
    // A function-local static, built once on the first call; every pointer handed out by this file
    // points into it.
    static const QList<Column> columns = makeStandard();
    return columns;
}

// Case-insensitive linear search; null when the name is not a standard column, e.g. a user-defined
// one.
const WaybillColumns::Column* WaybillColumns::find(const QString& name) {
    for (const Column& c : standard())
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QStringList& WaybillColumns::selectOrder() {
    // ID leads because no entry holds it; then listAt 1 to 22 give shipType, FNo, FDate, fromName,
    // fromAdd, fromUnit, and so on, 23 names in all.
    static const QStringList order =
        QStringList{u"ID"_s} + namesOf(ordered([](const Column& c) { return c.listAt; }));
    return order;
}

QList<const WaybillColumns::Column*> WaybillColumns::inBox(Group group) {
    QList<const Column*> columns;
    // Only entries of the group with a non-negative place.row take part.
    for (const Column& c : standard())
        if (c.group == group && c.place.row >= 0)
            columns << &c;
    // Sorted by row, then column: the sender box runs fromAdd (2,1), fromCity (3,1), fromUnit
    // (3,3), fromName (4,1), fromUNMPhone (4,3), fromMPhone (5,1), fromZip (5,3), fromMemo (6,1).
    std::stable_sort(columns.begin(), columns.end(), [](const Column* a, const Column* b) {
        return std::pair(a->place.row, a->place.column) < std::pair(b->place.row, b->place.column);
    });
    return columns;
}

QStringList WaybillColumns::ofGroup(Group group) {
    QStringList names;
    // Table order, with no regard to place or position.
    for (const Column& c : standard())
        if (c.group == group)
            names << c.name;
    return names;
}

QStringList WaybillColumns::withRole(Role role) {
    QStringList names;
    // Entries for which has(role) is true, in table order.
    for (const Column& c : standard())
        if (c.has(role))
            names << c.name;
    return names;
}

QStringList WaybillColumns::withRole(Role role, Group group) {
    QStringList names;
    for (const Column& c : standard())
        if (c.has(role) && c.group == group)
            names << c.name;
    return names;
}

QStringList WaybillColumns::imported() {
    // By importAt, so the import order starts shipType (0), FDate (1), FNo (2), and ends with
    // clientID (20).
    return namesOf(ordered([](const Column& c) { return c.importAt; }));
}

QList<const WaybillColumns::Column*> WaybillColumns::book(Group group) {
    QList<const Column*> columns;
    // Sender and recipient columns share bookAt values, so the list is ordered first and filtered
    // by group after; the recipient book runs toName, clientID, toAdd, toUnit, toUnMPhone,
    // toMphone, toZip, toCity.
    for (const Column* c : ordered([](const Column& c) { return c.bookAt; }))
        if (c->group == group)
            columns << c;
    return columns;
}

QStringList WaybillColumns::orderItems() {
    // By orderItem: toName, toAdd, toUnit, toUnMPhone, toMphone, toZip, toCity, innerGoods, FMemo,
    // FMemo2, clientID.
    return namesOf(ordered([](const Column& c) { return c.orderItem; }));
}

const QStringList& WaybillColumns::otherTitles() {
    // Built once on first call and returned by reference.
    static const QStringList titles = {
        u"序号"_s,     u"订单编号"_s, u"订单号"_s,   u"订单状态"_s, u"状态"_s,     u"数量"_s,
        u"件数"_s,     u"宝贝数量"_s, u"商品数量"_s, u"重量"_s,     u"体积"_s,     u"运费"_s,
        u"邮费"_s,     u"金额"_s,     u"订单金额"_s, u"实付金额"_s, u"单价"_s,     u"价格"_s,
        u"总价"_s,     u"商品编码"_s, u"商家编码"_s, u"规格"_s,     u"颜色"_s,     u"SKU"_s,
        u"支付方式"_s, u"付款方式"_s, u"保价金额"_s, u"代收货款"_s, u"店铺名称"_s, u"发票抬头"_s,
    };
    return titles;
}

bool WaybillColumns::UserColumn::isText() const {
    // Either type name matches without regard to case; every other dataType counts as not text.
    return dataType.compare(QLatin1String("varchar"), Qt::CaseInsensitive) == 0 ||
           dataType.compare(QLatin1String("memo"), Qt::CaseInsensitive) == 0;
}
QList<WaybillColumns::UserColumn> WaybillColumns::userColumns(UserOrder order) {
    return userColumnsOf(QStringLiteral("expressList"), order);
}

QList<WaybillColumns::UserColumn> WaybillColumns::detailColumns() {
    // Line columns always come in stored order, without an order by clause.
    return userColumnsOf(QStringLiteral("expressDetail"), UserOrder::Stored);
}

QList<WaybillColumns::UserColumn> WaybillColumns::userColumnsOf(const QString& table,
                                                                UserOrder order) {
    QList<UserColumn> result;
    // Both customField and the target table must exist; otherwise the list is empty rather than
    // failing.
    if (!TableExists(QStringLiteral("customField")) || !TableExists(table))
        return result;
    // The condition 1=0 returns no rows, but the record still carries the table's column names.
    const QSqlRecord existing =
        OpenQuery(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0")).record();
    // The table name travels as a bound value; only the sort clause is spliced in, and only for
    // ByCaption.
    QSqlQuery q = OpenQuery(
        QStringLiteral("select fieldName,fieldCaption,fieldType,expression,dataType "
                       "from customField where tableName=?") +
            (order == UserOrder::ByCaption ? QStringLiteral(" order by fieldCaption") : QString()),
        {table});
    while (q.next()) {
        // The values fill name, caption, fieldType, expression and dataType in select order; the
        // name is trimmed before it is checked.
        UserColumn u{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toInt(),
                     q.value(3).toString(), q.value(4).toString()};
        // The name is spliced into statements: only a plain name of a column
        // that exists gets there.
        if (SqlDialect::isPlainIdentifier(u.name) && existing.indexOf(u.name) >= 0)
            result << u;
    }
    // A customField row for a column missing from the table is left out, so every name returned
    // can be spliced into a statement.
    return result;
}

QStringList WaybillColumns::working() {
    return working(userColumns());
}

QStringList WaybillColumns::working(const QList<UserColumn>& userColumns) {
    // A copy of the select order, ID first, with the user columns appended in the order given;
    // with two user columns the list has 25 names.
    QStringList names = selectOrder();
    for (const UserColumn& u : userColumns)
        names << u.name;
    return names;
}

QString WaybillColumns::caption(const QString& name, const QList<UserColumn>& userColumns) {
    // Standard columns win: "fno" finds FNo's caption even if a user column has the same name.
    if (const Column* c = find(name))
        return c->caption;
    for (const UserColumn& u : userColumns)
        if (u.name.compare(name, Qt::CaseInsensitive) == 0)
            return u.caption;
    // An unknown name is shown as itself, so a caption is never empty for a non-empty name.
    return name;
}
