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
        {.name = u"shipType"_s, .caption = u"快递公司"_s, .label = u"快递公司"_s, .group = Group::Head, .entry = Entry::CompanyCombo, .listAt = 1, .importAt = 0, .roles = kExchanged},
        {.name = u"FNo"_s, .caption = u"单号"_s, .label = u"单号"_s, .group = Group::Head, .entry = Entry::NumberEdit, .length = 19, .listAt = 2, .importAt = 2, .roles = kExchanged},
        {.name = u"FDate"_s, .caption = u"日期"_s, .label = u"日期"_s, .group = Group::Head, .entry = Entry::DatePicker, .listAt = 3, .importAt = 1, .roles = kExchanged},
        {.name = u"fromName"_s, .caption = u"寄件人姓名"_s, .label = u"姓名"_s, .group = Group::Sender, .length = 50, .place = {4, 1}, .listAt = 4, .importAt = 3, .bookAt = 0, .bookWidth = 80, .bookTitle = u"发件人"_s, .roles = kAddress | kExchanged},
        {.name = u"fromAdd"_s, .caption = u"寄件人地址"_s, .label = u"地址"_s, .group = Group::Sender, .length = 255, .place = {2, 1, 3}, .listAt = 5, .importAt = 4, .bookAt = 1, .bookWidth = 240, .roles = kAddress | kExchanged},
        {.name = u"fromMPhone"_s, .caption = u"寄件人手机"_s, .label = u"手机"_s, .group = Group::Sender, .length = 50, .place = {5, 1}, .listAt = 7, .importAt = 7, .bookAt = 4, .bookWidth = 100, .roles = kAddress | kExchanged},
        {.name = u"fromUNMPhone"_s, .caption = u"寄件人电话"_s, .label = u"电话"_s, .group = Group::Sender, .length = 50, .place = {4, 3}, .listAt = 8, .importAt = 6, .bookAt = 3, .bookWidth = 100, .bookTitle = u"固定电话"_s, .roles = kAddress | kExchanged},
        {.name = u"fromUnit"_s, .caption = u"寄件人单位名称"_s, .label = u"单位名称"_s, .group = Group::Sender, .length = 255, .place = {3, 3}, .listAt = 6, .importAt = 5, .bookAt = 2, .bookWidth = 120, .roles = kAddress | kExchanged},
        {.name = u"fromZip"_s, .caption = u"寄件人邮编"_s, .label = u"邮编"_s, .group = Group::Sender, .length = 20, .place = {5, 3}, .listAt = 9, .importAt = 8, .bookAt = 5, .bookWidth = 60, .roles = kAddress | kPostcode | kExchanged},
        {.name = u"fromCity"_s, .caption = u"始发地"_s, .label = u"始发地"_s, .group = Group::Sender, .length = 20, .place = {3, 1}, .listAt = 10, .importAt = 9, .bookAt = 6, .bookWidth = 80, .roles = kAddress | kExchanged},
        // The sender's note stays with the installation that wrote it.
        {.name = u"fromMemo"_s, .caption = u"发件备注"_s, .label = u"发件备注"_s, .group = Group::Sender, .length = 255, .place = {6, 1, 3}, .listAt = 11, .bookAt = 7, .bookWidth = 120},
        {.name = u"toName"_s, .caption = u"收件人姓名"_s, .label = u"姓名"_s, .group = Group::Recipient, .length = 50, .place = {4, 1}, .listAt = 13, .importAt = 10, .bookAt = 0, .bookWidth = 70, .orderItem = 0, .roles = kAddress | kExchanged},
        {.name = u"toAdd"_s, .caption = u"收件人地址"_s, .label = u"地址"_s, .group = Group::Recipient, .length = 255, .place = {2, 1, 3}, .listAt = 14, .importAt = 11, .bookAt = 2, .bookWidth = 220, .orderItem = 1, .roles = kAddress | kExchanged},
        {.name = u"toUnMPhone"_s, .caption = u"收件人电话"_s, .label = u"电话"_s, .group = Group::Recipient, .length = 50, .place = {4, 3}, .listAt = 17, .importAt = 13, .bookAt = 4, .orderItem = 3, .roles = kAddress | kExchanged},
        {.name = u"toMphone"_s, .caption = u"收件人手机"_s, .label = u"手机"_s, .group = Group::Recipient, .length = 50, .place = {5, 1}, .listAt = 16, .importAt = 14, .bookAt = 5, .orderItem = 4, .roles = kAddress | kExchanged},
        {.name = u"toUnit"_s, .caption = u"收件人单位名称"_s, .label = u"单位名称"_s, .group = Group::Recipient, .length = 255, .place = {3, 1, 3}, .listAt = 15, .importAt = 12, .bookAt = 3, .orderItem = 2, .roles = kAddress | kExchanged},
        {.name = u"toZip"_s, .caption = u"收件人邮编"_s, .label = u"邮编"_s, .group = Group::Recipient, .length = 20, .place = {5, 3}, .listAt = 18, .importAt = 15, .bookAt = 6, .orderItem = 5, .roles = kAddress | kPostcode | kExchanged},
        {.name = u"toCity"_s, .caption = u"目的地"_s, .label = u"目的地"_s, .group = Group::Recipient, .length = 50, .place = {1, 3}, .listAt = 19, .importAt = 16, .bookAt = 7, .orderItem = 6, .roles = kAddress | kExchanged},
        {.name = u"innerGoods"_s, .caption = u"内件说明"_s, .label = u"内件说明"_s, .group = Group::Other, .length = 100, .place = {0, 1, 3}, .listAt = 20, .importAt = 17, .orderItem = 7, .roles = kExchanged},
        {.name = u"clientID"_s, .caption = u"客户ID"_s, .label = u"客户ID"_s, .group = Group::Recipient, .length = 50, .place = {1, 1}, .listAt = 12, .importAt = 20, .bookAt = 1, .orderItem = 10, .roles = kExchanged},
        {.name = u"FMemo"_s, .caption = u"备注"_s, .label = u"备注"_s, .group = Group::Other, .entry = Entry::MemoEdit, .place = {1, 1}, .listAt = 21, .importAt = 18, .orderItem = 8, .roles = kExchanged},
        {.name = u"FMemo2"_s, .caption = u"备注二"_s, .label = u"备注二"_s, .group = Group::Other, .entry = Entry::MemoEdit, .place = {1, 3}, .listAt = 22, .importAt = 19, .orderItem = 9, .roles = kExchanged},
    };
    // clang-format on
}
#pragma GCC diagnostic pop

// The standard columns that hold a position in an order, by that position.
template <typename Position> QList<const Column*> ordered(Position position) {
    QList<const Column*> columns;
    for (const Column& c : WaybillColumns::standard())
        if (position(c) >= 0)
            columns << &c;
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
    static const QList<Column> columns = makeStandard();
    return columns;
}

const WaybillColumns::Column* WaybillColumns::find(const QString& name) {
    for (const Column& c : standard())
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QStringList& WaybillColumns::selectOrder() {
    static const QStringList order =
        QStringList{u"ID"_s} + namesOf(ordered([](const Column& c) { return c.listAt; }));
    return order;
}

QList<const WaybillColumns::Column*> WaybillColumns::inBox(Group group) {
    QList<const Column*> columns;
    for (const Column& c : standard())
        if (c.group == group && c.place.row >= 0)
            columns << &c;
    std::stable_sort(columns.begin(), columns.end(), [](const Column* a, const Column* b) {
        return std::pair(a->place.row, a->place.column) < std::pair(b->place.row, b->place.column);
    });
    return columns;
}

QStringList WaybillColumns::ofGroup(Group group) {
    QStringList names;
    for (const Column& c : standard())
        if (c.group == group)
            names << c.name;
    return names;
}

QStringList WaybillColumns::withRole(Role role) {
    QStringList names;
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
    return namesOf(ordered([](const Column& c) { return c.importAt; }));
}

QList<const WaybillColumns::Column*> WaybillColumns::book(Group group) {
    QList<const Column*> columns;
    for (const Column* c : ordered([](const Column& c) { return c.bookAt; }))
        if (c->group == group)
            columns << c;
    return columns;
}

QStringList WaybillColumns::orderItems() {
    return namesOf(ordered([](const Column& c) { return c.orderItem; }));
}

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

QList<WaybillColumns::UserColumn> WaybillColumns::userColumnsOf(const QString& table,
                                                                UserOrder order) {
    QList<UserColumn> result;
    if (!TableExists(QStringLiteral("customField")) || !TableExists(table))
        return result;
    const QSqlRecord existing =
        OpenQuery(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0")).record();
    QSqlQuery q = OpenQuery(
        QStringLiteral("select fieldName,fieldCaption,fieldType,expression,dataType "
                       "from customField where tableName=?") +
            (order == UserOrder::ByCaption ? QStringLiteral(" order by fieldCaption") : QString()),
        {table});
    while (q.next()) {
        UserColumn u{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toInt(),
                     q.value(3).toString(), q.value(4).toString()};
        // The name is spliced into statements: only a plain name of a column
        // that exists gets there.
        if (SqlDialect::isPlainIdentifier(u.name) && existing.indexOf(u.name) >= 0)
            result << u;
    }
    return result;
}

QStringList WaybillColumns::working() {
    return working(userColumns());
}

QStringList WaybillColumns::working(const QList<UserColumn>& userColumns) {
    QStringList names = selectOrder();
    for (const UserColumn& u : userColumns)
        names << u.name;
    return names;
}

QString WaybillColumns::caption(const QString& name, const QList<UserColumn>& userColumns) {
    if (const Column* c = find(name))
        return c->caption;
    for (const UserColumn& u : userColumns)
        if (u.name.compare(name, Qt::CaseInsensitive) == 0)
            return u.caption;
    return name;
}
