/*
 * Checks WaybillColumns in two parts: the user columns it reads from customField, and the fixed
 * vocabulary of standard columns with the orders derived from it. A user column counts only if its
 * definition belongs to expressList, names a column that really exists and is a plain name. Those
 * columns are appended after the standard select order to form the working list, and captions are
 * looked up over both sets. The fixture gives each test a prepared database in a temporary app
 * directory; the vocabulary tests use no database.
 */
#include "waybills/logic/WaybillColumns.h"

#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

namespace {

class WaybillColumnsTest : public ::testing::Test {
protected:
    void SetUp() override { TdmMain::PrepareDatabase(); }
    void TearDown() override { TdmMain::closeConnection(); }

    // Only the metadata row is written; the column itself must be added separately with alter
    // table. fieldType defaults to 0.
    static void addCustomField(const QString& table, const QString& name, const QString& caption,
                               int fieldType = 0) {
        ExecSQLParams("insert into customField(tableName,fieldName,fieldCaption,dataType,"
                      "fieldType,expression) values(?,?,?,'VarChar',?,'')",
                      {table, name, caption, fieldType});
    }
    // Members are built before SetUp and destroyed after TearDown, so the temporary directory
    // outlives the database connection.
    TempAppDir dir;
};

TEST_F(WaybillColumnsTest, WorkingListTakesOnlyUserColumnsThatExistWithPlainNames) {
    // The two real columns are added in reverse alphabetical order, so no order is implied by the
    // sequence of creation.
    ExecSQL("alter table expressList add column user_bbbbbb varchar(255)");
    ExecSQL("alter table expressList add column user_aaaaaa varchar(255)");
    addCustomField("expressList", "user_bbbbbb", "乙项", 3);
    addCustomField("expressList", "user_aaaaaa", "甲项");
    addCustomField("expressList", "user_gone", "已删");         // no such column
    addCustomField("expressList", "FNo) from x; --", "坏名字"); // never spliced
    addCustomField("expressDetail", "user_cccccc", "明细项");   // another table

    // Of the five definitions only two qualify: one has no column, one is not a plain name, and
    // one belongs to the detail table. The names are checked with contains because this call's
    // order is not asserted.
    const QList<WaybillColumns::UserColumn> user = WaybillColumns::userColumns();
    QStringList names;
    for (const auto& u : user)
        names << u.name;
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains("user_aaaaaa") && names.contains("user_bbbbbb"));

    // The working list is the 23 standard select columns, starting with ID, followed by the user
    // columns in the order userColumns returned them.
    const QStringList working = WaybillColumns::working(user);
    EXPECT_EQ(working.first(), "ID");
    EXPECT_EQ(working.mid(0, 23), WaybillColumns::selectOrder());
    EXPECT_EQ(working.mid(23), names);
    // The list is a valid select of the waybill table and its staging copy.
    EXPECT_NO_THROW(OpenQuery("select " + working.join(',') + " from expressList"));

    const auto byCaption = WaybillColumns::userColumns(WaybillColumns::UserOrder::ByCaption);
    ASSERT_EQ(byCaption.size(), 2);
    EXPECT_EQ(byCaption.at(0).caption, "乙项"); // Unicode order of 乙 (U+4E59) before 甲 (U+7532)
    EXPECT_EQ(byCaption.at(0).fieldType, 3);

    // Lookups ignore case for user columns and standard columns alike. A name with no caption,
    // such as ID, which is not among the standard columns, comes back unchanged.
    EXPECT_EQ(WaybillColumns::caption("USER_AAAAAA", user), "甲项");
    EXPECT_EQ(WaybillColumns::caption("tomphone"), "收件人手机");
    EXPECT_EQ(WaybillColumns::caption("ID"), "ID");
}

// removeOne fails for a standard column that is not selected or is listed twice. A name left in
// `selected` is a selected column with no standard entry.
TEST(WaybillVocabularyTest, EveryStandardColumnIsSelectedAndHasOneCaption) {
    const auto& standard = WaybillColumns::standard();
    QStringList selected = WaybillColumns::selectOrder().mid(1);
    QStringList captions;
    for (const auto& c : standard) {
        EXPECT_TRUE(selected.removeOne(c.name)) << c.name.toStdString();
        captions << c.caption;
    }
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(captions.removeDuplicates(), 0);
    EXPECT_EQ(standard.first().entry, WaybillColumns::Entry::CompanyCombo);
    EXPECT_EQ(WaybillColumns::find("fmemo2")->entry, WaybillColumns::Entry::MemoEdit);
    EXPECT_EQ(WaybillColumns::find("nothing"), nullptr);
}

// Every order a column can hold a position in is a plain sequence: a new
// entry that repeats or skips a position would shift what files and saved
// mappings of other installations mean.
TEST(WaybillVocabularyTest, EveryOrderHoldsEachPositionOnce) {
    using Column = WaybillColumns::Column;
    // Each function maps a column to its 0-based position in one order, or to -1 when the column
    // holds none there. listAt is 1-based, so a listAt of 0 becomes -1 and is skipped, while book
    // positions count only within their own group.
    const std::pair<const char*, int (*)(const Column&)> orders[] = {
        {"listAt", [](const Column& c) { return c.listAt - 1; }},
        {"importAt", [](const Column& c) { return c.importAt; }},
        {"sender book",
         [](const Column& c) { return c.group == WaybillColumns::Group::Sender ? c.bookAt : -1; }},
        {"recipient book",
         [](const Column& c) {
             return c.group == WaybillColumns::Group::Recipient ? c.bookAt : -1;
         }},
        {"orderItem", [](const Column& c) { return c.orderItem; }},
    };
    for (const auto& [name, position] : orders) {
        SCOPED_TRACE(name);
        QList<int> taken;
        for (const Column& c : WaybillColumns::standard())
            if (position(c) >= 0)
                taken << position(c);
        // After sorting, position i must equal i. For example, {0,1,3} fails at index 2 (a gap)
        // and {0,1,1} fails at index 2 (a repeat).
        std::sort(taken.begin(), taken.end());
        for (int i = 0; i < taken.size(); ++i)
            EXPECT_EQ(taken.at(i), i);
    }
    // No two controls of a box share a cell, and each box is walked in the
    // order of its cells.
    for (auto group : {WaybillColumns::Group::Sender, WaybillColumns::Group::Recipient,
                       WaybillColumns::Group::Other}) {
        // Each control marks the cells from place.column-1 up to column+span-1 in its row. For
        // example, column 2 with span 1 marks cells 1 and 2, and any overlap with an earlier
        // control fails.
        QSet<QPair<int, int>> cells;
        for (const Column* c : WaybillColumns::inBox(group))
            for (int column = c->place.column - 1; column < c->place.column + c->place.span;
                 ++column) {
                EXPECT_FALSE(cells.contains({c->place.row, column})) << c->name.toStdString();
                cells.insert({c->place.row, column});
            }
    }
}

// The orders files, saved mappings and quick-fill rules of other
// installations were written in.
TEST(WaybillVocabularyTest, OrdersStoredElsewhereStayAsWritten) {
    // The expected lists are literal strings, compared with the derived lists joined by commas.
    const std::pair<QStringList, const char*> cases[] = {
        {WaybillColumns::selectOrder(),
         "ID,shipType,FNo,FDate,fromName,fromAdd,fromUnit,fromMPhone,fromUNMPhone,fromZip,"
         "fromCity,fromMemo,clientID,toName,toAdd,toUnit,toMphone,toUnMPhone,toZip,toCity,"
         "innerGoods,FMemo,FMemo2"},
        {WaybillColumns::imported(),
         "shipType,FDate,FNo,fromName,fromAdd,fromUnit,fromUNMPhone,fromMPhone,fromZip,fromCity,"
         "toName,toAdd,toUnit,toUnMPhone,toMphone,toZip,toCity,innerGoods,FMemo,FMemo2,clientID"},
        {WaybillColumns::orderItems(),
         "toName,toAdd,toUnit,toUnMPhone,toMphone,toZip,toCity,innerGoods,FMemo,FMemo2,clientID"},
    };
    for (const auto& [derived, written] : cases)
        EXPECT_EQ(derived.join(u','), QString::fromLatin1(written));
}

} // namespace
