#include "exchange/windows/TfrmImp.h"
#include "ImportFixtures.h"
#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCheckBox>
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

    static int stored() {
        QSqlQuery q = OpenQuery("select count(*) from expressList");
        return q.next() ? q.value(0).toInt() : -1;
    }
    static void setItem(TfrmImp& w, const QString& item, const QString& value) {
        for (int i = 0; i < w.valList->rowCount(); ++i)
            if (w.valList->item(i, 0)->text() == item)
                w.valList->item(i, 1)->setText(value);
    }
    static QString itemValue(TfrmImp& w, const QString& item) {
        for (int i = 0; i < w.valList->rowCount(); ++i)
            if (w.valList->item(i, 0)->text() == item)
                return w.valList->item(i, 1)->text();
        return "?";
    }

    TempAppDir dir;
    PrompterGuard prompter;
};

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
        prompter->answerFile({});
        w.btnOpenClick();
        EXPECT_EQ(prompter->last().kind, "openFile");
        EXPECT_EQ(prompter->last().text, QString::fromUtf8(c.filter));
        EXPECT_FALSE(w.btnImp->isEnabled());
        EXPECT_TRUE(w.chkDefaultSender->isChecked());
        EXPECT_EQ(w.valList->rowCount(), 21);
    }
}

TEST_F(TfrmImpTest, OpensThinsMapsAndImportsASheet) {
    TfrmImp w(ImportMapping::Kind::Excel);
    prompter->answerFile(SharedFixture("import/made/waybills-lo.xlsx"));
    w.btnOpenClick();
    // The only sheet opens at once; its title row is data like any other.
    ASSERT_EQ(w.listBoxTab->count(), 1);
    ASSERT_EQ(w.grid->model()->rowCount(), 31);
    EXPECT_EQ(w.lblCount->text(), "共 31 行");
    EXPECT_TRUE(w.btnImp->isEnabled());

    w.grid->setCurrentIndex(w.grid->model()->index(0, 3));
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
    w.nSetColumnClick("收件人姓名");
    EXPECT_EQ(itemValue(w, "收件人姓名"), "4");
    setItem(w, "收件人地址", "5");
    // An edit in the grid is what gets stored; the file stays as it was.
    w.grid->model()->setData(w.grid->model()->index(0, 3), "张伟改");

    prompter->clear();
    prompter->answerYes();
    w.btnImpClick();
    ASSERT_EQ(prompter->calls().size(), 2);
    EXPECT_EQ(prompter->calls()[0].text, "确认要将这些数据导入Tovenmark吗？");
    EXPECT_EQ(prompter->calls()[1].text, "导 入 完 毕 ！");
    EXPECT_EQ(prompter->calls()[1].caption, "提示");
    EXPECT_EQ(stored(), 30);
    QSqlQuery q = OpenQuery("select toName from expressList order by ID");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "张伟改");
}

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

    setItem(w, "收件人邮编", "八");
    prompter->answerYes();
    w.btnImpClick();
    EXPECT_EQ(prompter->last().kind, "error");
    EXPECT_EQ(prompter->last().caption, "错误");
    EXPECT_EQ(prompter->last().text, "Tovenmark项目[收件人邮编]的对应列号输入有误，\r"
                                     "必须是大于0的正整数，如果没有对应列，请留空！");
    EXPECT_EQ(stored(), 0);
}

TEST_F(TfrmImpTest, SeveralSheetsWaitForADoubleClickAndMappingComesBack) {
    {
        TfrmImp w(ImportMapping::Kind::Excel);
        prompter->answerFile(SharedFixture("import/xlsx/easyexcel-multiplesheets.xlsx"));
        w.btnOpenClick();
        EXPECT_EQ(w.listBoxTab->count(), 6);
        EXPECT_EQ(w.grid->model()->rowCount(), 0);
        EXPECT_FALSE(w.nDeleteRow->isEnabled());
        w.listBoxTabDblClick(5);
        EXPECT_EQ(w.grid->model()->data(w.grid->model()->index(0, 0)).toString(), "表6头");
        EXPECT_TRUE(w.nDeleteRow->isEnabled());
        setItem(w, "收件人地址", "3+4");
        w.close();
    }
    TfrmImp again(ImportMapping::Kind::Excel);
    EXPECT_EQ(itemValue(again, "收件人地址"), "3+4");
    TfrmImp access(ImportMapping::Kind::Access);
    EXPECT_EQ(itemValue(access, "收件人地址"), "");
}

TEST_F(TfrmImpTest, AHiddenFirstSheetIsListedButTheSheetShownOpens) {
    TfrmImp w(ImportMapping::Kind::Excel);
    prompter->answerFile(SourceFile("tests/exchange/files/shown.xlsx"));
    w.btnOpenClick();
    ASSERT_EQ(w.listBoxTab->count(), 2);
    EXPECT_EQ(w.listBoxTab->currentRow(), 1);
    ASSERT_EQ(w.grid->model()->rowCount(), 1);
    EXPECT_EQ(w.grid->model()->data(w.grid->model()->index(0, 3)).toString(), "05718888666");
}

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
    prompter->answerFile(SharedFixture("import/paradox/customer/CUSTOMER.DB"));
    paradox.btnOpenClick();
    EXPECT_EQ(paradox.grid->model()->rowCount(), 20);
    EXPECT_EQ(prompter->last().kind, "warn");
}

} // namespace
