/*
 * Tests DataSetModel as a grid over an expressList data set. Headers come from field labels,
 * hidden fields are left out, and cells show display text from format pictures, onGetText and a
 * calculated column. Edits made through setData go to the data set. Sort requests become the data
 * set's sort string. The view's current row and the data set's current row are kept in step
 * through attachView. ValueText::display is checked directly against a table of pictures. Nested
 * disableControls calls hold back view updates until the matching last enableControls.
 */
#include "DataSetFixture.h"

#include "core/ValueText.h"
#include "widgets/DataSetModel.h"

#include <QSignalSpy>
#include <QTableView>

namespace {

class DataSetGrid : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        // IDs 1 to 3 go to B2, A1, C3; neither FNo nor FDate follows ID order, so every sort
        // visibly reorders the rows.
        for (const auto& [fno, date, qty, ship] :
             {std::tuple{"B2", "2026-12-01 08:09:10", 1234.5, 1},
              {"A1", "2026-11-30 23:00:00", 2.0, 2},
              {"C3", "2026-12-13 10:11:12", 0.125, 3}})
            exec("insert into expressList(FNo,FDate,qty,shipType,FMemo) values(?,?,?,?,'m')",
                 {fno, date, qty, ship});
        // marked is an expression with no table column behind it; it is flagged as calculated
        // below.
        ds.setSql("select ID,FNo,FDate,qty,shipType,FMemo,FNo||'!' as marked from expressList"
                  " order by ID");
        ds.setTableName("expressList");
        ds.setKeyField("ID");
        ds.open();
        // With ID hidden the model columns are FNo 0, FDate 1, qty 2, shipType 3, FMemo 4, marked
        // 5.
        ds.findField("ID")->visible = false;
        ds.findField("FNo")->displayLabel = "单号";
        ds.findField("FDate")->displayLabel = "日期";
        ds.findField("FDate")->displayFormat = "yyyy-MM-dd";
        ds.findField("qty")->displayFormat = "#,##0.00";
        ds.findField("shipType")->displayLabel = "快递公司";
        // Only value 1 gets a name, so the A1 row (shipType 2) shows an empty cell.
        ds.findField("shipType")->onGetText = [](const QVariant& v) {
            return v.toInt() == 1 ? QStringLiteral("顺丰") : QString();
        };
        ds.findField("marked")->isCalculated = true;
        ds.notifyFieldsChanged();
    }

    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; c < model.columnCount(); ++c)
            out << model.headerData(c, Qt::Horizontal).toString();
        return out;
    }
    QStringList shown(int row) const
    {
        QStringList out;
        for (int c = 0; c < model.columnCount(); ++c)
            out << model.index(row, c).data().toString();
        return out;
    }

    DataSet ds;
    // The model is built with the fixture, before SetUp opens ds and changes its fields, so the
    // tests check that it picks up the state after notifyFieldsChanged.
    DataSetModel model{&ds};
};

TEST_F(DataSetGrid, ShowsVisibleFieldsWithLabelsAndDisplayTexts)
{
    EXPECT_EQ(headers(), (QStringList{"单号", "日期", "qty", "快递公司", "FMemo", "marked"}));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(shown(0), (QStringList{"B2", "2026-12-01", "1,234.50", "顺丰", "m", "B2!"}));
    EXPECT_EQ(shown(1), (QStringList{"A1", "2026-11-30", "2.00", "", "m", "A1!"}));
    // EditRole gives the raw value 1234.5, while the display role gives "1,234.50".
    EXPECT_EQ(model.index(0, 2).data(Qt::EditRole).toDouble(), 1234.5);
}

TEST(DataSetDisplayFormat, PicturesOfNumbersAndDates)
{
    struct Case {
        QString picture;
        QVariant value;
        QString text;
    };
    // Some cases to note: -0.001 rounds to "0.00" with no sign; 999.6 with "#,##0" rounds up to
    // "1,000"; text around a picture is kept; in "yyyy-m-d hh:nn:ss", m is an unpadded month and
    // nn is minutes; in "hh:mm", mm is minutes; a string that is not a date is returned as is;
    // null gives an empty string; an empty picture shows the plain value.
    const Case cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", -0.001, "0.00"},
        {"0.00", 3, "3.00"},
        {"0.##", 2.5, "2.5"},
        {"#,##0", 999.6, "1,000"},
        {"0000", 42, "0042"},
        {"¥#,##0.00元", 12, "¥12.00元"},
        {"yyyy-MM-dd", "2026-12-13 10:11:12", "2026-12-13"},
        {"yyyy年MM月dd日", "2026-12-03 10:11:12", "2026年12月03日"},
        {"yyyy-m-d hh:nn:ss", "2026-02-03 04:05:06", "2026-2-3 04:05:06"},
        {"yyyy-MM-dd hh:mm", QDateTime(QDate(2026, 1, 2), QTime(13, 14)), "2026-01-02 13:14"},
        {"yyyy-MM-dd", "not a date", "not a date"},
        {"#,##0.00", QVariant(), ""},
        {"", 0.1, "0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueText::display(c.value, c.picture), c.text)
            << c.picture.toStdString() << " " << c.value.toString().toStdString();
}

TEST_F(DataSetGrid, EditsWriteThroughTheDataSet)
{
    const int fnoCol = model.columnOfField("FNo");
    EXPECT_TRUE(model.flags(model.index(1, fnoCol)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(1, model.columnOfField("marked"))) & Qt::ItemIsEditable);
    // setData on row 1 makes it the current record and leaves the data set in Edit without
    // posting.
    ASSERT_TRUE(model.setData(model.index(1, fnoCol), "A9"));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    EXPECT_EQ(model.index(1, fnoCol).data().toString(), "A9");

    // Moving to another row posts the edit, as leaving a grid row does.
    ASSERT_TRUE(model.setData(model.index(2, model.columnOfField("qty")), 7));
    EXPECT_EQ(rows("select FNo,qty from expressList order by ID"),
              (QStringList{"B2|1234.5", "A9|2", "C3|0.125"}));
    ds.post();
    EXPECT_EQ(rows("select qty from expressList where FNo='C3'"), QStringList{"7"});

    // Typing into a row just appended keeps the row.
    ds.append();
    // Row 3 is the appended row itself, so the edit stays on it in Insert state rather than
    // leaving and dropping it.
    ASSERT_TRUE(model.setData(model.index(3, fnoCol), "D4"));
    EXPECT_EQ(ds.state(), DataSet::State::Insert);
    ds.post();
    EXPECT_EQ(rows("select FNo from expressList where FNo='D4'"), QStringList{"D4"});

    ds.setReadOnly(true);
    // Once read-only, setData is refused and the cells stop reporting as editable.
    EXPECT_FALSE(model.setData(model.index(0, fnoCol), "X"));
    EXPECT_FALSE(model.flags(model.index(0, fnoCol)) & Qt::ItemIsEditable);
}

TEST_F(DataSetGrid, SortCyclesAscendingDescendingAndOffKeepingTheRow)
{
    const int fnoCol = model.columnOfField("FNo");
    ds.locate("FNo", "B2");
    const QStringList unsorted = column(ds, "FNo");
    // Ascending FNo gives A1, B2, C3, and the current record stays B2 even though its row moves.
    model.sort(fnoCol, Qt::AscendingOrder);
    EXPECT_EQ(column(ds, "FNo"), (QStringList{"A1", "B2", "C3"}));
    EXPECT_EQ(ds.sort(), "FNo");
    EXPECT_EQ(model.index(ds.recNo(), fnoCol).data().toString(), "B2");
    // FDate descending gives C3 (12-13), B2 (12-01), A1 (11-30).
    model.sort(model.columnOfField("FDate"), Qt::DescendingOrder);
    EXPECT_EQ(column(ds, "FNo"), (QStringList{"C3", "B2", "A1"}));
    EXPECT_EQ(ds.sort(), "FDate DESC");
    // Column -1 clears the sort, which brings back ID order and keeps B2 current.
    model.sort(-1);
    EXPECT_EQ(column(ds, "FNo"), unsorted);
    EXPECT_EQ(ds.value("FNo").toString(), "B2");

    EXPECT_FALSE(model.isSortable(model.columnOfField("FMemo"))) << "a memo column";
    EXPECT_FALSE(model.isSortable(model.columnOfField("marked"))) << "a calculated column";
    EXPECT_TRUE(model.isSortable(model.columnOfField("qty")));
    // A sort asked for on a column that cannot be sorted leaves the sort string empty.
    model.sort(model.columnOfField("FMemo"));
    EXPECT_TRUE(ds.sort().isEmpty());
}

TEST_F(DataSetGrid, ViewAndDataSetShareTheCurrentRow)
{
    QTableView view;
    view.setModel(&model);
    model.attachView(&view);
    ds.moveTo(2);
    EXPECT_EQ(view.currentIndex().row(), 2);
    // The sync runs both ways: dataset moves move the view, and clicking in the view moves the
    // data set.
    view.setCurrentIndex(model.index(0, 1));
    EXPECT_EQ(ds.recNo(), 0);

    ds.append();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(view.currentIndex().row(), 3);
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 3);
    // Leaving an untouched inserted row drops it; the row clicked stays the one meant.
    ds.first();
    // Inserting at row 0 shifts the rows to new, B2, A1, C3, so view row 2 is A1. Leaving the
    // empty new row drops it, and the data set lands on A1 (now row 1), not on whatever is row 2
    // after the drop.
    ds.insert();
    EXPECT_EQ(ds.recNo(), 0);
    view.setCurrentIndex(model.index(2, 0));
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(ds.value("FNo").toString(), "A1");
    ds.moveTo(1);
    // Without cached updates, remove deletes the row from the table at once.
    ds.remove();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(rows("select FNo from expressList order by ID"), (QStringList{"B2", "C3"}));
    EXPECT_EQ(shown(1).first(), "C3");
}

TEST_F(DataSetGrid, DisabledControlsStayStillWhileTheRowsAreWalked)
{
    QTableView view;
    view.setModel(&model);
    model.attachView(&view);
    ds.first();
    int scrolls = 0;
    ds.afterScroll = [&](DataSet&) { ++scrolls; };
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The calls nest, so only the second enableControls below releases the view.
    ds.disableControls();
    ds.disableControls();
    // Each move posts the previous row's edit, and ds.post() posts the last one.
    for (ds.first(); !ds.eof(); ds.next())
        ds.setValue("FNo", ds.value("FNo").toString() + "x");
    ds.post();
    ds.enableControls();
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(changed.count() + reset.count(), 0) << "the view has not been told yet";
    ds.enableControls();
    // The test expects 2 scrolls, one for each move from 0 to 1 and 1 to 2; first() starts on row
    // 0 already, and the last next() only reaches eof.
    EXPECT_EQ(scrolls, 2) << "the events still run";
    // The held-back changes reach the view as one reset, not as per-cell dataChanged signals, and
    // the view then moves to the data set's row 2.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(model.index(2, 0).data().toString(), "C3x");
}

} // namespace
