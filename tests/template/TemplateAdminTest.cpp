/*
 * Drives the template administration window through its buttons, with every prompt answered or
 * cancelled by the scripted prompter instead of a real dialog. The fixture stores one fully
 * designed template with page settings and one empty template, then opens the window so its list
 * holds both. Each test queues answers, clicks a button, then checks the prompts shown, the list,
 * changed() and the rows left in the database through TemplateDb. Messages are compared as
 * "kind|caption|text" through told().
 */
#include "TemplateDb.h"
#include "TemplateSamples.h"

#include "core/RowsetXml.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"
#include "waybills/templates/TfrmPrintFormtAdmin.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window over two templates: "顺丰" with every element kind and page
// settings, "圆通" never designed.
class TemplateAdmin : public ::testing::Test {
protected:
    void SetUp() override {
        sf = TemplateStore::create("顺丰");
        Template t = RichTemplate(WriteSamplePicture(db.dir.file("logo.jpg")));
        // elementCount compares upper(FCode) with an upper-cased code, so storing the code
        // upper-cased keeps the two sides equal.
        t.code = TemplateStore::codeFor(sf).toUpper();
        TemplateStore::save(t);
        TemplatePageSettings s;
        s.printerName = "Office";
        TemplateStore::writePageSettings(t.code, s);
        TemplateStore::create("圆通");
        // The window is built last, after both templates exist, so its list already holds both.
        window = std::make_unique<TfrmPrintFormtAdmin>();
    }

    QStringList names() const {
        QStringList out;
        for (int i = 0; i < window->ListBox->count(); ++i)
            out << window->ListBox->item(i)->text();
        return out;
    }
    // Exactly one item must match. The ASSERT leaves only this helper, so the calling test keeps
    // running after a failed select.
    void select(const QString& name) {
        const auto items = window->ListBox->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        window->ListBox->setCurrentItem(items.first());
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static int elementCount(int id) {
        return TemplateDb::count("select count(*) from ppvchfmt where upper(FCode)=?",
                                 {TemplateStore::codeFor(id).toUpper()});
    }
    // What the last box said, as "kind|caption|text".
    QString told() const {
        // Assumes at least one prompt was recorded since the last clear.
        const auto& c = prompts->last();
        return c.kind + u'|' + c.caption + u'|' + c.text;
    }

    // Members are destroyed in reverse order, so the window goes before the prompter guard and
    // before the database it reads.
    TemplateDb db;
    PrompterGuard prompts;
    QTemporaryDir out;
    std::unique_ptr<TfrmPrintFormtAdmin> window;
    int sf = 0;
};

// With nothing selected, only New and Import are usable. Selecting any template enables the rest.
TEST_F(TemplateAdmin, SelectionButtonsNeedATemplate) {
    EXPECT_EQ(window->windowTitle(), "打印格式管理");
    EXPECT_EQ(names(), QStringList({"顺丰", "圆通"}));
    const QList<QPushButton*> needSelection{window->btnReName, window->btnCopy, window->btnDel,
                                            window->btnDefault, window->btnExp};
    for (QPushButton* b : needSelection)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(window->btnNew->isEnabled());
    EXPECT_TRUE(window->btmImp->isEnabled());
    select("圆通");
    for (QPushButton* b : needSelection)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// A window that can be resized gets the window manager's resize bar, an
// empty strip along its bottom edge.
TEST_F(TemplateAdmin, WindowKeepsItsSize) {
    window->show();
    // Equal minimum and maximum sizes fix the window's size.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_GE(window->ListBox->height(), 260);
}

// New, rename and copy ask for a name in a box captioned with the button's
// hint, preset with the selected name; a blank or taken name is refused.
TEST_F(TemplateAdmin, NamesAreAskedForCheckedAndStoredAsTyped) {
    const QString duplicate = "warn|Morrowin软件|格式名称重复！";
    const QString blank = "warn|Morrowin软件|请输入相关内容！";
    QPushButton* const add = window->btnNew;
    QPushButton* const rename = window->btnReName;
    QPushButton* const copy = window->btnCopy;
    const QStringList two{"顺丰", "圆通"};
    const QStringList three{"顺丰", "圆通", "O'Brien 快递"};
    const QStringList renamed{"顺丰", "中通", "O'Brien 快递"};
    const QStringList four{"顺丰", "中通", "O'Brien 快递", "顺丰 副本"};
    // The cases run in order, and each starts from the list the previous case left. For example,
    // typing " O'Brien 快递 " adds "O'Brien 快递" trimmed, renaming to "中通" keeps the item in its
    // place, and the copy is appended at the end.
    const struct Case {
        QPushButton* button;
        QString selected;
        QString answer; // null: the box is cancelled
        QString error;
        QStringList after;
    } cases[] = {
        {add, "", QString(), "", two},
        {add, "", " O'Brien 快递 ", "", three},
        {add, "", "顺丰", duplicate, three},
        {add, "", "  ", blank, three},
        {rename, "圆通", "O'Brien 快递", duplicate, three},
        {rename, "圆通", "中通", "", renamed},
        {copy, "中通", "O'Brien 快递", duplicate, renamed},
        {copy, "顺丰", "顺丰 副本", "", four},
    };
    const QHash<QPushButton*, QString> captions{
        {add, "增加一种新的打印格式"},
        {rename, "更改打印格式名称"},
        {copy, "复制当前格式并产生一个新的格式"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        if (!c.selected.isEmpty())
            select(c.selected);
        // With no answer queued, the text box counts as cancelled. Answers queued before clear()
        // are still used, because clear() only empties the call log.
        if (!c.answer.isNull())
            prompts->answerText(c.answer);
        prompts->clear();
        click(c.button);
        ASSERT_FALSE(prompts->calls().isEmpty());
        const auto& asked = prompts->calls().first();
        EXPECT_EQ(asked.kind, "getText");
        EXPECT_EQ(asked.caption, captions.value(c.button));
        EXPECT_EQ(asked.text, "新格式名称：");
        // The box is preset with the selected name. It is empty in the New cases, which run before
        // anything is selected.
        EXPECT_EQ(asked.initial, c.selected);
        // A refused name brings a second box, the warning. An accepted or cancelled name shows
        // only the text box.
        EXPECT_EQ(prompts->calls().size(), c.error.isEmpty() ? 1 : 2);
        if (!c.error.isEmpty())
            EXPECT_EQ(told(), c.error);
        EXPECT_EQ(names(), c.after);
    }
    EXPECT_TRUE(window->changed());
    EXPECT_EQ(window->ListBox->currentItem()->text(), "顺丰 副本") << "the new copy is selected";
    EXPECT_GT(TemplateStore::idByName("O'Brien 快递"), 0);
    const int copied = TemplateStore::idByName("顺丰 副本");
    // The copy carries as many element rows as its source, and more than none.
    EXPECT_EQ(elementCount(copied), elementCount(sf));
    EXPECT_GT(elementCount(copied), 0);
}

TEST_F(TemplateAdmin, RenamingToTheSameNameChangesNothing) {
    select("圆通");
    // The trailing space is trimmed, which leaves the current name, so nothing is renamed, no
    // warning is shown and changed() stays false.
    prompts->answerText("圆通 ");
    click(window->btnReName);
    EXPECT_FALSE(window->changed());
    EXPECT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(names(), QStringList({"顺丰", "圆通"}));
}

TEST_F(TemplateAdmin, DeleteAsksFirstAndTakesEveryRowOfTheTemplate) {
    select("顺丰");
    // No answer is queued, so the question is declined and nothing is deleted.
    click(window->btnDel);
    EXPECT_EQ(told(), "ask|询问|确认要删除当前打印格式吗？删除后将不可恢复。");
    EXPECT_EQ(names(), QStringList({"顺丰", "圆通"}));
    EXPECT_FALSE(window->changed());

    prompts->answerYes();
    click(window->btnDel);
    EXPECT_EQ(names(), QStringList({"圆通"}));
    EXPECT_TRUE(window->changed());
    EXPECT_FALSE(window->btnDel->isEnabled());
    EXPECT_EQ(elementCount(sf), 0);
    // The page-settings rows, kept under the template's settings flag, are removed as well.
    EXPECT_EQ(TemplateDb::count("select count(*) from pppgsets where FFlag=?",
                                {TemplateStore::settingsFlag(TemplateStore::codeFor(sf))}),
              0);
}

TEST_F(TemplateAdmin, DefaultIsMarkedAndShownInBold) {
    // Marking 圆通 must also unmark 顺丰. This is shown by the single-default count and by the plain
    // font when 顺丰 is selected again.
    TemplateStore::setDefault(sf);
    select("圆通");
    EXPECT_FALSE(window->btnDefault->font().bold());
    click(window->btnDefault);
    EXPECT_TRUE(window->btnDefault->font().bold());
    EXPECT_TRUE(window->changed());
    // count() returns the first column of the first row, so here it reads the default template's
    // ID.
    EXPECT_EQ(TemplateDb::count("select ID from fmtType where isDefault=1"),
              TemplateStore::idByName("圆通"));
    EXPECT_EQ(TemplateDb::count("select count(*) from fmtType where isDefault=1"), 1);
    select("顺丰");
    EXPECT_FALSE(window->btnDefault->font().bold());
}

// Export and import through their dialogs, with every message on the way.
TEST_F(TemplateAdmin, ExportAndImportTellWhatHappened) {
    select("圆通");
    click(window->btnExp);
    EXPECT_EQ(told(), "message|无数据|该种单据还没有设置格式！");
    EXPECT_EQ(prompts->last().icon, Prompter::Icon::Information);
    EXPECT_EQ(prompts->calls().size(), 1) << "no dialog for a template without rows";

    select("顺丰");
    prompts->clear();
    // No file is queued, so the save dialog is cancelled and the folder stays empty. The dialog is
    // preset with the template's name and filters on *.tvf.
    click(window->btnExp); // cancelled
    EXPECT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->last().kind, "saveFile");
    EXPECT_EQ(prompts->last().text, "*.tvf|*.tvf");
    EXPECT_EQ(prompts->last().initial, "顺丰");
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    const QString file = out.filePath("快递A.tvf");
    // The answer has no extension. Export adds .tvf, so the file to check is 快递A.tvf, and the
    // message shows it with native separators.
    prompts->answerFile(out.filePath("快递A"));
    click(window->btnExp);
    EXPECT_EQ(told(),
              "inform|系统提示|打印格式导出成功，文件保存在：\r" + QDir::toNativeSeparators(file));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(window->changed());

    // Cancelling the dialog or the question imports nothing.
    prompts->clear();
    // Three clicks follow. With no file queued, the open dialog is cancelled. With a file but no
    // yes, the question is declined. With a file and a yes, the template is imported under the
    // file's base name.
    click(window->btmImp);
    EXPECT_EQ(prompts->last().kind, "openFile");
    EXPECT_EQ(prompts->last().text, "*.tvf|*.tvf");
    prompts->answerFile(file);
    click(window->btmImp);
    EXPECT_EQ(told(),
              "ask|询问|请注意：\r在导入时，会将文件名作为新的格式名称，\r如果与现有格式名称"
              "重复，请更名后再导入！\r确实要导入选择的打印格式吗？");
    EXPECT_EQ(names(), QStringList({"顺丰", "圆通"}));

    prompts->answerFile(file);
    prompts->answerYes();
    click(window->btmImp);
    EXPECT_EQ(told(), "inform|系统提示|打印格式导入成功，请自行更改纸张大小及页边距。");
    EXPECT_EQ(names(), QStringList({"顺丰", "圆通", "快递A"}));
    EXPECT_TRUE(window->changed());
    EXPECT_EQ(elementCount(TemplateStore::idByName("快递A")), elementCount(sf));

    // Files that are refused leave the list as it is.
    RowsetXml empty = RowsetXml::readFile(file);
    empty.rows.clear();
    empty.writeFile(out.filePath("空.tvf"));
    const QString longName = out.filePath(QString(26, QChar(0x4E2D)) + ".tvf"); // 52 bytes
    ASSERT_TRUE(QFile::copy(file, longName));
    QFile junk(out.filePath("坏.TVF"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("<xml/>");
    junk.close();
    const struct {
        QString file;
        QString told;
    } refused[] = {
        {file, "warn|Morrowin软件|该种格式名称已存在，请把文件更名后再导入！"},
        {longName, "warn|Morrowin软件|文件名不允许超过50个字节长度！"},
        {out.filePath("空.tvf"), "message|无数据|所选文件中没有打印格式数据！"},
        {junk.fileName(), "warn|Morrowin软件|文件格式不正确或已被破坏，无法导入！"},
        {out.filePath("无此文件.tvf"), "warn|Morrowin软件|文件格式不正确或已被破坏，无法导入！"},
    };
    for (const auto& r : refused) {
        prompts->answerFile(r.file);
        prompts->answerYes();
        click(window->btmImp);
        EXPECT_EQ(told(), r.told) << r.file.toStdString();
    }
    EXPECT_EQ(names(), QStringList({"顺丰", "圆通", "快递A"}));
    EXPECT_EQ(TemplateStore::list().size(), 3);
}

} // namespace
