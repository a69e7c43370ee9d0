/*
 * Checks which waybill columns the program selects and how they are named. User columns come from
 * customField rows for expressList, but only those whose column really exists in the table. The
 * working list is selectOrder (23 names, ID first) followed by the user column names, and it must
 * be a valid select list. The standard vocabulary is checked so that every selected column except
 * ID has exactly one entry and no two entries share a caption.
 */
#include "core/WaybillColumns.h"

#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class WaybillColumnsTest : public ::testing::Test {
protected:
    void SetUp() override { TdmMain::PrepareDatabase(); }
    void TearDown() override { TdmMain::closeConnection(); }

    // Adds a customField row with dataType VarChar and an empty expression; it does not add a
    // column to the table.
    static void addCustomField(const QString& table, const QString& name, const QString& caption,
                               int fieldType = 0) {
        ExecSQLParams("insert into customField(tableName,fieldName,fieldCaption,dataType,"
                      "fieldType,expression) values(?,?,?,'VarChar',?,'')",
                      {table, name, caption, fieldType});
    }
    TempAppDir dir;
};

TEST_F(WaybillColumnsTest, WorkingListTakesOnlyUserColumnsThatExistWithPlainNames) {
    ExecSQL("alter table expressList add column user_bbbbbb varchar(255)");
    ExecSQL("alter table expressList add column user_aaaaaa varchar(255)");
    addCustomField("expressList", "user_bbbbbb", "乙项", 3);
    addCustomField("expressList", "user_aaaaaa", "甲项");
    addCustomField("expressList", "user_gone", "已删");         // no such column
    // A name holding SQL text has no column of its own, so it must be left out and never become
    // part of a statement.
    addCustomField("expressList", "FNo) from x; --", "坏名字"); // never spliced
    addCustomField("expressDetail", "user_cccccc", "明细项");   // another table

    const QList<WaybillColumns::UserColumn> user = WaybillColumns::userColumns();
    QStringList names;
    for (const auto& u : user)
        names << u.name;
    // Two of the five rows remain: user_gone has no column, the odd name is no column, and
    // user_cccccc belongs to expressDetail.
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains("user_aaaaaa") && names.contains("user_bbbbbb"));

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

    // Lookups ignore case, a user column gives its own caption, a standard column gives the
    // standard caption, and ID, which has neither, comes back as itself.
    EXPECT_EQ(WaybillColumns::caption("USER_AAAAAA", user), "甲项");
    EXPECT_EQ(WaybillColumns::caption("tomphone"), "收件人手机");
    EXPECT_EQ(WaybillColumns::caption("ID"), "ID");
}

TEST(WaybillVocabularyTest, EveryStandardColumnIsSelectedAndHasOneCaption) {
    const auto& standard = WaybillColumns::standard();
    // ID is dropped because it has no standard entry; removeOne then takes each standard name out
    // once, so an empty list at the end means both lists hold the same names.
    QStringList selected = WaybillColumns::selectOrder().mid(1);
    QStringList captions;
    for (const auto& c : standard) {
        EXPECT_TRUE(selected.removeOne(c.name)) << c.name.toStdString();
        captions << c.caption;
    }
    EXPECT_TRUE(selected.isEmpty());
    // removeDuplicates returns how many it removed, so 0 means every caption is used only once.
    EXPECT_EQ(captions.removeDuplicates(), 0);
    EXPECT_EQ(standard.first().entry, WaybillColumns::Entry::CompanyCombo);
    EXPECT_EQ(WaybillColumns::find("fmemo2")->entry, WaybillColumns::Entry::MemoEdit);
    EXPECT_EQ(WaybillColumns::find("nothing"), nullptr);
}

} // namespace
