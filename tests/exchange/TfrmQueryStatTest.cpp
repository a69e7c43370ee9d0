/*
 * Exercises the query window TfrmQueryStat: its default seven-day date condition, sorting by a
 * column title, adding and replacing conditions, keeping the list when the database fails, footer
 * statistics kept between windows, and the footer in the printed preview. SetUp adds companies 1
 * and 2. addWaybill dates each waybill relative to today, so the default period always holds the
 * same rows. The helpers read the listed waybill numbers in query order and pick a filter item by
 * its caption.
 */
#include "exchange/windows/TfrmQueryStat.h"
#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "widgets/GridFooter.h"
#include "widgets/PrintPreviewDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TfrmQueryStatTest : public ::testing::Test {
protected:
    void SetUp() override {
        TdmMain::PrepareDatabase();
        ExecSQL("insert into shipType(ID,shipName) values (1,'顺丰速运')");
        ExecSQL("insert into shipType(ID,shipName) values (2,'圆通速递')");
    }
    void TearDown() override { TdmMain::closeConnection(); }

    static int addWaybill(const QString& no, int daysAgo, const QString& toName, int company = 1,
                          int lines = 0) {
        // Dates relative to today keep the tests independent of the day they run: daysAgo 1 falls
        // inside the default seven days, 20 and 30 fall outside.
        const QString day = QDate::currentDate().addDays(-daysAgo).toString("yyyy-MM-dd 10:00:00");
        ExecSQLParams(
            "insert into expressList(FNo,FDate,toName,shipType,clientID) values (?,?,?,?,?)",
            {no, day, toName, company, "C" + no});
        // The new row's ID is read as max(ID); each detail line refers to it through ListID and is
        // returned to the caller.
        QSqlQuery q = OpenQuery("select max(ID) from expressList");
        q.next();
        for (int i = 0; i < lines; ++i)
            ExecSQLParams("insert into expressDetail(ListID) values (?)", {q.value(0)});
        return q.value(0).toInt();
    }
    static QStringList numbers(TfrmQueryStat& w) {
        QStringList list;
        // One entry per query record, so a waybill with several goods lines appears once per line.
        for (int r = 0; r < w.qryList->recordCount(); ++r)
            list << w.qryList->value(r, w.qryList->fieldIndex("FNo")).toString();
        return list;
    }
    static void choose(TfrmQueryStat& w, const QString& caption) {
        w.comBoxFilter->setCurrentIndex(w.comBoxFilter->findText(caption));
    }

    TempAppDir dir;
    PrompterGuard prompter;
};

// 0001 has three goods lines and so appears three times; 0004, from 20 days ago, is outside the
// default period, which gives five rows. After clearing, all six rows show.
TEST_F(TfrmQueryStatTest, OpensOnTheLastSevenDaysNewestFirstOneRowPerGoodsLine) {
    addWaybill("0001", 1, "张三", 1, 3);
    addWaybill("0002", 1, "李四");
    addWaybill("0003", 0, "王五");
    addWaybill("0004", 20, "赵六");
    TfrmQueryStat w;
    EXPECT_EQ(w.windowTitle(), "查询统计");
    EXPECT_EQ(numbers(w), QStringList({"0003", "0002", "0001", "0001", "0001"}));
    ASSERT_EQ(w.valListFilter->rowCount(), 1);
    EXPECT_EQ(w.valListFilter->item(0, 0)->text(), "日期");
    const QDate today = QDate::currentDate();
    // The default condition reads as ">=" and "<=" with dates, from seven days back to today.
    EXPECT_EQ(w.valListFilter->item(0, 1)->text(), ">=" + today.addDays(-7).toString("yyyy-MM-dd") +
                                                       "<=" + today.toString("yyyy-MM-dd"));
    EXPECT_EQ(w.comBoxFilter->currentText(), "日期");
    // Reset is disabled under the default condition and enabled once the conditions have been
    // cleared.
    EXPECT_FALSE(w.btnReset->isEnabled());
    // Titles are the items' captions; the company shows by name.
    EXPECT_EQ(w.gridEhList->model()->headerData(0, Qt::Horizontal).toString(), "快递公司");
    EXPECT_EQ(w.gridEhList->model()->data(w.gridEhList->model()->index(0, 0)).toString(),
              "顺丰速运");

    // A title click sorts by that column.
    w.gridEhList->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(w.qryList->value(0, w.qryList->fieldIndex("toName")).toString(), "张三");
    EXPECT_EQ(w.qryList->value(4, w.qryList->fieldIndex("toName")).toString(), "王五");

    w.btnClearClick();
    EXPECT_EQ(numbers(w).size(), 6);
    EXPECT_EQ(w.valListFilter->rowCount(), 0);
    EXPECT_TRUE(w.btnReset->isEnabled());
}

// Conditions add up. The keyword 张 keeps 0001, 0002 and 0004. Company 1 then keeps 0001 and 0004.
// A five-day period leaves only 0001, since 0004 is 30 days old.
TEST_F(TfrmQueryStatTest, EveryListedConditionApplies) {
    addWaybill("0001", 1, "张三", 1);
    addWaybill("0002", 2, "张三丰", 2);
    addWaybill("0003", 3, "OBrien", 1);
    addWaybill("0004", 30, "张四", 1);
    TfrmQueryStat w;
    w.btnClearClick();

    choose(w, "收件人姓名");
    w.editFilterVal->setText("张");
    ASSERT_TRUE(w.btnAdd->isEnabled());
    w.btnAddClick();
    EXPECT_EQ(numbers(w), QStringList({"0001", "0002", "0004"}));
    EXPECT_TRUE(w.editFilterVal->text().isEmpty());

    choose(w, "快递公司");
    w.comBoxShipType->setCurrentIndex(w.comBoxShipType->findText("顺丰速运"));
    w.btnAddClick();
    EXPECT_EQ(numbers(w), QStringList({"0001", "0004"}));

    // A period entered backwards is turned round; it narrows what is listed.
    choose(w, "日期");
    w.dateStart->setDate(QDate::currentDate());
    // The end is earlier than the start; after the swap the period runs from five days ago to
    // today.
    w.dateEnd->setDate(QDate::currentDate().addDays(-5));
    w.btnAddClick();
    EXPECT_EQ(numbers(w), QStringList({"0001"}));
    EXPECT_EQ(w.valListFilter->rowCount(), 3);

    // A new keyword for the same item replaces the earlier one; apostrophes
    // are left out of it.
    choose(w, "收件人姓名");
    // The new name keyword replaces 张 in the first condition row and loses its apostrophe. OBrien
    // is company 1 and three days old, so it passes the other two conditions.
    w.editFilterVal->setText("O'Bri");
    w.btnAddClick();
    EXPECT_EQ(numbers(w), QStringList({"0003"}));
    EXPECT_EQ(w.valListFilter->rowCount(), 3);
    EXPECT_EQ(w.valListFilter->item(0, 1)->text(), "OBri");
}

// Dropping expressDetail makes the list query fail. An error is shown, the old rows stay, and the
// failing condition is not added, so only the date row remains. Clearing fails the same way and
// changes nothing.
TEST_F(TfrmQueryStatTest, ADatabaseErrorIsShownAndTheListStays) {
    addWaybill("0001", 1, "张三");
    TfrmQueryStat w;
    ExecSQL("drop table expressDetail");
    choose(w, "收件人姓名");
    w.editFilterVal->setText("张");
    w.btnAddClick();
    EXPECT_EQ(prompter->last().kind, "error");
    EXPECT_EQ(numbers(w), QStringList({"0001"}));
    // The condition that failed is not listed as if it applied.
    EXPECT_EQ(w.valListFilter->rowCount(), 1);
    w.btnClearClick();
    EXPECT_EQ(numbers(w), QStringList({"0001"}));
    EXPECT_EQ(w.valListFilter->rowCount(), 1);
}

// The footer offers a statistic per column through combo boxes named after the field. A choice
// made in one window comes back in the next. Over companies 1, 2 and 2, choice "1" gives 5, the
// sum 1+2+2, and choice "2" gives 5/3, their mean. Choice "3" on the names gives 3, the record
// count.
TEST_F(TfrmQueryStatTest, FooterChoiceShowsItsFigureAndComesBack) {
    addWaybill("0001", 1, "张三", 1);
    addWaybill("0002", 1, "李四", 2);
    addWaybill("0003", 1, "王五", 2);
    {
        TfrmQueryStat w;
        auto* selector = w.gridFooter->findChild<QComboBox*>("comBoxEh_shipType");
        ASSERT_TRUE(selector);
        EXPECT_EQ(selector->count(), 4);
        ASSERT_TRUE(w.gridFooter->findChild<QComboBox*>("comBoxEh_toName"));
        EXPECT_EQ(w.gridFooter->findChild<QComboBox*>("comBoxEh_toName")->count(), 2);
        w.SetFooterChoice("shipType", "1");
        EXPECT_EQ(w.FooterText("shipType"), "5");
        w.SetFooterChoice("toName", "3");
        EXPECT_EQ(w.FooterText("toName"), "3");
    }
    TfrmQueryStat again;
    EXPECT_EQ(again.FooterText("shipType"), "5");
    EXPECT_EQ(again.FooterText("toName"), "3");
    again.SetFooterChoice("shipType", "2");
    // Expected text built with 'g' and 15 significant digits, the same formatting the window is
    // expected to use for the mean.
    EXPECT_EQ(again.FooterText("shipType"), QString::number(5.0 / 3, 'g', 15));
}

// The printed list carries the statistics chosen under the columns, as the
// browse list's footer does on screen.
TEST_F(TfrmQueryStatTest, PreviewShowsTheFooterStatistics) {
    // The check reads the PDF's text through pdftotext, so the test is skipped where that program
    // is not installed.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    addWaybill("0001", 1, "张三", 1);
    addWaybill("0002", 1, "李四", 2);
    TfrmQueryStat w;
    w.SetFooterChoice("toName", "3");
    QTemporaryDir out;
    const QString pdf = out.filePath("preview.pdf");
    // Sends the preview's painting to a PDF file instead of the screen.
    RegisterPrintPreview([&](QPrinter& printer, const QString&, const PrintPreviewPaint& paint) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(printer);
    });
    // A preview window that would wait for a person is closed at once.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible())
                d->reject();
    });
    // Triggers the list menu's preview action by its caption.
    for (QAction* a : w.popList->actions())
        if (a->text() == "预览")
            a->trigger();
    RegisterPrintPreviewDialog();
    QProcess text;
    text.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(-1));
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split('\n');
    const qsizetype at = lines.indexOf(QRegularExpression(".*记录数.*"));
    ASSERT_GE(at, 0) << lines.join('\n').toStdString();
    // The line after the count caption holds 2, one per listed waybill.
    EXPECT_EQ(lines.value(at + 1).simplified(), "2");
}

} // namespace
