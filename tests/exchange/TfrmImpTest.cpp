/*
 * Drives the import window TfrmImp directly rather than through the event loop. Each test queues
 * answers on the scripted prompter, calls the window's click handlers, and checks three things:
 * the widgets, the rows stored in expressList, and the column mapping kept per import kind. SetUp
 * builds the database and adds one shipping company with ID 1; TearDown closes the connection. The
 * helpers read and write the mapping grid valList by matching an item's caption in column 0 and
 * using column 1 for its column number.
 */
#include "exchange/windows/TfrmImp.h"
#include "ImportFixtures.h"
#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "exchange/windows/SheetTableModel.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class TfrmImpTest : public ::testing::Test {
protected:
    void SetUp() override {
        TdmMain::PrepareDatabase();
        ExecSQL("insert into shipType(ID,shipName) values (1,'顺丰速运')");
    }
    void TearDown() override { TdmMain::closeConnection(); }

    // Returns -1 when the count query yields no row, so a failed query cannot pass for an empty
    // table (0).
    static int stored() {
        QSqlQuery q = OpenQuery("select count(*) from expressList");
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Changes every row whose caption matches. A caption not found in valList changes nothing and
    // reports nothing, so a misspelled item leaves the mapping as it was.
    static void setItem(TfrmImp& w, const QString& item, const QString& value) {
        for (int i = 0; i < w.valList->rowCount(); ++i)
            if (w.valList->item(i, 0)->text() == item)
                w.valList->item(i, 1)->setText(value);
    }
    // Returns "?" when no row matches, so a missing item fails against an expected "" instead of
    // passing.
    static QString itemValue(TfrmImp& w, const QString& item) {
        for (int i = 0; i < w.valList->rowCount(); ++i)
            if (w.valList->item(i, 0)->text() == item)
                return w.valList->item(i, 1)->text();
        return "?";
    }

    // Directory for files a test writes, such as the broken workbook and the renamed copy of a
    // sheet.
    TempAppDir dir;
    // Holds the queued answers and records every prompt; an answer must be queued before the call
    // that asks for it.
    PrompterGuard prompter;
};

// Every kind gets its own caption and open-file filter, and a fresh window starts with import
// disabled, the default sender checked and 21 mapping items.
TEST_F(TfrmImpTest, KindsCaptionsAndFilters) {
    const struct {
        ImportMapping::Kind kind;
        const char* caption;
        const char* filter;
    } cases[] = {
        {ImportMapping::Kind::Excel, "导入外部数据-Excel电子表格",
         "Excel电子表格(*.xls;*.xlsx)|*.xls;*.xlsx"},
        {ImportMapping::Kind::Access, "导入外部数据-Access数据库文件",
         "Access数据库(*.mdb;*.accdb)|*.mdb;*.accdb"},
        {ImportMapping::Kind::Paradox, "导入外部数据-Paradox数据库文件",
         "Paradox数据库(*.db)|*.db"},
    };
    for (const auto& c : cases) {
        TfrmImp w(c.kind);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
        // Answering the file dialog with no file leaves the window without a sheet, which is why
        // btnImp is still disabled afterwards.
        prompter->answerFile({});
        w.btnOpenClick();
        EXPECT_EQ(prompter->last().kind, "openFile");
        EXPECT_EQ(prompter->last().text, QString::fromUtf8(c.filter));
        EXPECT_FALSE(w.btnImp->isEnabled());
        EXPECT_TRUE(w.chkDefaultSender->isChecked());
        // 21 is also the count ImportMapping::items() reports in WaybillImportTest.
        EXPECT_EQ(w.valList->rowCount(), 21);
    }
}

TEST_F(TfrmImpTest, OpensThinsMapsAndImportsASheet) {
    TfrmImp w(ImportMapping::Kind::Excel);
    prompter->answerFile(SharedFixture("import/made/waybills-lo.xlsx"));
    w.btnOpenClick();
    // The only sheet opens at once.
    ASSERT_EQ(w.listBoxTab->count(), 1);
    // 31 rows are the title row plus 30 waybills; WaybillImportTest gets 30 imported from the same
    // file once the titles are removed.
    ASSERT_EQ(w.grid->model()->rowCount(), 31);
    EXPECT_EQ(w.lblCount->text(), "共 31 行");
    EXPECT_TRUE(w.btnImp->isEnabled());

    w.grid->setCurrentIndex(w.grid->model()->index(0, 3));
    // A "no" keeps the row; only the second call, answered "yes", removes it, and the count label
    // follows.
    prompter->answerNo();
    w.nDeleteRowClick();
    EXPECT_EQ(w.grid->model()->rowCount(), 31);
    prompter->answerYes();
    w.nDeleteRowClick();
    EXPECT_EQ(prompter->last().text, "确认要删除该行数据不导入吗？");
    EXPECT_EQ(w.grid->model()->rowCount(), 30);
    EXPECT_EQ(w.lblCount->text(), "共 30 行");

    // The grid's menu sets an item to the current column's number.
    w.grid->setCurrentIndex(w.grid->model()->index(0, 3));
    // The grid's column index 3 is zero-based, so the item is set to "4", the one-based number the
    // mapping uses.
    w.nSetColumnClick("收件人姓名");
    EXPECT_EQ(itemValue(w, "收件人姓名"), "4");
    setItem(w, "收件人地址", "5");
    // An edit in the grid is what gets stored; the file stays as it was.
    w.grid->model()->setData(w.grid->model()->index(0, 3), "张伟改");

    // Clearing the record leaves calls() holding just the confirmation and the completion notice
    // of this import.
    prompter->clear();
    prompter->answerYes();
    w.btnImpClick();
    ASSERT_EQ(prompter->calls().size(), 2);
    EXPECT_EQ(prompter->calls()[0].text, "确认要将这些数据导入Tovenmark吗？");
    EXPECT_EQ(prompter->calls()[1].text, "导 入 完 毕 ！");
    EXPECT_EQ(prompter->calls()[1].caption, "提示");
    // All 30 rows left after the deletion are stored, and the first row's name is the edited text
    // rather than the file's.
    EXPECT_EQ(stored(), 30);
    QSqlQuery q = OpenQuery("select toName from expressList order by ID");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "张伟改");
}

// Import without a sheet returns before asking; a declined confirmation stores nothing; a mapping
// value that is not a positive integer raises an error after the "yes", and still nothing is
// stored.
TEST_F(TfrmImpTest, WrongMappingDeclinedQuestionAndEmptyGridStoreNothing) {
    TfrmImp w(ImportMapping::Kind::Excel);
    w.btnImpClick(); // no sheet: not even the question
    EXPECT_TRUE(prompter->calls().isEmpty());
    prompter->answerFile(SharedFixture("import/made/waybills-lo.xls"));
    w.btnOpenClick();
    setItem(w, "收件人姓名", "4");
    prompter->answerNo();
    w.btnImpClick();
    EXPECT_EQ(stored(), 0);

    // "八" is no digit, so the check of the mapping fails before any row is written.
    setItem(w, "收件人邮编", "八");
    prompter->answerYes();
    w.btnImpClick();
    EXPECT_EQ(prompter->last().kind, "error");
    EXPECT_EQ(prompter->last().caption, "错误");
    EXPECT_EQ(prompter->last().text, "Tovenmark项目[收件人邮编]的对应列号输入有误，\r"
                                     "必须是大于0的正整数，如果没有对应列，请留空！");
    EXPECT_EQ(stored(), 0);
}

// With six sheets none opens until one is double-clicked, and row deletion stays disabled while
// the grid is empty. The mapping typed in one Excel window comes back in the next Excel window,
// but not in an Access window.
TEST_F(TfrmImpTest, SeveralSheetsWaitForADoubleClickAndMappingComesBack) {
    {
        TfrmImp w(ImportMapping::Kind::Excel);
        prompter->answerFile(SharedFixture("import/xlsx/easyexcel-multiplesheets.xlsx"));
        w.btnOpenClick();
        EXPECT_EQ(w.listBoxTab->count(), 6);
        EXPECT_EQ(w.grid->model()->rowCount(), 0);
        EXPECT_FALSE(w.nDeleteRow->isEnabled());
        // Index 5 is the sixth sheet, whose first cell identifies it.
        w.listBoxTabDblClick(5);
        EXPECT_EQ(w.grid->model()->data(w.grid->model()->index(0, 0)).toString(), "表6头");
        EXPECT_TRUE(w.nDeleteRow->isEnabled());
        setItem(w, "收件人地址", "3+4");
        // The window is closed here and destroyed at the brace, before a new window of the same
        // kind reads the mapping back.
        w.close();
    }
    TfrmImp again(ImportMapping::Kind::Excel);
    EXPECT_EQ(itemValue(again, "收件人地址"), "3+4");
    TfrmImp access(ImportMapping::Kind::Access);
    EXPECT_EQ(itemValue(access, "收件人地址"), "");
}

// A hidden first sheet still appears in the list, but the current row is 1, and the grid shows
// that visible sheet's single row.
TEST_F(TfrmImpTest, AHiddenFirstSheetIsListedButTheSheetShownOpens) {
    TfrmImp w(ImportMapping::Kind::Excel);
    prompter->answerFile(SourceFile("tests/exchange/files/shown.xlsx"));
    w.btnOpenClick();
    ASSERT_EQ(w.listBoxTab->count(), 2);
    EXPECT_EQ(w.listBoxTab->currentRow(), 1);
    ASSERT_EQ(w.grid->model()->rowCount(), 1);
    // The cell comes back as text with its leading zero.
    EXPECT_EQ(w.grid->model()->data(w.grid->model()->index(0, 3)).toString(), "05718888666");
}

// A workbook that cannot be read throws AppError out of btnOpenClick and leaves the sheet list
// empty. The same window then opens a good file normally.
TEST_F(TfrmImpTest, UnreadableFileSaysWhyAndTheWindowStaysUsable) {
    TfrmImp w(ImportMapping::Kind::Excel);
    prompter->answerFile(BrokenWorkbook(dir.path()));
    EXPECT_THROW(w.btnOpenClick(), AppError);
    EXPECT_EQ(w.listBoxTab->count(), 0);
    prompter->answerFile(SharedFixture("import/made/waybills-lo.xls"));
    w.btnOpenClick();
    EXPECT_EQ(w.grid->model()->rowCount(), 31);

    // Memos a Paradox table keeps in its memo file are reported, not lost silently.
    TfrmImp paradox(ImportMapping::Kind::Paradox);
    // The Paradox table opens with its 20 rows, and the last prompt is a warning about memos kept
    // in the memo file.
    prompter->answerFile(SharedFixture("import/paradox/customer/CUSTOMER.DB"));
    paradox.btnOpenClick();
    EXPECT_EQ(paradox.grid->model()->rowCount(), 20);
    EXPECT_EQ(prompter->last().kind, "warn");
}

// The titles found in a sheet propose a mapping. The mapping imported with a layout is recalled
// for any file with the same titles. A sheet without titles falls back on the mapping kept for the
// kind, which the proposed ones never overwrite.
TEST_F(TfrmImpTest, TitlesProposeTheMappingAndTheLayoutKeepsTheOneImportedWith) {
    ExecSQL("insert into shipType(ID,shipName) values (2,'圆通速递')");
    const QString shop = SourceFile("tests/exchange/files/shop-export.xls");
    TfrmImp w(ImportMapping::Kind::Excel);
    // Set before any sheet is open, so this becomes the kind's mapping for sheets without titles.
    setItem(w, "收件人姓名", "2"); // typed for sheets without titles
    prompter->answerFile(shop);
    w.btnOpenClick();
    // The note and the titles stay in sight but out of the import.
    SheetTableModel* model = qobject_cast<SheetTableModel*>(w.grid->model());
    // Four rows: a note in row 0, the titles in row 1, and two waybills. Only rows from 2 on are
    // marked for import.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_FALSE(model->isImported(0));
    EXPECT_FALSE(model->isImported(1));
    EXPECT_TRUE(model->isImported(2));
    // The vertical header shows the one-based row number followed by the not-imported mark, so row
    // index 1 reads "2 不导入".
    EXPECT_EQ(model->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "2 不导入");
    const struct {
        const char* item;
        const char* column;
    } proposed[] = {{"快递公司", "11"},  {"日期", "12"},      {"单号", "10"},
                    {"收件人姓名", "3"}, {"收件人地址", "6"}, {"收件人电话", "5"},
                    {"收件人手机", "4"}, {"内件说明", "7"},   {"备注", "8"},
                    {"备注二", "9"},     {"客户ID", "2"},     {"目的地", ""}};
    for (const auto& p : proposed)
        EXPECT_EQ(itemValue(w, p.item), p.column) << p.item;
    // The label names the title row by its one-based number, 2.
    EXPECT_EQ(w.lblTitles->text(), "已按第2行的标题填好对应列号，请核对后导入。");
    EXPECT_EQ(stored(), 0); // nothing without 导入

    // The user corrects the notes into one and imports.
    setItem(w, "备注", "8+9");
    setItem(w, "备注二", "");
    prompter->answerYes();
    w.btnImpClick();
    EXPECT_EQ(prompter->last().text, "导 入 完 毕 ！");
    QSqlQuery q = OpenQuery("select shipType,FNo,toName,toMphone,toAdd,innerGoods,FMemo,FMemo2,"
                            "clientID,FDate from expressList order by ID");
    // The shipType values 2 and 1 come from the company names in the sheet. FMemo holds the joined
    // columns 8 and 9, and FMemo2 is empty because its item was cleared.
    const QStringList want[] = {
        {"2", "YT9900000000011", "刘洋", "13900000011", "浙江省杭州市西湖区文三路9号", "连衣裙 M码",
         "周末送赠品", "", "tb_lily", "2024-05-01 10:00:00"},
        {"1", "SF1500000000012", "陈静", "13900000012", "江苏省南京市鼓楼区中山路2号", "保温杯", "",
         "", "tb_mike", "2024-05-01 11:15:00"},
    };
    for (const QStringList& row : want) {
        ASSERT_TRUE(q.next());
        for (int c = 0; c < row.size(); ++c)
            EXPECT_EQ(q.value(c).toString(), row[c]) << c;
    }
    EXPECT_FALSE(q.next());

    // The same layout under another name gets the corrected mapping back.
    const QString copy = dir.path() + "/订单-第二天.xls";
    ASSERT_TRUE(QFile::copy(shop, copy));
    prompter->answerFile(copy);
    w.btnOpenClick();
    EXPECT_EQ(itemValue(w, "备注"), "8+9");
    EXPECT_EQ(itemValue(w, "备注二"), "");
    EXPECT_EQ(w.lblTitles->text(), "已按第2行的标题取回上次导入时的对应列号，请核对。");

    // A sheet without titles gets the mapping typed for such sheets, which
    // is what the kind keeps.
    prompter->answerFile(SourceFile("tests/exchange/files/shown.xlsx"));
    // This sheet has no titles, so the window shows the kind's mapping: name column 2 and no
    // notes.
    w.btnOpenClick();
    EXPECT_EQ(itemValue(w, "收件人姓名"), "2");
    EXPECT_EQ(itemValue(w, "备注"), "");
    EXPECT_TRUE(w.lblTitles->text().isEmpty());
    // The pointer fetched for the first sheet is still used here, so the test relies on the window
    // keeping one model across opens. Row 0 of an untitled sheet is imported.
    EXPECT_TRUE(model->isImported(0));
    prompter->answerFile(copy);
    w.btnOpenClick();
    w.close();
    // Reopening the titled copy and closing leaves the kind's stored mapping as the single typed
    // item. The mapping proposed for a layout is kept apart from it.
    EXPECT_EQ(ImportMapping::load(ImportMapping::Kind::Excel).assignments(),
              QStringList{"收件人姓名=2"});
}

// nSkipRowClick toggles a row's import mark. Row 0 starts out unmarked because it holds the
// titles. Skipping row 3 and taking row 0 back in leaves 30 of 31 rows. Deleting row 0 shifts the
// skipped mark from row 3 to row 2 and leaves 29.
TEST_F(TfrmImpTest, ARowTakenOutOfTheImportCanBeTakenBackIn) {
    TfrmImp w(ImportMapping::Kind::Excel);
    prompter->answerFile(SharedFixture("import/made/waybills-lo.xls"));
    w.btnOpenClick();
    SheetTableModel* model = qobject_cast<SheetTableModel*>(w.grid->model());
    w.grid->setCurrentIndex(model->index(3, 0));
    w.nSkipRowClick();
    EXPECT_FALSE(model->isImported(3));
    w.grid->setCurrentIndex(model->index(0, 0));
    w.nSkipRowClick(); // the title row comes back in, as the user wants
    EXPECT_TRUE(model->isImported(0));
    EXPECT_EQ(model->importedRows().rows.size(), 30);
    // Removing a row keeps the marks with their rows.
    w.grid->setCurrentIndex(model->index(0, 0));
    prompter->answerYes();
    w.nDeleteRowClick();
    EXPECT_FALSE(model->isImported(2));
    EXPECT_EQ(model->importedRows().rows.size(), 29);
}

} // namespace
