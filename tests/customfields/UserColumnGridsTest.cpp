/*
 * Tests the waybill window's two user-column grids from end to end: gridEhcustom holds the
 * waybill's user items and gridEhDetail its goods lines. SetUp defines waybill items of every data
 * type and input kind and three line items, then restarts so their columns and option tables
 * exist. It then seeds the price and goods-name option tables. open shows TfrmBillList and finds
 * both grids. The helpers address cells by header caption, read titles in visual order, click a
 * cell's button where UserColumnDelegate::buttonRect places it or a title, and press the save
 * button, so each test drives the window the way a user does.
 */
#include "CustomFieldFixture.h"

#include "core/DataRoutines.h"
#include "core/Settings.h"
#include "waybills/TfrmBillList.h"
#include "waybills/custom/PickListCombo.h"
#include "waybills/custom/TfrmCustomData.h"
#include "waybills/custom/UserColumnDelegate.h"
#include "waybills/custom/UserColumnGrid.h"
#include "waybills/custom/UserColumnModel.h"
#include "waybills/custom/UserColumnTitleMenu.h"
#include "waybills/logic/GoodsLines.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The waybill window with one user-defined column of every data type and
// input kind, and goods lines with a pick list and a calculated column.
class UserColumnGridsTest : public CustomFieldTest {
protected:
    void SetUp() override {
        CustomFieldTest::SetUp();
        Define("expressList", "user_vvvvvv", "备注甲", "VarChar", 0);
        Define("expressList", "user_iiiiii", "件数", "Integer", 1);
        Define("expressList", "user_mmmmmm", "单价", "Money", 2);
        Define("expressList", "user_dtdtdt", "约定日期", "DateTime", 0);
        Define("expressList", "user_memooo", "说明", "Memo", 0);
        Define("expressList", "user_cccccc", "总价", "Money", 3, "[user_iiiiii]*[user_mmmmmm]");
        Define("expressDetail", "user_nnnnnn", "品名", "VarChar", 1);
        Define("expressDetail", "user_qqqqqq", "数量", "Integer", 0);
        Define("expressDetail", "user_dddddd", "两倍", "Integer", 3, "[user_qqqqqq]*2");
        Restart(); // the columns and option tables appear at the next start
        for (const char* price : {"1.5", "2.5"})
            ExecSQLParams(QStringLiteral("insert into user_mmmmmm(FCode,FName) values(?,?)"),
                          {QString::fromLatin1(price).replace(u'.', u'0'), price});
        ExecSQL(QStringLiteral("insert into user_nnnnnn(FCode,FName) values('001','螺丝')"));
        ExecSQL(QStringLiteral("insert into user_nnnnnn(FCode,FName) values('002','螺母')"));
        prompter->clear();
    }
    void open() {
        window = std::make_unique<TfrmBillList>();
        window->resize(1000, 700);
        window->show();
        // Clicks need real geometry for cell rectangles and title positions, which exists only
        // once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        item = window->findChild<UserColumnGrid*>(QStringLiteral("gridEhcustom"));
        detail = window->findChild<UserColumnGrid*>(QStringLiteral("gridEhDetail"));
        ASSERT_NE(item, nullptr);
        ASSERT_NE(detail, nullptr);
        window->findChild<QTabWidget*>(QStringLiteral("pgCtlBottom"))->setCurrentIndex(1);
    }
    // Returns the logical column whose title equals the caption; if none does, it reports a
    // failure and returns -1.
    static int column(UserColumnGrid* grid, const QString& caption) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        ADD_FAILURE() << "no column " << caption.toStdString();
        return -1;
    }
    static QModelIndex cell(UserColumnGrid* grid, const QString& caption, int row = -1) {
        // A row of -1 means the current row, which is clamped to 0 when the grid has no current
        // index.
        const int r = row >= 0 ? row : qMax(0, grid->currentIndex().row());
        return grid->model()->index(r, column(grid, caption));
    }
    static void set(UserColumnGrid* grid, const QString& caption, const QVariant& value,
                    int row = -1) {
        EXPECT_TRUE(grid->model()->setData(cell(grid, caption, row), value))
            << caption.toStdString();
    }
    static QString shown(UserColumnGrid* grid, const QString& caption, int row = -1) {
        return cell(grid, caption, row).data().toString();
    }
    static QStringList titles(UserColumnGrid* grid) {
        QStringList out;
        const QHeaderView* h = grid->horizontalHeader();
        // logicalIndex maps each visual position to a column, so moved sections come out in their
        // shown order.
        for (int v = 0; v < h->count(); ++v)
            out << grid->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
        return out;
    }
    // Clicks the button at the right of a cell.
    static void pressButton(UserColumnGrid* grid, const QModelIndex& index) {
        // The rectangle is worked out from the cell's visual rectangle, so the click lands where
        // the delegate draws the button.
        const QRect r = UserColumnDelegate::buttonRect(grid->visualRect(index));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void clickTitle(UserColumnGrid* grid, int logical) {
        QHeaderView* h = grid->horizontalHeader();
        // Clicks 5 px inside the section's left edge, halfway down the header.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(logical) + 5, h->height() / 2));
    }
    void save() {
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("dbBBtnSave")),
                          Qt::LeftButton);
    }
    GoodsLines& lines() { return *window->findChild<GoodsLines*>(); }

    std::unique_ptr<TfrmBillList> window;
    UserColumnGrid* item = nullptr;
    UserColumnGrid* detail = nullptr;
};

TEST_F(UserColumnGridsTest, ValuesOfEveryKindAreEnteredSavedAndShownAgain) {
    ExecSQL(QStringLiteral("insert into expressList(FNo,toName) values('SF1','张三')"));
    const QString id = One(QStringLiteral("select max(ID) from expressList"));
    open();
    window->editor().LoadEditRecord(id);
    const QStringList itemTitles = titles(item);
    // The waybill titles are compared as a set. The detail titles sort by field name: user_dddddd,
    // user_nnnnnn, user_qqqqqq.
    EXPECT_EQ(QSet<QString>(itemTitles.begin(), itemTitles.end()),
              (QSet<QString>{"备注甲", "件数", "单价", "约定日期", "说明", "总价"}));
    EXPECT_EQ(titles(detail), (QStringList{"两倍", "品名", "数量"})) << "by column name";

    // The calculated column: teal, read-only, its expression as the title's hint.
    const QModelIndex total = cell(item, "总价", 0);
    EXPECT_EQ(total.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::darkCyan));
    EXPECT_EQ(total.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_FALSE(total.flags() & Qt::ItemIsEditable);
    EXPECT_EQ(item->model()->headerData(total.column(), Qt::Horizontal, Qt::ToolTipRole).toString(),
              "[user_iiiiii]*[user_mmmmmm]");
    // The detail grid's calculated cell must not be editable either, if it exists.
    EXPECT_FALSE(cell(detail, "两倍", 0).isValid() &&
                 (cell(detail, "两倍", 0).flags() & Qt::ItemIsEditable));

    // The pick list offers the options of the moment; an empty table one empty entry.
    pressButton(item, cell(item, "件数", 0));
    // The button opens a PickListCombo as the cell's index widget; an empty option table gives one
    // empty entry.
    auto* pick = qobject_cast<PickListCombo*>(item->indexWidget(cell(item, "件数", 0)));
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->count(), 1);
    EXPECT_EQ(pick->itemText(0), "");
    pick->hidePopup();
    ExecSQL(QStringLiteral("insert into user_iiiiii(FCode,FName) values('001',3)"));
    // Opening the popup again reads the table again, so the new option 3 replaces the empty entry.
    pick->showPopup();
    ASSERT_EQ(pick->count(), 1);
    EXPECT_EQ(pick->itemText(0), "3");
    pick->setCurrentIndex(0);
    pick->hidePopup();
    // Return commits the choice and puts the editor into edit.
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_TRUE(window->editor().isEditing());

    // The option window chooses the price: the row current when it closes.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmCustomData*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->CurrentTable(), "user_mmmmmm");
        dialog->Data()->last();
        dialog->accept();
    });
    pressButton(item, cell(item, "单价", 0));
    EXPECT_EQ(window->editor().qryEdit().value("user_mmmmmm").toDouble(), 2.5);

    set(item, "备注甲", "甲乙", 0);
    set(item, "约定日期", QDateTime(QDate(2026, 5, 1), QTime(8, 30)), 0);
    set(item, "说明", "第一行", 0);

    // Two goods lines typed into their grid: the first from the pick list.
    detail->setFocus();
    // Insert adds the first line to the empty grid.
    QTest::keyClick(detail, Qt::Key_Insert);
    ASSERT_EQ(detail->model()->rowCount(), 1);
    set(detail, "数量", 4, 0);
    pressButton(detail, cell(detail, "品名", 0));
    pick = qobject_cast<PickListCombo*>(detail->indexWidget(cell(detail, "品名", 0)));
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->count(), 2);
    // Index 1 is 螺母, the option with code 002.
    pick->setCurrentIndex(1);
    pick->hidePopup();
    QTest::keyClick(pick, Qt::Key_Return);
    detail->setCurrentIndex(cell(detail, "数量", 0));
    // Down on the last line adds a second line.
    QTest::keyClick(detail, Qt::Key_Down);
    ASSERT_EQ(detail->model()->rowCount(), 2);
    set(detail, "品名", "垫片", 1);
    set(detail, "数量", 6, 1);
    save();
    EXPECT_FALSE(window->editor().isEditing());

    // A new window (as after a restart) shows it all again, calculated.
    window.reset();
    open();
    window->editor().LoadEditRecord(id);
    EXPECT_EQ(shown(item, "件数", 0), "3");
    EXPECT_EQ(shown(item, "备注甲", 0), "甲乙");
    EXPECT_EQ(shown(item, "说明", 0), "第一行");
    // 3 pieces at 2.5 give 7.5.
    EXPECT_EQ(shown(item, "总价", 0).toDouble(), 7.5);
    EXPECT_EQ(window->editor().qryEdit().value("user_dtdtdt").toDateTime(),
              QDateTime(QDate(2026, 5, 1), QTime(8, 30)));
    ASSERT_EQ(detail->model()->rowCount(), 2);
    EXPECT_EQ(shown(detail, "品名", 0), "螺母");
    // 4*2 = 8 and 6*2 = 12.
    EXPECT_EQ(shown(detail, "两倍", 0), "8");
    EXPECT_EQ(shown(detail, "两倍", 1), "12");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblDetailCount"))->text(), "共2条");

    // Recomputed on every save.
    window->editor().edit();
    set(item, "件数", 4, 0);
    set(detail, "数量", 10, 1);
    save();
    // Now 4*2.5 = 10, and the lines give 4*2 + 10*2 = 28.
    EXPECT_EQ(
        One(QStringLiteral("select user_cccccc from expressList where ID=?"), {id}).toDouble(),
        10.0);
    EXPECT_EQ(
        One(QStringLiteral("select sum(user_dddddd) from expressDetail where ListID=?"), {id}),
        "28");
    // The whole run raises no prompt; any text is shown if one appears.
    EXPECT_TRUE(prompter->calls().isEmpty()) << prompter->texts().join('|').toStdString();
}

TEST_F(UserColumnGridsTest, TitleMenuDefinesRedefinesAndDeletesColumns) {
    open();
    auto* titleMenu = window->findChild<UserColumnTitleMenu*>();
    ASSERT_NE(titleMenu, nullptr);
    QMenu* menu = titleMenu->menuGridCustom();
    struct Opened {
        QString table, field, title;
        QList<TfrmCustomField::UsableField> usable;
    };
    QList<Opened> opened;
    // The opener replaces the definition dialog with a recorder of what it would be opened with.
    titleMenu->setOpener([&](QWidget*, const QString& table, const QString& field,
                             const QString& title,
                             const QList<TfrmCustomField::UsableField>& usable) {
        opened.append({table, field, title, usable});
    });
    const auto visibleEntries = [menu] {
        QStringList out;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                out << a->text();
        return out;
    };

    // A title click that ends a column drag is no request for the menu.
    QHeaderView* header = detail->horizontalHeader();
    // The click right after the section move does not open the menu; the same click after 150 ms
    // does.
    header->moveSection(0, 2);
    clickTitle(item, column(item, "单价"));
    EXPECT_FALSE(menu->isVisible());
    QTest::qWait(150);
    clickTitle(item, column(item, "单价"));
    ASSERT_TRUE(menu->isVisible());
    menu->hide();
    EXPECT_EQ(titleMenu->TitleGrid(), item);
    // Redefine and delete name the clicked title's caption.
    EXPECT_EQ(visibleEntries(), (QStringList{"增加一个新项目", "重定义：单价", "删　除：单价"}));

    // Triggering redefine and then add records the field user_mmmmmm and then an empty field.
    menu->actions().at(1)->trigger();
    menu->actions().at(0)->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].table, "expressList");
    EXPECT_EQ(opened[0].field, "user_mmmmmm");
    EXPECT_EQ(opened[0].title, "自定义项目[快递单]");
    EXPECT_EQ(opened[1].field, "");
    QStringList usable;
    for (const auto& u : opened[1].usable)
        usable << u.caption + u'=' + u.fieldName;
    // The waybill's usable fields include fixed fields such as toName and its user items, but no
    // line item.
    EXPECT_TRUE(usable.contains("收件人姓名=toName"));
    EXPECT_TRUE(usable.contains("单价=user_mmmmmm"));
    EXPECT_FALSE(usable.contains("数量=user_qqqqqq")) << "a line column is no waybill field";

    // The detail grid offers its own columns.
    clickTitle(detail, column(detail, "数量"));
    menu->hide();
    menu->actions().at(0)->trigger();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2].table, "expressDetail");
    EXPECT_EQ(opened[2].title, "自定义项目[发货明细]");
    usable.clear();
    for (const auto& u : opened[2].usable)
        usable << u.caption + u'=' + u.fieldName;
    EXPECT_EQ(usable, (QStringList{"两倍=user_dddddd", "品名=user_nnnnnn", "数量=user_qqqqqq"}));

    // Deleting asks first; afterwards the restart is offered.
    const QString question =
        QStringLiteral("删除一个项目将导致以下严重后果，请慎重考虑，确实要删除吗？\r"
                       "1、录入在该项目里的所有数据全部丢失，并且不可恢复！！！\r"
                       "2、如果您在打印格式设置里用到了该项目，那么您将必须重新调整打印格式！！！\r"
                       "3、如果其录入方式不是“直接输入”，那么与其关联的可选项数据也将丢失！！！");
    prompter->clear();
    prompter->answerNo();
    // On No the question is the only prompt and the definition row stays.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(prompter->texts(), QStringList{question});
    EXPECT_EQ(One(QStringLiteral("select count(*) from customField where fieldName='user_qqqqqq'")),
              "1");
    prompter->clear();
    // Yes deletes the item; the No then declines the restart offer that follows.
    prompter->answerYes();
    prompter->answerNo();
    menu->actions().at(2)->trigger();
    EXPECT_EQ(prompter->texts(),
              (QStringList{question, "您刚才所做的修改会在下次启动本软件后生效，要立即重启吗？"}));
    EXPECT_EQ(One(QStringLiteral("select count(*) from customField where fieldName='user_qqqqqq'")),
              "0");
    // Nine items were defined, so eight remain.
    EXPECT_EQ(One(QStringLiteral("select count(*) from customField")), "8");
}

TEST_F(UserColumnGridsTest, LinesMenuWorksOnlyWithLinesAndLayoutsAreKept) {
    ExecSQL(QStringLiteral("insert into expressList(FNo,toName) values('SF1','张三')"));
    const QString id = One(QStringLiteral("select max(ID) from expressList"));
    open();
    window->editor().LoadEditRecord(id);
    auto* menu = window->findChild<QMenu*>(QStringLiteral("ppMenuDetail"));
    ASSERT_NE(menu, nullptr);
    const auto entry = [menu](const char* name) {
        return menu->findChild<QAction*>(QString::fromLatin1(name));
    };
    // aboutToShow is emitted directly to update which entries are enabled without popping the menu
    // up. With no lines, the print, preview, delete and copy entries are all off.
    emit menu->aboutToShow();
    for (const char* name : {"nPrintDetail", "nPreviewDetail", "nDelDetail", "nCopyAndNew"})
        EXPECT_FALSE(entry(name)->isEnabled()) << name;

    ExecSQLParams(QStringLiteral("insert into expressDetail(ListID,user_nnnnnn,user_qqqqqq) "
                                 "values(?,'螺丝',2)"),
                  {id});
    // The line is inserted behind the editor's back, so the waybill is loaded again to show it.
    window->editor().LoadEditRecord(id);
    emit menu->aboutToShow();
    EXPECT_TRUE(entry("nCopyAndNew")->isEnabled());

    // Export writes the lines as shown.
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("lines.csv"));
    // The scripted answer stands in for the file the save dialog would ask for.
    prompter->answerFile(file);
    entry("ext5")->trigger();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("品名"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("螺丝"))) << text.toStdString();

    // The copy is written at once.
    entry("nCopyAndNew")->trigger();
    // The copy is stored at once, so two lines are stored before any save.
    EXPECT_EQ(One(QStringLiteral("select count(*) from expressDetail where ListID=?"), {id}), "2");
    EXPECT_EQ(detail->model()->rowCount(), 2);

    // A moved column and a width survive the window.
    QHeaderView* header = detail->horizontalHeader();
    const int qty = column(detail, "数量");
    // 数量 is moved to the first visual position and set to 123 px; the titles are read in visual
    // order before the window goes.
    header->moveSection(header->visualIndex(qty), 0);
    header->resizeSection(qty, 123);
    const QStringList order = titles(detail);
    window.reset();
    open();
    window->editor().LoadEditRecord(id);
    EXPECT_EQ(titles(detail), order);
    EXPECT_EQ(detail->horizontalHeader()->sectionSize(column(detail, "数量")), 123);

    // A missing option table is reported with the database's words.
    ExecSQL(QStringLiteral("drop table user_nnnnnn"));
    prompter->clear();
    // With the option table dropped, pressing 品名's button gives one message that names the table.
    pressButton(detail, cell(detail, "品名", 0));
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_TRUE(prompter->last().text.contains(QStringLiteral("user_nnnnnn")))
        << prompter->last().text.toStdString();
}

// A new installation has no user columns and so no titles to click: a click
// into either empty grid offers the first column.
TEST_F(CustomFieldTest, EmptyGridsOfferTheirFirstColumn) {
    // The base fixture defines no items, so both grids start without a model.
    TfrmBillList window;
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QTabWidget*>(QStringLiteral("pgCtlBottom"))->setCurrentIndex(1);
    auto* titleMenu = window.findChild<UserColumnTitleMenu*>();
    QStringList opened;
    titleMenu->setOpener([&](QWidget*, const QString& table, const QString& field,
                             const QString& title, const QList<TfrmCustomField::UsableField>&) {
        opened << table + u'|' + field + u'|' + title;
    });
    QMenu* menu = titleMenu->menuGridCustom();
    // A left click into the waybill grid and a right click into the detail grid must each open the
    // title menu.
    const std::pair<const char*, Qt::MouseButton> clicks[] = {{"gridEhcustom", Qt::LeftButton},
                                                              {"gridEhDetail", Qt::RightButton}};
    for (const auto& [name, button] : clicks) {
        SCOPED_TRACE(name);
        auto* grid = window.findChild<UserColumnGrid*>(QString::fromLatin1(name));
        ASSERT_EQ(grid->model(), nullptr);
        QTest::mouseClick(grid->viewport(), button, {}, QPoint(20, 20));
        ASSERT_TRUE(menu->isVisible());
        QStringList entries;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                entries << a->text();
        // With no column, the menu offers only adding a new item.
        EXPECT_EQ(entries, QStringList{"增加一个新项目"});
        menu->hide();
        menu->actions().at(0)->trigger();
        // A right click into the empty detail grid opens the title menu and not the lines menu.
        EXPECT_EQ(window.findChildren<QMenu*>(QStringLiteral("ppMenuDetail")).at(0)->isVisible(),
                  false);
    }
    // Each opener call gets its grid's table and title with an empty field, which means a new
    // item.
    EXPECT_EQ(opened, (QStringList{"expressList||自定义项目[快递单]",
                                   "expressDetail||自定义项目[发货明细]"}));
}
