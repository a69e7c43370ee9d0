/*
 * Tests three grid and combo helpers against a real database table or a plain item model.
 * SortGridByTitle cycles one column through ascending, descending and unsorted, EnterToNext moves
 * the current cell over shown columns and rows or moves focus between controls, and
 * FillComboFromTable loads texts and keys from a table under an optional bound condition. Db gives
 * each database test a fresh ship table and closes the connection when the test ends, and column
 * reads one column's display texts so row order can be compared as a string list.
 */
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/TdmMain.h"
#include "support/TestEnv.h"
#include "widgets/DataSetModel.h"
#include "widgets/EnterToNext.h"
#include "widgets/FillComboFromTable.h"
#include "widgets/SortGridByTitle.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The TempAppDir member is built before the constructor body runs. The old file is removed first,
// so each test sees only the five rows inserted here.
struct Db {
    TempAppDir app;
    Db() {
        QFile::remove(DbFileName);
        EXPECT_TRUE(TdmMain::openConnection(DbFileName));
        QSqlQuery q(connMain());
        q.exec(
            QStringLiteral("create table ship(ID integer primary key, shipName text, note memo)"));
        // Inserted out of key order so the statement's own order is visible.
        const QList<QPair<int, QString>> rows = {{3, QStringLiteral("顺丰")},
                                                 {1, QStringLiteral("圆通")},
                                                 {4, QString()},
                                                 {2, QStringLiteral("EMS")},
                                                 {5, QStringLiteral("申通")}};
        for (const auto& r : rows) {
            q.prepare(QStringLiteral("insert into ship(ID, shipName, note) values(?, ?, ?)"));
            q.addBindValue(r.first);
            q.addBindValue(r.second);
            // Notes run opposite to the keys (ID 1 gets 备注5 and ID 5 gets 备注1), so a sort on the
            // note column would visibly reorder the IDs.
            q.addBindValue(QStringLiteral("备注%1").arg(6 - r.first));
            EXPECT_TRUE(q.exec());
        }
    }
    // Closing here lets the next test's Db open the connection afresh.
    ~Db() { TdmMain::closeConnection(); }
};

// Values are read as display strings, so an integer ID comes back as "1".
QStringList column(QAbstractItemModel& m, int col) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, col).data().toString();
    return out;
}

} // namespace

TEST(SortGridByTitle, ThreeClicksCycleAscendingDescendingNone) {
    Db db;
    DataSet ds;
    // There is no order by, so the rows come in the database's own order; that order is captured
    // before any click as the unsorted state.
    ds.setSql(QStringLiteral("select ID, note from ship"));
    ds.setTableName(QStringLiteral("ship"));
    ds.open();
    DataSetModel model(&ds);
    QTableView view;
    view.setModel(&model);
    const QStringList unsorted = column(model, 0);
    struct Step {
        bool marked;
        Qt::SortOrder order;
        QStringList ids;
    };
    // Three clicks on the same title: IDs 1 to 5, then 5 to 1, then no marker and the first order
    // again.
    const Step steps[] = {{true, Qt::AscendingOrder, {"1", "2", "3", "4", "5"}},
                          {true, Qt::DescendingOrder, {"5", "4", "3", "2", "1"}},
                          {false, Qt::AscendingOrder, unsorted}};
    QHeaderView* header = view.horizontalHeader();
    for (const Step& s : steps) {
        SortGridByTitle(&view, 0);
        EXPECT_EQ(column(model, 0), s.ids);
        EXPECT_EQ(header->isSortIndicatorShown(), s.marked);
        // The sort order is only checked while the marker is shown.
        if (s.marked)
            EXPECT_EQ(header->sortIndicatorOrder(), s.order);
    }
    // A memo column does not sort and leaves the marker alone.
    SortGridByTitle(&view, 0);
    // The first click starts a new ascending cycle on column 0. The click on the memo column then
    // changes neither the rows nor the marked section.
    SortGridByTitle(&view, 1);
    EXPECT_EQ(column(model, 0), steps[0].ids);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
}

// Two clicks on column 0 give c, b, a. A click on column 1 starts ascending rather than carrying
// on descending. A column out of range and a null view are both ignored, so the marker stays on
// column 1.
TEST(SortGridByTitle, AnyModelAndAnotherTitleStartsAscending) {
    QStandardItemModel model;
    for (const char* s : {"b", "c", "a"})
        model.appendRow({new QStandardItem(QString::fromLatin1(s)),
                         new QStandardItem(QString::fromLatin1(s).toUpper())});
    QTableView view;
    view.setModel(&model);
    SortGridByTitle(&view, 0);
    SortGridByTitle(&view, 0);
    EXPECT_EQ(column(model, 0), (QStringList{"c", "b", "a"}));
    SortGridByTitle(&view, 1);
    EXPECT_EQ(column(model, 1), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    SortGridByTitle(&view, 7); // no such column
    SortGridByTitle(nullptr, 0);
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(), 1);
}

// Column 2 is hidden and column 3 moved first, so Return walks cells in shown order 3, 0, 1 and
// wraps to the next row.
TEST(EnterToNext, WalksVisibleColumnsThenRowsThenControls) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* grid = new QTableView(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(grid);
    QStandardItemModel model(2, 4);
    grid->setModel(&model);
    grid->setColumnHidden(2, true);
    grid->horizontalHeader()->moveSection(3, 0); // shown: 3, 0, 1
    window.show();
    // hasFocus only reports true in the active window, so the window must be activated before
    // focus is checked.
    QApplication::setActiveWindow(&window);

    grid->setFocus();
    grid->setCurrentIndex(model.index(0, 3));
    // From (0,3): (0,0) and (0,1), then row 1 from its first shown column. Past (1,1) on the last
    // row, the cell returns to (1,3) instead of leaving the grid.
    const QList<QPair<int, int>> path = {{0, 0}, {0, 1}, {1, 3}, {1, 0}, {1, 1}, {1, 3}};
    for (const auto& [row, col] : path) {
        ASSERT_TRUE(EnterToNext(&window, grid, Qt::Key_Return));
        EXPECT_EQ(grid->currentIndex().row(), row);
        EXPECT_EQ(grid->currentIndex().column(), col);
    }
    // Tab is not handled: the call returns false and the current cell stays put.
    EXPECT_FALSE(EnterToNext(&window, grid, Qt::Key_Tab));
    EXPECT_EQ(grid->currentIndex().column(), 3);

    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    // When focus is in a plain control, Enter moves focus on to the next control and leaves the
    // grid's cell alone.
    EXPECT_TRUE(EnterToNext(&window, grid, Qt::Key_Enter));
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(grid->currentIndex().column(), 3);
}

// Each case gives a display column, a key column, a condition with bound values and an index to
// select, followed by the expected texts, keys and current index. In the first case, ID 4 has a
// null name and does not appear, and the rest follow key order. In the second, the lowercase key
// still works and index 9 falls back to 0. In the third, with no key, only the texts are checked.
// In the last, the key is the name itself.
TEST(FillComboFromTable, ItemsKeysOrderConditionAndIndex) {
    Db db;
    struct Case {
        QString display, key, extra;
        QVariantList values;
        int index;
        QStringList texts;
        QVariantList keys;
        int current;
    };
    const QList<Case> cases = {
        {"shipName", "ID", "", {}, 1, {"圆通", "EMS", "顺丰", "申通"}, {1, 2, 3, 5}, 1},
        {"shipName", "id", "and ID > ?", {2}, 9, {"顺丰", "申通"}, {3, 5}, 0},
        {"shipName",
         "",
         "and shipName like ?",
         {"%通"},
         -1,
         {"圆通", "申通"},
         {QVariant(), QVariant()},
         -1},
        {"shipName", "shipName", "and ID = ?", {2}, 0, {"EMS"}, {"EMS"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        QComboBox combo;
        // The stale item must be cleared, since the expected lists hold only table rows.
        combo.addItem(QStringLiteral("旧的"));
        FillComboFromTable(&combo, c.display, c.key, QStringLiteral("ship"),
                           SqlCondition(c.extra, c.values), c.index);
        QStringList texts;
        QVariantList keys;
        for (int i = 0; i < combo.count(); ++i) {
            texts << combo.itemText(i);
            keys << combo.itemData(i);
        }
        // Without a key the order is not fixed, so both lists are sorted before comparing.
        if (c.key.isEmpty())
            texts.sort(); // no key: the table's own order
        QStringList want = c.texts;
        if (c.key.isEmpty())
            want.sort();
        EXPECT_EQ(texts, want);
        // Keys are compared as strings, so an integer key matches whatever variant type the query
        // returned.
        if (!c.key.isEmpty())
            for (int i = 0; i < keys.size(); ++i)
                EXPECT_EQ(keys[i].toString(), c.keys[i].toString());
        // A current of -1 means the selection is not checked.
        if (c.current >= 0)
            EXPECT_EQ(combo.currentIndex(), c.current);
    }
    QComboBox combo;
    // A field list or table name carrying SQL beyond a plain name must throw AppError.
    for (const auto& [fields, table] :
         {std::pair{QStringLiteral("shipName"), QStringLiteral("ship; drop table ship")},
          std::pair{QStringLiteral("shipName from ship --"), QStringLiteral("ship")}}) {
        EXPECT_THROW(FillComboFromTable(&combo, fields, QString(), table, {}, 0), AppError);
    }
    // The count query still succeeds, which shows the drop statement never ran.
    QSqlQuery q(connMain());
    EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from ship")) && q.next());
}
