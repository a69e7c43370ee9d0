/*
 * Tests a data set in cached-updates mode over the goods lines of list 7, where changes are held
 * in the data set and nothing touches expressDetail until applyUpdates. cancelUpdates drops the
 * held changes, and rollbackUpdates restores them after the surrounding transaction rolls back. A
 * failed apply writes nothing. The seed row of list 8 lies outside the query, so each stored()
 * result also checks that rows outside the query are left alone. beforePost stamps editorId into
 * ListID, and saveWaybill switches that off while it writes the real id.
 */
#include "DataSetFixture.h"

namespace {

// The goods lines of one waybill: changes stay in the data set until the
// waybill is saved, inside the save's transaction, or are dropped on cancel.
class DataSetCachedLines : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        // Autoincrement gives these rows IDs 1 to 4 in this order, so a later append gets ID 5 and
        // sorts after the list 8 row in stored().
        for (const auto& [list, goods, qty] :
             {std::tuple{7, "a", 1.0}, {7, "b", 2.0}, {7, "c", 3.0}, {8, "z", 9.0}})
            exec("insert into expressDetail(ListID,goods,qty) values(?,?,?)", {list, goods, qty});
        qryDetail.setCachedUpdates(true);
        qryDetail.setTableName("expressDetail");
        qryDetail.setKeyField("ID");
        // editorId stays 0 unless a test sets it, which is why lines posted outside saveWaybill
        // are stored with ListID 0.
        qryDetail.beforePost = [this](DataSet& ds) { ds.setValue("ListID", editorId); };
        // Ordering by ID keeps an appended line last, so last() reaches it.
        qryDetail.setSql("select * from expressDetail where ListID=? order by ID", {7});
        qryDetail.open();
    }

    // The line changes of a waybill being edited: one changed, one deleted,
    // one added.
    void changeLines()
    {
        // Row 0 (a) gets qty 5, row 1 (b) is removed, and d is appended; the cache then holds a,
        // c, d.
        qryDetail.first();
        qryDetail.setValue("qty", 5);
        qryDetail.post();
        qryDetail.next();
        qryDetail.remove();
        qryDetail.append();
        qryDetail.setValue("goods", "d");
        qryDetail.setValue("qty", 4);
        qryDetail.post();
    }

    QStringList stored() const
    {
        return rows("select ListID,goods,qty from expressDetail order by ID");
    }

    // The waybill's save: lines get the waybill's id, then everything is
    // applied in one transaction with the waybill itself.
    void saveWaybill(int id)
    {
        ASSERT_TRUE(connMain().transaction());
        // Without clearing the handler, each post in the loop would overwrite ListID with
        // editorId; the handler is restored afterwards.
        const DataSet::Handler check = std::exchange(qryDetail.beforePost, {});
        // The loop visits only the rows still in the cache (a, c, d), not the deleted b.
        for (qryDetail.first(); !qryDetail.eof(); qryDetail.next()) {
            qryDetail.setValue("ListID", id);
            qryDetail.post();
        }
        qryDetail.beforePost = check;
        // The apply runs inside the open transaction, so commit makes the lines part of the same
        // save.
        qryDetail.applyUpdates();
        ASSERT_TRUE(connMain().commit());
    }

    DataSet qryDetail;
    int editorId = 0;
    // The seeded table in stored() form: ListID|goods|qty, ordered by ID.
    const QStringList original{"7|a|1", "7|b|2", "7|c|3", "8|z|9"};
};

TEST_F(DataSetCachedLines, ChangesStayInTheCacheAndCancelDropsThem)
{
    changeLines();
    EXPECT_TRUE(qryDetail.hasPendingUpdates());
    EXPECT_EQ(column(qryDetail, "goods"), (QStringList{"a", "c", "d"}));
    EXPECT_EQ(qryDetail.value("ListID").toInt(), 0) << "a line of an unsaved waybill";
    EXPECT_EQ(stored(), original);

    qryDetail.cancelUpdates();
    EXPECT_FALSE(qryDetail.hasPendingUpdates());
    EXPECT_EQ(column(qryDetail, "goods"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(column(qryDetail, "qty"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(stored(), original);
}

TEST_F(DataSetCachedLines, SaveAppliesAllChangesAndReadsTheNewIdBack)
{
    changeLines();
    saveWaybill(7);
    EXPECT_FALSE(qryDetail.hasPendingUpdates());
    EXPECT_EQ(stored(), (QStringList{"7|a|5", "7|c|3", "8|z|9", "7|d|4"}));
    qryDetail.last();
    EXPECT_EQ(rows("select ID from expressDetail where goods='d'"),
              QStringList{qryDetail.value("ID").toString()});
    EXPECT_FALSE(qryDetail.value("ID").isNull());

    // Once applied, a cancel has nothing left to drop.
    qryDetail.cancelUpdates();
    EXPECT_EQ(column(qryDetail, "goods"), (QStringList{"a", "c", "d"}));
}

TEST_F(DataSetCachedLines, AFailingLineLeavesTableAndCacheAsTheyWere)
{
    changeLines();
    qryDetail.append();
    qryDetail.setValue("goods", "bad");
    qryDetail.setValue("qty", -1);
    qryDetail.post();
    // qty -1 breaks the table's check qty >= 0, so the whole apply throws and none of the earlier
    // changes reach the table.
    EXPECT_THROW(qryDetail.applyUpdates(), AppError);
    EXPECT_EQ(stored(), original);
    EXPECT_TRUE(qryDetail.hasPendingUpdates());

    // The last row is "bad"; once its qty is valid the same apply writes every change, each with
    // ListID 0 from beforePost.
    qryDetail.last();
    qryDetail.setValue("qty", 1);
    qryDetail.applyUpdates();
    EXPECT_EQ(stored(), (QStringList{"0|a|5", "7|c|3", "8|z|9", "0|d|4", "0|bad|1"}));
}

TEST_F(DataSetCachedLines, RolledBackSaveCanBeRepeated)
{
    changeLines();
    ASSERT_TRUE(connMain().transaction());
    qryDetail.applyUpdates();
    ASSERT_TRUE(connMain().rollback());
    // After the rollback the table is back to original, and rollbackUpdates makes the cache
    // pending again; row 2 is line d, whose ID from the undone insert is cleared.
    qryDetail.rollbackUpdates();
    EXPECT_EQ(stored(), original);
    EXPECT_TRUE(qryDetail.hasPendingUpdates());
    EXPECT_TRUE(qryDetail.value(2, qryDetail.fieldIndex("ID")).isNull())
        << "the key of the rolled-back insert is gone";

    saveWaybill(7);
    EXPECT_EQ(stored(), (QStringList{"7|a|5", "7|c|3", "8|z|9", "7|d|4"}));
}

TEST_F(DataSetCachedLines, ALineStillBeingEditedIsPostedBeforeApplying)
{
    qryDetail.first();
    qryDetail.setValue("goods", "A");
    editorId = 7;
    // The row is still in Edit, so applyUpdates first posts it, running beforePost with editorId
    // 7; this gives "7|A|1".
    qryDetail.applyUpdates();
    EXPECT_EQ(qryDetail.state(), DataSet::State::Browse);
    EXPECT_EQ(stored().first(), "7|A|1");
}

} // namespace
