/*
 * Tests a one-row editor data set over the staging table expressList_Edit, with line edits, a text
 * edit and a combo bound to its columns through FieldBinder. loadEditRecord copies a waybill from
 * expressList into staging, or appends a new row when no id is given. beforePost runs the save
 * checks and throws AppError or Abort to reject a post. Each event handler appends its name to
 * log, so the order of events can be compared. The last three tests use the bare fixture:
 * immediate posts write only base-table columns, a new autoincrement key is read back, and a post
 * to a deleted row fails.
 */
#include "DataSetFixture.h"

#include "widgets/FieldBinder.h"
#include "core/Prompter.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

namespace {

// The same list serves as the select list and as both sides of the copy from expressList; qty and
// andNo are not copied.
const QString kColumns = QStringLiteral("ID,shipType,FNo,FDate,toName,toAdd,clientID,FMemo");

// The waybill editor as the waybill window drives it: one row of the
// staging table, entry widgets bound to its columns, the save checks in
// beforePost and every post written to the staging table at once.
class DataSetEditor : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        exec("insert into expressList(shipType,FNo,FDate,toName,FMemo) values(?,?,?,?,?)",
             {2, "SF0001", "2026-12-01 08:00:00", "张三", "第一行\n第二行"});
        qryEdit.setTableName("expressList_Edit");
        qryEdit.setKeyField("ID");
        // A new row gets ID -1 before anything else, and every staging row with a different id is
        // deleted, so only this one can stay. Then an empty FNo raises AppError, and an empty
        // toName raises Abort unless the prompter's question is answered yes.
        qryEdit.beforePost = [this](DataSet& ds) {
            log << "beforePost";
            if (ds.value("ID").isNull())
                ds.setValue("ID", -1);
            exec("delete from expressList_Edit where id<>?", {ds.value("ID")});
            if (ds.value("FNo").toString().trimmed().isEmpty())
                throw AppError(QStringLiteral("单号不能为空"));
            if (ds.value("toName").toString().trimmed().isEmpty() &&
                !Prompter::current().ask(QStringLiteral("您没有录入任何收件人信息，确实要保存吗？"),
                                         QStringLiteral("询问")))
                throw Abort();
        };
        // The default shipType 1 is set here; the test on new waybills expects it not to mark the
        // record as modified.
        qryEdit.onNewRecord = [this](DataSet& ds) {
            log << "newRecord";
            ds.setValue("shipType", 1);
        };
        qryEdit.beforeInsert = [this](DataSet&) { log << "beforeInsert"; };
        qryEdit.afterInsert = [this](DataSet&) { log << "afterInsert"; };
        qryEdit.afterScroll = [this](DataSet&) { log << "afterScroll"; };
        qryEdit.afterPost = [this](DataSet&) { log << "afterPost"; };
        qryEdit.afterCancel = [this](DataSet&) { log << "afterCancel"; };
        qryEdit.beforeDelete = [this](DataSet&) { log << "beforeDelete"; };
        qryEdit.afterDelete = [this](DataSet&) { log << "afterDelete"; };

        ship.addItem(QStringLiteral("顺丰"), 1);
        ship.addItem(QStringLiteral("圆通"), 2);
        FieldBinder::bind(&qryEdit, "FNo", &fno);
        FieldBinder::bind(&qryEdit, "toName", &toName);
        FieldBinder::bind(&qryEdit, "FMemo", &memo);
        // The combo's binder is kept so a test can connect to its edited signal.
        shipBinder = FieldBinder::bind(&qryEdit, "shipType", &ship);
    }

    void loadEditRecord(const QVariant& id)
    {
        // Closing first lets the new SQL take effect on the next open, after staging has been
        // refilled.
        qryEdit.close();
        qryEdit.setSql("select " + kColumns + " from expressList_Edit");
        exec("delete from expressList_Edit");
        if (id.isValid())
            exec("insert into expressList_Edit(" + kColumns + ") select " + kColumns +
                     " from expressList where id=?",
                 {id});
        qryEdit.open();
        // With no id the staging table is empty, so append starts a new waybill and runs the
        // insert events.
        if (!id.isValid())
            qryEdit.append();
    }

    static void type(QWidget* w, const QString& text)
    {
        // Focus is set first so the key clicks reach this widget as real typing would.
        w->setFocus();
        QTest::keyClicks(w, text);
    }

    DataSet qryEdit;
    QLineEdit fno, toName;
    QPlainTextEdit memo;
    QComboBox ship;
    FieldBinder* shipBinder = nullptr;
    QStringList log;
};

TEST_F(DataSetEditor, EditsThroughBoundWidgetsArePostedToTheStagingRowOnly)
{
    loadEditRecord(1);
    EXPECT_EQ(fno.text(), "SF0001");
    // shipType 2 selects the combo item whose data is 2.
    EXPECT_EQ(ship.currentText(), "圆通");
    EXPECT_EQ(memo.toPlainText(), "第一行\n第二行");
    EXPECT_EQ(qryEdit.state(), DataSet::State::Browse);

    // One typed key moves the data set into Edit, and the value becomes the old text plus "9".
    type(&fno, "9");
    EXPECT_EQ(qryEdit.state(), DataSet::State::Edit);
    EXPECT_EQ(qryEdit.value("FNo").toString(), "SF00019");
    int edited = 0;
    QObject::connect(shipBinder, &FieldBinder::edited, [&] { ++edited; });
    ship.setCurrentIndex(0);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(qryEdit.value("shipType").toInt(), 1);
    // Before post the staging row still holds the old values; edits stay in the data set.
    EXPECT_EQ(rows("select FNo,shipType from expressList_Edit"), QStringList{"SF0001|2"});

    qryEdit.post();
    EXPECT_EQ(qryEdit.state(), DataSet::State::Browse);
    EXPECT_EQ(rows("select ID,FNo,shipType,toName from expressList_Edit"),
              QStringList{"1|SF00019|1|张三"});
    // Posting writes only to staging; expressList keeps its original row.
    EXPECT_EQ(rows("select FNo,shipType from expressList"), QStringList{"SF0001|2"});
}

TEST_F(DataSetEditor, CancelRestoresValuesAndWidgets)
{
    loadEditRecord(1);
    type(&fno, "XY");
    type(&memo, "!");
    ship.setCurrentIndex(0);
    // Cancel puts both the field values and every bound widget back, and afterCancel is the last
    // event.
    qryEdit.cancel();
    EXPECT_EQ(qryEdit.state(), DataSet::State::Browse);
    EXPECT_EQ(qryEdit.value("FNo").toString(), "SF0001");
    EXPECT_EQ(fno.text(), "SF0001");
    EXPECT_EQ(memo.toPlainText(), "第一行\n第二行");
    EXPECT_EQ(ship.currentText(), "圆通");
    EXPECT_TRUE(log.endsWith("afterCancel"));
    EXPECT_EQ(rows("select FNo,shipType from expressList_Edit"), QStringList{"SF0001|2"});
}

TEST_F(DataSetEditor, RejectedSaveKeepsTheEditStateAndTheStoredRow)
{
    struct Case {
        const char* name;
        QString fno, toName;
        bool appError;
    };
    // The first case fails the FNo check with AppError; the second has an FNo but no receiver and
    // is declined, giving Abort.
    const Case cases[] = {
        {"validation error", "", "张三", true},
        {"question declined", "SF7", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Each case gets its own prompter scripted to answer no, so the question in beforePost is
        // declined.
        PrompterGuard prompter;
        prompter->answerNo();
        loadEditRecord(1);
        qryEdit.setValue("FNo", c.fno);
        qryEdit.setValue("toName", c.toName);
        if (c.appError)
            EXPECT_THROW(qryEdit.post(), AppError);
        else
            EXPECT_THROW(qryEdit.post(), Abort);
        // A rejected post keeps the Edit state and the typed values, the staging row stays
        // unchanged, and afterPost never runs.
        EXPECT_EQ(qryEdit.state(), DataSet::State::Edit);
        EXPECT_EQ(fno.text(), c.fno);
        EXPECT_EQ(rows("select FNo,toName from expressList_Edit"), QStringList{"SF0001|张三"});
        EXPECT_FALSE(log.contains("afterPost"));

        // Put right, the same edit goes through.
        qryEdit.setValue("FNo", "SF8");
        qryEdit.setValue("toName", "李四");
        qryEdit.post();
        EXPECT_EQ(qryEdit.state(), DataSet::State::Browse);
        EXPECT_EQ(rows("select FNo,toName from expressList_Edit"), QStringList{"SF8|李四"});
    }
}

TEST_F(DataSetEditor, NewWaybillRunsItsDefaultsAndIsStoredWithIdMinusOne)
{
    loadEditRecord({});
    // The first afterScroll comes from open, and the rest from append, with newRecord between
    // beforeInsert and afterInsert.
    EXPECT_EQ(log, (QStringList{"afterScroll", "beforeInsert", "newRecord", "afterInsert",
                                "afterScroll"}));
    EXPECT_EQ(qryEdit.state(), DataSet::State::Insert);
    EXPECT_FALSE(qryEdit.modified()) << "defaults alone do not count as a change";
    EXPECT_EQ(ship.currentText(), "顺丰");
    EXPECT_TRUE(fno.text().isEmpty());

    type(&fno, "YT100");
    type(&toName, "Wang");
    log.clear();
    qryEdit.post();
    EXPECT_EQ(log, (QStringList{"beforePost", "afterPost"}));
    // The null ID was turned into -1 by beforePost, and shipType 1 is the onNewRecord default.
    EXPECT_EQ(rows("select ID,shipType,FNo,toName from expressList_Edit"),
              QStringList{"-1|1|YT100|Wang"});

    log.clear();
    qryEdit.remove();
    // Deleting the only row empties the data set and clears the bound widgets.
    EXPECT_EQ(log, (QStringList{"beforeDelete", "afterDelete", "afterScroll"}));
    EXPECT_TRUE(qryEdit.isEmpty());
    EXPECT_TRUE(rows("select * from expressList_Edit").isEmpty());
    EXPECT_TRUE(fno.text().isEmpty());
}

TEST_F(DataSetEditor, TypingIntoAnEmptyEditorStartsANewWaybill)
{
    loadEditRecord(1);
    exec("delete from expressList_Edit");
    qryEdit.close();
    qryEdit.open();
    log.clear();
    // Typing into a widget bound to an empty data set starts an insert, so onNewRecord's default
    // is also there.
    type(&fno, "N1");
    EXPECT_EQ(qryEdit.state(), DataSet::State::Insert);
    EXPECT_TRUE(log.contains("newRecord"));
    EXPECT_EQ(qryEdit.value("FNo").toString(), "N1");
    EXPECT_EQ(fno.text(), "N1");
    EXPECT_EQ(qryEdit.value("shipType").toInt(), 1);
}

TEST_F(DataSetEditor, ReadOnlyDataSetLocksWidgetsAndRefusesChanges)
{
    loadEditRecord(1);
    // Read-only makes line and text edits read-only and disables the combo; append and edit throw
    // AppError until it is unset.
    qryEdit.setReadOnly(true);
    EXPECT_TRUE(fno.isReadOnly());
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_FALSE(ship.isEnabled());
    EXPECT_THROW(qryEdit.append(), AppError);
    EXPECT_THROW(qryEdit.edit(), AppError);
    qryEdit.setReadOnly(false);
    EXPECT_FALSE(fno.isReadOnly());
    EXPECT_TRUE(ship.isEnabled());
}

TEST_F(DataSetFixture, ImmediatePostWritesOnlyBaseColumnsAndReadsTheNewKeyBack)
{
    exec("insert into expressList(FNo) values('L1')");
    DataSet ds;
    // FNo comes from the joined expressList and twice is computed; neither is a column of
    // expressDetail.
    ds.setSql("select d.ID, d.ListID, d.goods, d.qty, l.FNo, d.qty*2 as twice from expressDetail d"
              " left join expressList l on l.ID=d.ListID order by d.ID");
    ds.setTableName("expressDetail");
    ds.setKeyField("ID");
    ds.open();
    ds.append();
    ds.setValue("ListID", 1);
    ds.setValue("goods", "书");
    ds.setValue("qty", 2);
    ds.post();
    ds.append();
    ds.setValue("goods", "笔");
    // ListID is never set on the second line, so it is stored as null; the autoincrement ID 2 is
    // read back into the current row.
    ds.post();
    EXPECT_EQ(rows("select ID,ListID,goods from expressDetail"),
              (QStringList{"1|1|书", "2|<null>|笔"}));
    EXPECT_EQ(ds.value("ID").toInt(), 2);

    ds.first();
    // Values set on the joined and computed fields stay in the data set; only qty reaches
    // expressDetail, and expressList is untouched.
    ds.setValue("FNo", "joined column");
    ds.setValue("twice", 99);
    ds.setValue("qty", 3);
    ds.post();
    EXPECT_EQ(rows("select goods,qty from expressDetail where ID=1"), QStringList{"书|3"});
    EXPECT_EQ(rows("select FNo from expressList"), QStringList{"L1"});
}

TEST_F(DataSetFixture, AKeyTheDatabaseDoesNotNumberStaysAsPosted)
{
    DataSet ds;
    ds.setSql("select ID,FNo from expressList_Edit");
    ds.setTableName("expressList_Edit");
    ds.setKeyField("ID");
    ds.open();
    // expressList_Edit.ID is a plain integer with no autoincrement, so the posted null key stays
    // null.
    ds.append();
    ds.setValue("FNo", "N");
    ds.post();
    EXPECT_TRUE(ds.value("ID").isNull());
    EXPECT_EQ(rows("select ID,FNo from expressList_Edit"), QStringList{"<null>|N"});
}

TEST_F(DataSetFixture, PostToARowThatVanishedFailsAndKeepsTheEdit)
{
    exec("insert into expressDetail(ListID,goods) values(1,'a')");
    DataSet ds;
    ds.setSql("select * from expressDetail");
    ds.setTableName("expressDetail");
    ds.setKeyField("ID");
    ds.open();
    // The row is deleted behind the data set's back; setValue then enters Edit on the stale row,
    // and the post fails while keeping the edit.
    exec("delete from expressDetail");
    ds.setValue("goods", "b");
    EXPECT_THROW(ds.post(), AppError);
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    EXPECT_EQ(ds.value("goods").toString(), "b");
}

} // namespace
