/*
 * Drives the browse page of the waybill window offscreen, reading what the grid, filter list and
 * footer show and what the database holds after each action. SetUp adds a user fee column and an
 * example print template, plus five waybills whose numbers run in a different order than their
 * dates. open() builds a fresh window and switches it to the browse page before the page and grid
 * are looked up. BrowsePage's static hooks (OpenUrl, Output, ExportForOthers, ImportWaybills) let
 * tests catch opened URLs and send printing to a PDF; TearDown resets them after destroying the
 * window. PdfText reads that PDF back.
 */
#include "EditorFixture.h"

#include "core/SqlSavepoint.h"
#include "printing/template/ExampleTemplate.h"
#include "printing/template/TemplateStore.h"
#include "waybills/TfrmBillList.h"
#include "waybills/browse/BrowsePage.h"
#include "waybills/exchange/WaybillExchangeActions.h"
#include "waybills/logic/WaybillPrinting.h"
#include "widgets/DataSetModel.h"
#include "widgets/GridFooter.h"
#include "widgets/SortGridByTitle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Runs pdftotext with -layout, writing the text to standard output ("-"), and waits up to a
// minute. Each page ends in a form feed, which the tests count to get the page count.
QString PdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The browse page of the waybill window, driven offscreen as a shop keeper
// does, with every message answered from the script.
class BrowsePageTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType,fieldType,"
                "expression) values('expressList','user_fee','运费','Money',0,'')");
        TdmMain::PrepareDatabase();
        // Gives at least one print template for the batch and entry-page printing tests.
        ExampleTemplate::create();
        // Company 1 is inserted directly so it can have a tracking URL prefix and be the default;
        // company 2 has no URL.
        ExecSQLParams("insert into shipType(ID,shipName,traceExpressUrl,isDefault)"
                      " values(1,'顺丰','http://www.sf-express.com/trace?no=',1)",
                      {});
        addCompany(2, "圆通");
        const QDateTime now = QDateTime::currentDateTime();
        // Numbers in another order than dates, to tell the two orders apart.
        add(1, "SF0003", "张三", now, 10.5);
        add(2, "YT0001", "O'Neil", now.addDays(-2), 20);
        add(1, "SF0005", "张三丰", now.addDays(-4), 1000);
        add(1, "SF0002", "李四", now.addDays(-6), 3.25);
        add(2, "YT0004", "王五", now.addDays(-20), 7);
    }
    void TearDown() override {
        // The page's hooks are process-wide: put them back for the next test.
        window.reset();
        BrowsePage::OpenUrl = nullptr;
        BrowsePage::Output = {};
        BrowsePage::ExportForOthers = nullptr;
        BrowsePage::ImportWaybills = nullptr;
        EditorFixture::TearDown();
    }
    int add(int company, const QString& no, const QString& toName, const QDateTime& date,
            double fee) {
        const int id = addWaybill(company, no, toName, date);
        // Each address is the recipient's name followed by "的地址", so printed output can be
        // searched per waybill.
        ExecSQLParams("update expressList set user_fee=?,toAdd=? where ID=?",
                      {fee, toName + "的地址", id});
        return id;
    }
    void open() {
        window = std::make_unique<TfrmBillList>();
        window->resize(1000, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The page and grid exist to be found only after the window is switched to the browse
        // page.
        window->showBrowsePage();
        page = window->findChild<BrowsePage*>();
        ASSERT_NE(page, nullptr);
        grid = find<QTableView>("gridEhList");
    }
    template <class T = QWidget> T* find(const char* name) {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    void chooseField(const QString& caption) {
        auto* combo = find<QComboBox>("comBoxFilter");
        // findText gives -1 for an unknown caption, which leaves the combo with no current field.
        combo->setCurrentIndex(combo->findText(caption));
    }
    // The column of the list by caption, the way the grid shows it.
    QStringList shown(const QString& caption) {
        QStringList texts;
        auto* model = grid->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                column = c;
        EXPECT_GE(column, 0) << caption.toStdString();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, column).data().toString();
        return texts;
    }
    QStringList conditions() {
        QStringList rows;
        auto* list = find<QTreeWidget>("valListFilter");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + "=" + list->topLevelItem(i)->text(1);
        return rows;
    }
    // Takes a field name, not a caption, and returns the footer text under that field's column.
    QString footerUnder(const QString& column) {
        auto* model = qobject_cast<DataSetModel*>(grid->model());
        return window->findChild<GridFooter*>()->text(model->columnOfField(column));
    }
    // A context menu entry, as chosen from the menu.
    void trigger(const QString& text) {
        int found = 0;
        for (QAction* a : page->findChildren<QAction*>())
            if (a->text() == text) {
                a->trigger();
                ++found;
            }
        EXPECT_EQ(found, 1) << text.toStdString();
    }
    // Selects whole rows by selecting column 0 of each with the Rows flag, after clearing any
    // earlier selection.
    void select(const QList<int>& rows) {
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    const QString weekAgo = QDate::currentDate().addDays(-7).toString("yyyy-MM-dd");
    std::unique_ptr<TfrmBillList> window;
    BrowsePage* page = nullptr;
    QTableView* grid = nullptr;
};

TEST_F(BrowsePageTest, FiltersOfEachKindNarrowTheListTogether) {
    open();
    // The last seven days, newest first, with the date condition listed.
    EXPECT_EQ(shown("单号"), QStringList({"SF0003", "YT0001", "SF0005", "SF0002"}));
    EXPECT_EQ(shown("快递公司"), QStringList({"顺丰", "圆通", "顺丰", "顺丰"}));
    EXPECT_EQ(conditions(), QStringList({"日期=>=" + weekAgo}));
    EXPECT_EQ(find<QComboBox>("comBoxFilter")->currentText(), "日期");
    EXPECT_EQ(footerUnder("FNo"), "4");
    // 10.5 + 20 + 1000 + 3.25 = 1033.75, shown with a thousands separator and two decimals.
    EXPECT_EQ(footerUnder("user_fee"), "1,033.75");
    // Re-filter stays disabled while only the default condition is in place.
    EXPECT_FALSE(find<QPushButton>("btnReFilter")->isEnabled());

    // A keyword with an apostrophe is searched for, on top of the period.
    chooseField("收件人姓名");
    // Add stays disabled until a value is typed.
    EXPECT_FALSE(find<QPushButton>("btnAddFilter")->isEnabled());
    find<QLineEdit>("editFilterVal")->setText("O'N");
    click("btnAddFilter");
    EXPECT_EQ(shown("单号"), QStringList({"YT0001"}));
    EXPECT_EQ(conditions(), QStringList({"日期=>=" + weekAgo, "收件人姓名=O'N"}));
    // The value edit is cleared after the condition is added.
    EXPECT_EQ(find<QLineEdit>("editFilterVal")->text(), "");

    // A second keyword for the same field replaces the first.
    find<QLineEdit>("editFilterVal")->setText("张三");
    click("btnAddFilter");
    EXPECT_EQ(shown("单号"), QStringList({"SF0003", "SF0005"}));
    EXPECT_EQ(conditions(), QStringList({"日期=>=" + weekAgo, "收件人姓名=张三"}));

    // A range typed backwards is put in order in its edits too.
    chooseField("运费");
    // 500 then 5: after adding, the edits hold 5 and 500. Of the two 张三 rows, only SF0003 at 10.5
    // lies in that range; SF0005 at 1000 does not.
    find<QDoubleSpinBox>("calcStart")->setValue(500);
    find<QDoubleSpinBox>("calcEnd")->setValue(5);
    click("btnAddFilter");
    EXPECT_EQ(shown("单号"), QStringList({"SF0003"}));
    EXPECT_EQ(conditions().last(), "运费=>=5<=500");
    EXPECT_EQ(footerUnder("user_fee"), "10.50");

    // The whole history, then a swapped period on the dates.
    click("btnClearFilter");
    EXPECT_EQ(shown("单号").size(), 5);
    EXPECT_TRUE(conditions().isEmpty());
    chooseField("日期");
    const QDate today = QDate::currentDate();
    find<QDateEdit>("dtStart")->setDate(today.addDays(-3));
    find<QDateEdit>("dtEnd")->setDate(today.addDays(-30));
    // Three to thirty days back finds SF0005 (-4), SF0002 (-6) and YT0004 (-20); YT0001 at -2 is
    // outside.
    click("btnAddFilter");
    EXPECT_EQ(find<QDateEdit>("dtStart")->date(), today.addDays(-30));
    EXPECT_EQ(find<QDateEdit>("dtEnd")->date(), today.addDays(-3));
    EXPECT_EQ(shown("单号"), QStringList({"SF0005", "SF0002", "YT0004"}));

    // A company, chosen by name, stored by key.
    chooseField("快递公司");
    // With the company field chosen, Add stays disabled until a company is picked.
    EXPECT_FALSE(find<QPushButton>("btnAddFilter")->isEnabled());
    auto* company = find<QComboBox>("comBoxEhFilterVal");
    company->setCurrentIndex(company->findText("圆通"));
    click("btnAddFilter");
    EXPECT_EQ(shown("单号"), QStringList({"YT0004"}));
    EXPECT_EQ(conditions().last(), "快递公司=圆通");

    // Re-filter drops the added conditions and puts back the default week.
    click("btnReFilter");
    EXPECT_EQ(shown("单号").size(), 4);
    EXPECT_EQ(conditions(), QStringList({"日期=>=" + weekAgo}));
}

// The choice to show sender columns, made in one window, is read back by the next window.
TEST_F(BrowsePageTest, SenderColumnsFollowTheBoxAcrossWindows) {
    open();
    auto* model = qobject_cast<DataSetModel*>(grid->model());
    const int sender = model->columnOfField("fromName");
    EXPECT_TRUE(grid->isColumnHidden(sender));
    QTest::mouseClick(find<QCheckBox>("chkShowFormInf"), Qt::LeftButton);
    EXPECT_FALSE(grid->isColumnHidden(sender));
    window.reset();
    open();
    EXPECT_TRUE(find<QCheckBox>("chkShowFormInf")->isChecked());
    model = qobject_cast<DataSetModel*>(grid->model());
    EXPECT_FALSE(grid->isColumnHidden(model->columnOfField("fromName")));
}

TEST_F(BrowsePageTest, DeletingTheSelectionTakesTheGoodsLinesAlong) {
    // Goods lines: two for waybill 1 and one each for waybills 2 and 3; only the one for 3 may
    // survive the delete.
    for (int listId : {1, 1, 2, 3})
        ExecSQLParams("insert into expressDetail(ListID) values(?)", {listId});
    open();
    select({0, 1}); // SF0003 (ID 1) and YT0001 (ID 2)
    // Answered no: nothing is deleted and the question carries the caption "询问".
    prompts->answerNo();
    trigger("删除选中单据");
    EXPECT_EQ(prompts->last().text, "确认要删除选中的单据吗？删除后将不可恢复。");
    EXPECT_EQ(prompts->last().caption, "询问");
    EXPECT_EQ(count("select count(*) from expressList"), 5);

    select({0, 1});
    prompts->answerYes();
    trigger("删除选中单据");
    // Yes deletes both waybills and their three goods lines, keeping the line of waybill 3.
    EXPECT_EQ(count("select count(*) from expressList where ID in (1,2)"), 0);
    EXPECT_EQ(count("select count(*) from expressDetail where ListID in (1,2)"), 0);
    EXPECT_EQ(count("select count(*) from expressDetail"), 1);
    EXPECT_EQ(shown("单号"), QStringList({"SF0005", "SF0002"}));
    // The editor is told that rows went in bulk; the entry-page test shows it keeps typed text
    // despite this flag.
    EXPECT_TRUE(window->editor().BulkChanged);
}

TEST_F(BrowsePageTest, TrackingOpensOnlyWebAddresses) {
    QList<QUrl> opened;
    // Catches URLs instead of opening them, so the test can read what would be opened.
    BrowsePage::OpenUrl = [&](const QUrl& url) { opened << url; };
    open();
    const auto trace = [&](int row) {
        grid->setCurrentIndex(grid->model()->index(row, 0));
        trigger("快件跟踪");
    };
    trace(0); // 顺丰 with its address
    ASSERT_EQ(opened.size(), 1);
    // The company's URL prefix followed by the waybill number.
    EXPECT_EQ(opened[0].toString(), "http://www.sf-express.com/trace?no=SF0003");

    // Company 2 has no URL: nothing opens and the three reasons are shown.
    trace(1); // 圆通 has no address
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(prompts->last().text, "无法跟踪此快件，可能是以下原因：\r1、没有录入快递公司；\r2、"
                                    "没有录入快递单号；\r3、没有为快递公司设置对应的快件跟踪URL。");

    // A file: address is not opened either; the message quotes the address.
    ExecSQL("update shipType set traceExpressUrl='file:///etc/passwd?' where ID=2");
    trace(1);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(prompts->last().text.contains("file:///etc/passwd?"))
        << prompts->last().text.toStdString();
}

TEST_F(BrowsePageTest, BatchPrintByNumberAndOnlyTheSelection) {
    const QList<TemplateEntry> templates = TemplateStore::list();
    ASSERT_FALSE(templates.isEmpty());
    QTemporaryDir out;
    BrowsePage::Output.pdfFile = out.filePath("batch.pdf");
    // Moved to yesterday so all five waybills are in the week.
    ExecSQLParams("update expressList set FDate=? where FNo='YT0004'",
                  {QDateTime::currentDateTime().addDays(-1)});
    open();
    ASSERT_EQ(shown("单号").size(), 5);
    // A sort by a title changes the display only, not the order printed.
    auto* model = qobject_cast<DataSetModel*>(grid->model());
    // Sorts the display by recipient; the print below still follows the waybill numbers.
    SortGridByTitle(grid, model->columnOfField("toName"));
    grid->setCurrentIndex(grid->model()->index(2, 0));
    const QString current = shown("单号")[2];
    QTest::mouseClick(find<QRadioButton>("rbByNumber"), Qt::LeftButton);
    // By number, the expected order is SF0002 李四, SF0003 张三, SF0005 张三丰, YT0001 O'Neil, YT0004 王五;
    // the address positions in the text must rise in that order.
    page->printBatch(templates[0].id);
    const QString text = PdfText(BrowsePage::Output.pdfFile);
    QList<qsizetype> at;
    for (const char* name : {"李四", "张三", "张三丰", "O'Neil", "王五"})
        at << text.indexOf(QString::fromUtf8(name) + "的地址");
    for (qsizetype i = 0; i < at.size(); ++i)
        EXPECT_GE(at[i], 0) << i;
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text.toStdString();
    // One page per waybill.
    EXPECT_EQ(text.count(u'\f'), 5);
    // Printing the batch leaves the data set on the row that was current before.
    EXPECT_EQ(model->dataSet()->value("FNo").toString(), current);

    // Only the selection, and nothing without one.
    QFile::remove(BrowsePage::Output.pdfFile);
    find<QCheckBox>("chkOnlyPrintSelected")->setChecked(true);
    grid->clearSelection();
    // With only-selected checked and no selection, no file is written at all.
    page->printBatch(templates[0].id);
    EXPECT_FALSE(QFile::exists(BrowsePage::Output.pdfFile));
    select({1, 3});
    page->printBatch(templates[0].id);
    EXPECT_EQ(PdfText(BrowsePage::Output.pdfFile).count(u'\f'), 2);
}

// Printing from the entry page saves the new waybill first; the template-setup button does not.
TEST_F(BrowsePageTest, PrintingFromTheEntryPageStoresTheWaybillFirst) {
    QTemporaryDir out;
    BrowsePage::Output.pdfFile = out.filePath("one.pdf");
    open();
    window->showEntryPage();
    WaybillEditor& editor = window->editor();
    editor.append();
    editor.qryEdit().setValue("toName", "赵六");
    // The separators in the address must reach the print as typed.
    editor.qryEdit().setValue("toAdd", "上海|浦东@世纪大道1号");
    const int before = count("select count(*) from expressList");
    QTest::mouseClick(find<QPushButton>("btnPrint"), Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from expressList"), before + 1);
    EXPECT_FALSE(editor.isEditing());
    // After the save the editor shows the stored row, whose ID is the LastSavedID reported.
    EXPECT_EQ(editor.qryEdit().value("ID").toString(), editor.LastSavedID);
    EXPECT_NE(editor.LastSavedID, "-1");
    const QString text = PdfText(BrowsePage::Output.pdfFile);
    EXPECT_TRUE(text.contains("上海|浦东@世纪大道1号")) << text.toStdString();
    EXPECT_TRUE(text.contains("赵六"));

    // Setting up the template prints nothing and stores nothing.
    editor.append();
    editor.qryEdit().setValue("toName", "孙七");
    const int stored = count("select count(*) from expressList");
    QTest::mouseClick(find<QPushButton>("btnSet"), Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from expressList"), stored);
    EXPECT_TRUE(editor.isInserting());
    editor.cancel();

    // Without any template the buttons say where to make one.
    ExecSQL("delete from fmtType");
    window.reset();
    open();
    window->showEntryPage();
    QTest::mouseClick(find<QPushButton>("btnPreview"), Qt::LeftButton);
    EXPECT_EQ(prompts->last().text, "请先进入“管理”界面新增一种打印格式后再做此操作！");
}

TEST_F(BrowsePageTest, ColumnsAreFittedOnlyForShortListsAndTheFirstTwoStay) {
    open();
    QHeaderView* header = grid->horizontalHeader();
    auto* model = qobject_cast<DataSetModel*>(grid->model());
    // With four rows the address column is fitted to its text, away from the default width.
    EXPECT_NE(header->sectionSize(model->columnOfField("toAdd")), header->defaultSectionSize());
    // The company and the number stay in sight over the scrolled columns.
    auto* frozen = find<QTableView>("frozenColumns");
    EXPECT_TRUE(frozen->isVisible());
    // The frozen view covers exactly the first two columns: its width is theirs and column 2 is
    // hidden in it.
    EXPECT_EQ(frozen->width(), grid->columnWidth(0) + grid->columnWidth(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    {
        // The 1000 inserts go in one savepoint, committed at the end.
        SqlSavepoint transaction;
        for (int i = 0; i < 1000; ++i)
            addWaybill(1, QString::number(i), "很长很长很长很长很长的收件人姓名");
        transaction.commit();
    }
    window.reset();
    open();
    model = qobject_cast<DataSetModel*>(grid->model());
    header = grid->horizontalHeader();
    // 4 week rows plus the 1000 new ones, which the week filter also lists; with that many rows
    // the name column keeps the default width.
    EXPECT_EQ(model->rowCount(), 1004);
    EXPECT_EQ(header->sectionSize(model->columnOfField("toName")), header->defaultSectionSize());
}

TEST_F(BrowsePageTest, FindGoesToTheNextRowShowingTheText) {
    open();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    const auto find = [&](const QString& text) {
        // The text is queued as the answer to the find question.
        prompts->answerText(text);
        trigger("查找");
        return shown("单号").at(grid->currentIndex().row());
    };
    // The search starts at the row after the current one: SF0003 is row 0, so the next 张三 match is
    // SF0005 (张三丰). The second search wraps round to SF0003.
    EXPECT_EQ(find("张三"), "SF0005"); // the row after the current one first
    EXPECT_EQ(find("张三"), "SF0003"); // then round from the top
    // Lower-case "o'n" finds O'Neil, so the match ignores case and takes the apostrophe as typed.
    EXPECT_EQ(find("o'n"), "YT0001") << prompts->texts().join("/").toStdString();
    prompts->clear();
    // A failed search keeps the current row and names the text in its message.
    EXPECT_EQ(find("没有的人"), "YT0001");
    EXPECT_EQ(prompts->last().text, "没有找到“没有的人”。");
}

TEST_F(BrowsePageTest, ListsAreNotPrintedWithTemplatesThatExpectGoodsLines) {
    const int plain = TemplateStore::create("无表格");
    const int empty = TemplateStore::create("空表格");
    const int goods = TemplateStore::create("明细表格");
    const auto addRows = [](int id, const QStringList& flags) {
        for (const QString& flag : flags)
            ExecSQLParams("insert into ppvchfmt(FCode,FFlag) values(?,?)",
                          {TemplateStore::codeFor(id).toUpper(), flag});
    };
    addRows(plain, {"0001", "0002"});
    addRows(empty, {"0001", "1001"});
    addRows(goods, {"1001", "2001"});
    QStringList offered;
    for (const TemplateEntry& t : WaybillPrinting::listTemplates())
        offered << t.name;
    EXPECT_TRUE(offered.contains("无表格"));
    EXPECT_TRUE(offered.contains("空表格"));
    // Of the three, only the template holding rows 1001 and 2001 is left out; one with 1001 alone
    // is still offered.
    EXPECT_FALSE(offered.contains("明细表格"));
}

// The exchange file carries what the list shows; an import re-reads the
// list, so the waybills it stored are there when the count is told.
TEST_F(BrowsePageTest, ExchangeEntriesCarryTheListedWaybills) {
    // Sets the page's export and import hooks, which TearDown clears.
    WaybillExchangeActions::WireBrowsePage();
    open();
    EXPECT_EQ(shown("单号").size(), 4) << "the last seven days";
    QTemporaryDir out;
    // The path is given without an extension; the import below reads "listed.xml", so the export
    // adds it.
    prompts->answerFile(out.filePath("listed"));
    trigger("供他人导入");
    EXPECT_EQ(prompts->last().caption, "系统提示");

    // All but YT0001 are deleted, so the import can store the other three again.
    ExecSQL("delete from expressList where FNo<>'YT0001'");
    window->findChild<QPushButton*>("btnRefresh")->click();
    EXPECT_EQ(shown("单号"), QStringList({"YT0001"}));
    prompts->answerFile(out.filePath("listed.xml"));
    // The file holds 4 records; 3 are stored, and YT0001 is skipped because that company and
    // number are already there.
    trigger("导入业务数据");
    EXPECT_EQ(prompts->last().text, "业务数据导入完毕，共有4条记录，导入成功3条记录，\r"
                                    "为避免覆盖，同一快递公司同一单号的记录不会被导入。");
    QStringList listed = shown("单号");
    listed.sort();
    // The import re-read the list, so all four show; sorted because the order is not under test.
    EXPECT_EQ(listed, QStringList({"SF0002", "SF0003", "SF0005", "YT0001"}));
    EXPECT_EQ(count("select count(*) from expressList"), 4);
}

} // namespace

// The list shows which waybills a job reached a printer or file with, and
// when last; it filters on them, and the batch can leave printed ones out.
TEST_F(BrowsePageTest, PrintedMarksFilterAndOnlyUnprintedBatch) {
    const QList<TemplateEntry> templates = TemplateStore::list();
    ASSERT_FALSE(templates.isEmpty());
    QTemporaryDir out;
    BrowsePage::Output.pdfFile = out.filePath("batch.pdf");
    open();
    ASSERT_EQ(shown("单号"), (QStringList{"SF0003", "YT0001", "SF0005", "SF0002"}));
    // No waybill has been printed yet, so both print columns are blank.
    EXPECT_EQ(shown("已打印"), QStringList(4, QString()));
    EXPECT_EQ(shown("最后打印时间"), QStringList(4, QString()));

    const auto batch = [&](int pages) {
        SCOPED_TRACE(pages);
        // The old PDF is removed first, so an absent file proves the batch printed nothing.
        QFile::remove(BrowsePage::Output.pdfFile);
        page->printBatch(templates[0].id);
        if (pages == 0)
            EXPECT_FALSE(QFile::exists(BrowsePage::Output.pdfFile));
        else
            EXPECT_EQ(PdfText(BrowsePage::Output.pdfFile).count(u'\f'), pages);
    };
    find<QCheckBox>("chkOnlyPrintSelected")->setChecked(true);
    // Rows 1 and 3 are YT0001 and SF0002; they get the mark and today's date as last print time.
    select({1, 3});
    batch(2);
    EXPECT_EQ(shown("已打印"), (QStringList{"", "√", "", "√"}));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    for (int row : {1, 3})
        EXPECT_TRUE(shown("最后打印时间")[row].startsWith(today))
            << shown("最后打印时间")[row].toStdString();

    auto* printed = find<QComboBox>("comBoxPrinted");
    const struct {
        const char* choice;
        QStringList numbers;
    } filters[] = {{"未打印", {"SF0003", "SF0005"}},
                   {"已打印", {"YT0001", "SF0002"}},
                   {"全部单据", {"SF0003", "YT0001", "SF0005", "SF0002"}}};
    for (const auto& f : filters) {
        SCOPED_TRACE(f.choice);
        printed->setCurrentIndex(printed->findText(QString::fromUtf8(f.choice)));
        EXPECT_EQ(shown("单号"), f.numbers);
        // A condition is listed only for a choice past index 0; "全部单据" lists none.
        EXPECT_EQ(conditions().contains(QStringLiteral("打印状态=") + QString::fromUtf8(f.choice)),
                  printed->currentIndex() > 0);
    }

    // Only the unprinted of the whole list, then nothing left to print.
    find<QCheckBox>("chkOnlyPrintSelected")->setChecked(false);
    find<QCheckBox>("chkOnlyUnprinted")->setChecked(true);
    // Only-unprinted over the whole list prints SF0003 and SF0005, the two left, and then nothing
    // remains.
    batch(2);
    EXPECT_EQ(shown("已打印"), QStringList(4, "√"));
    batch(0);
    // With nothing left, no file is written and the message says so.
    EXPECT_EQ(prompts->texts().last(), "所选单据都已打印过。");

    // A waybill printed again says how often.
    find<QCheckBox>("chkOnlyUnprinted")->setChecked(false);
    find<QCheckBox>("chkOnlyPrintSelected")->setChecked(true);
    select({0});
    batch(1);
    // Printing SF0003 a second time changes its mark to show the count, "√ 2次".
    EXPECT_EQ(shown("已打印"), (QStringList{"√ 2次", "√", "√", "√"}));
}
