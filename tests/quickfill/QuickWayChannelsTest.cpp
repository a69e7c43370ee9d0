/*
 * Exercises the static QuickWayChannels functions against a fresh database per test, which
 * PrepareDatabase seeds with three built-in channels. The tests cover which channel Names
 * preselects, the refusals of Add and Remove with their error texts, and how Renumber rewrites a
 * channel's row numbers. TearDown closes the connection that the tests' own SQL statements open.
 */
#include "waybills/quickfill/QuickWayChannels.h"

#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class QuickWayChannelsTest : public ::testing::Test {
protected:
    void SetUp() override { TdmMain::PrepareDatabase(); }
    void TearDown() override { TdmMain::closeConnection(); }
    TempAppDir dir;
};

TEST_F(QuickWayChannelsTest, ListPreselectsDefaultThenTaobao) {
    QString chosen;
    // Names returns every channel name and writes the preselected one through the pointer; with no
    // default row, 淘宝 is preselected.
    EXPECT_EQ(QuickWayChannels::Names(&chosen).size(), 3);
    EXPECT_EQ(chosen, "淘宝");
    QuickWayChannels::Add("我的通道");
    QuickWayChannels::SetDefault("我的通道");
    EXPECT_TRUE(QuickWayChannels::IsDefault("我的通道"));
    EXPECT_FALSE(QuickWayChannels::IsDefault("淘宝"));
    QuickWayChannels::Names(&chosen);
    EXPECT_EQ(chosen, "我的通道");

    // Restoring a built-in default brings its row back not default, so no
    // channel is the default any more.
    QuickWayChannels::SetDefault("拍拍");
    QuickWayChannels::RestoreBuiltIn("拍拍");
    EXPECT_FALSE(QuickWayChannels::IsDefault("拍拍"));
    QuickWayChannels::Names(&chosen);
    EXPECT_EQ(chosen, "淘宝");

    // With 淘宝 gone and no default, the only remaining channel is preselected.
    ExecSQL("delete from QuickWayDefine where FName<>'拍拍'");
    QuickWayChannels::Names(&chosen);
    EXPECT_EQ(chosen, "拍拍");
    ExecSQL("delete from QuickWayDefine");
    // An empty table gives an empty list and clears the chosen name as well.
    EXPECT_TRUE(QuickWayChannels::Names(&chosen).isEmpty());
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(QuickWayChannelsTest, RefusedChangesLeaveTheRulesAlone) {
    EXPECT_EQ(AppErrorText([] { QuickWayChannels::Add("  "); }), "通道名称不能为空！");
    EXPECT_EQ(AppErrorText([] { QuickWayChannels::Add("拍拍"); }),
              "您输入的通道名称已存在，请更名！");
    EXPECT_EQ(AppErrorText([] { QuickWayChannels::Remove("淘宝"); }),
              "这是系统预置的快速通道格式，不允许删除！");
    // The refused Remove left the built-in channel's single rule row in place.
    EXPECT_EQ(QuickWayChannels::Definitions("淘宝").size(), 1);
    // A quote in a name is data, not SQL.
    QuickWayChannels::Add("it's");
    EXPECT_TRUE(QuickWayChannels::Exists("it's"));
    QuickWayChannels::Remove("it's");
    EXPECT_FALSE(QuickWayChannels::Exists("it's"));
}

TEST_F(QuickWayChannelsTest, RenumberClosesGapsInOrder) {
    QuickWayChannels::Add("mine");
    // Add gave 'mine' one row, now 'a'. Rows 3 and 7 leave gaps, and another channel's row 5 must
    // stay as it is.
    ExecSQL("update QuickWayDefine set FDefine='a' where FName='mine'");
    ExecSQL("insert into QuickWayDefine(FName,FRow,FDefine,isDefault) values "
            "('mine',3,'c',0),('mine',7,'d',0),('other',5,'x',0)");
    QuickWayChannels::Renumber("mine");
    // group_concat over the ordered subquery joins each row number with its rule, so the order and
    // the new numbers are checked together.
    QSqlQuery q = OpenQuery("select group_concat(FRow||FDefine) from (select FRow,FDefine from "
                            "QuickWayDefine where FName='mine' order by FRow)");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "1a,2c,3d");
    EXPECT_EQ(QuickWayChannels::Definitions("mine"), QStringList({"a", "c", "d"}));
    EXPECT_EQ(QuickWayChannels::Definitions("other"), QStringList({"x"}));
}

} // namespace
