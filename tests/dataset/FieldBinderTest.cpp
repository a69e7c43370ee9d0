/*
 * Checks that FieldBinder keeps a line edit, a date edit and a combo box in step with the current
 * row of a DataSet over expressList. The fixture inserts two rows and binds the three widgets
 * before open(). Each test then drives one side (navigation, cancel and close, or typing, picking
 * a date and refilling the combo) and checks the other. Edits made in a widget are expected to put
 * the data set into Edit state; changes to a combo's item list are not.
 */
#include "DataSetFixture.h"

#include "widgets/FieldBinder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace {

class DataSetBinders : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        // shipType 5 is deliberately not among the combo's two items, so the first test can see
        // what an unlisted key shows.
        exec("insert into expressList(FNo,FDate,shipType) values('A1','2026-12-13 10:11:12',1)");
        exec("insert into expressList(FNo,FDate,shipType) values('B2','2026-11-01 08:00:00',5)");
        ds.setSql("select ID,FNo,FDate,shipType from expressList order by ID");
        ds.setTableName("expressList");
        ds.setKeyField("ID");
        ship.addItem("顺丰", 1);
        ship.addItem("圆通", 2);
        // Binding before open() means open() itself is expected to fill the widgets, with row A1
        // current. Only the combo's binder is kept, because the last test connects to its edited
        // signal and suspends it.
        FieldBinder::bind(&ds, "FNo", &fno);
        FieldBinder::bind(&ds, "FDate", &date);
        shipBinder = FieldBinder::bind(&ds, "shipType", &ship);
        ds.open();
    }

    DataSet ds;
    QLineEdit fno;
    QDateEdit date;
    QComboBox ship;
    FieldBinder* shipBinder = nullptr;
};

TEST_F(DataSetBinders, FollowTheCurrentRow)
{
    EXPECT_EQ(fno.text(), "A1");
    EXPECT_EQ(date.date(), QDate(2026, 12, 13));
    EXPECT_EQ(ship.currentText(), "顺丰");
    ds.next();
    EXPECT_EQ(fno.text(), "B2");
    EXPECT_EQ(date.date(), QDate(2026, 11, 1));
    // The combo must clear its selection, not keep showing the previous row's item.
    EXPECT_EQ(ship.currentIndex(), -1) << "a key the combo does not list";
    // After close the widgets are expected to be blanked and locked: the line edit becomes
    // read-only and the combo disabled.
    ds.close();
    EXPECT_TRUE(fno.text().isEmpty());
    EXPECT_TRUE(fno.isReadOnly());
    EXPECT_FALSE(ship.isEnabled());
}

TEST_F(DataSetBinders, DateEditKeepsTheStoredTimeOfDay)
{
    // Only the date part changes; the stored time 10:11:12 from '2026-12-13 10:11:12' must survive
    // into the written value.
    date.setDate(QDate(2026, 12, 1));
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    EXPECT_EQ(ds.value("FDate").toString(), "2026-12-01 10:11:12");
    ds.post();
    EXPECT_EQ(rows("select FDate from expressList where FNo='A1'"),
              QStringList{"2026-12-01 10:11:12"});
}

TEST_F(DataSetBinders, TypingInTheMiddleKeepsTheCaret)
{
    fno.setFocus();
    fno.setCursorPosition(1);
    // Typing at position 1 of "A1" gives "Axy1" only if writing each key back to the data set
    // leaves the caret where it was.
    QTest::keyClicks(&fno, "xy");
    EXPECT_EQ(fno.text(), "Axy1");
    EXPECT_EQ(ds.value("FNo").toString(), "Axy1");
    QTest::keyClick(&fno, Qt::Key_Backspace);
    EXPECT_EQ(ds.value("FNo").toString(), "Ax1");
}

TEST_F(DataSetBinders, RefillingAComboLeavesTheFieldAlone)
{
    int edited = 0;
    QObject::connect(shipBinder, &FieldBinder::edited, [&] { ++edited; });
    ds.next();
    // clear, addItem and removeItem all move the current index, but none is a user edit: the field
    // stays 5, the state stays Browse, and edited does not fire. Once an item with data 5 exists,
    // the binder reselects it.
    ship.clear();
    ship.addItem("顺丰", 1);
    ship.addItem("韵达", 5);
    ship.removeItem(0);
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    EXPECT_EQ(ds.value("shipType").toInt(), 5);
    EXPECT_EQ(ship.currentText(), "韵达");
    EXPECT_EQ(edited, 0);

    ship.addItem("圆通", 2);
    // A real index change writes 2 and fires edited once.
    ship.setCurrentIndex(1);
    EXPECT_EQ(ds.value("shipType").toInt(), 2);
    EXPECT_EQ(edited, 1);

    // A suspended binder neither shows nor writes.
    shipBinder->setSuspended(true);
    // cancel restores 5, but the suspended combo still shows the item with data 2, and picking
    // index 0 writes nothing. Resuming re-reads the field.
    ds.cancel();
    EXPECT_EQ(ship.currentText(), "圆通");
    ship.setCurrentIndex(0);
    EXPECT_EQ(ds.value("shipType").toInt(), 5);
    shipBinder->setSuspended(false);
    EXPECT_EQ(ship.currentText(), "韵达");
}

} // namespace
