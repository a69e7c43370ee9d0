/*
 * Checks that a template moved out and back in prints pages identical to before, whether through
 * export-template and import-template or through the administration window's buttons. Pages are
 * compared as rendered pictures, so creation dates do not matter. The fixture extends the stored
 * template with a suffixed label laid out at the bottom and a Code39 barcode that hides its code
 * but adds a check character. Two waybills give a two-page print. Page settings are read before
 * the deletion and written back to the imported template. The connection is opened only around
 * direct store calls.
 */
#include "PrintFixture.h"

#include "core/AppPaths.h"
#include "core/TdmMain.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"
#include "waybills/templates/TfrmPrintFormtAdmin.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A template carries more than the columns other installations know: a
// label's suffix and layout, a barcode's symbology and digits. Moving it
// through an exchange file must print exactly what it printed before.
class TemplateTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        const QString code = db.storeTemplate("顺丰", {"单号", "收件人姓名"}, SmallPage());
        // The template is reloaded by its code and saved again with the extra items, so it keeps
        // the two labels that storeTemplate placed at 0 and 40.
        Template t = TemplateStore::load(code);
        TemplateLabel suffixed;
        suffixed.setRect(QRect(0, 100, 300, 60));
        suffixed.formula = "收件人姓名";
        suffixed.suffixText = "（收）";
        suffixed.layout = TemplateLayout::Bottom;
        suffixed.font.name = "宋体";
        t.add(suffixed);
        TemplateBarcode code39;
        code39.setRect(QRect(0, 180, 260, 70));
        code39.formula = "单号";
        code39.type = BarcodeKind::Code39;
        code39.showCode = false;
        code39.checkChar = true;
        t.add(code39);
        TemplateStore::save(t);
        db.addWaybill("SF001", "2026-03-02", "张三");
        db.addWaybill("SF002", "2026-03-01", "李四");
        templateId = TemplateStore::idByName("顺丰");
        TdmMain::closeConnection();
    }

    CliResult cli(const QString& command, const QStringList& args) {
        return RunCli(db.dir.path(), command, args);
    }
    QString print(const QString& name) {
        const QString pdf = out.filePath(name);
        const CliResult r = cli("print", {"--template", "顺丰", "--all", "--pdf", pdf});
        // The path is returned even when the print failed, so the caller's comparison is what
        // catches it.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return pdf;
    }

    PrintDb db;
    QTemporaryDir out;
    int templateId = 0;
};

TEST_F(TemplateTransfer, ExportedDeletedAndImportedTemplatePrintsTheSame) {
    const QList<QByteArray> before = PdfPagePictures(print("before.pdf"));
    // Two waybills at one copy per sheet give two pages.
    ASSERT_EQ(before.size(), 2);

    // The target is given without an extension; the command appends .tvf and prints the path it
    // wrote.
    const CliResult exported = cli("export-template", {"顺丰", out.filePath("顺丰")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QString file = out.filePath("顺丰.tvf");
    EXPECT_EQ(exported.out.trimmed(), file);

    // Page settings stay with the installation; the importer sets them anew.
    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    const TemplatePageSettings settings =
        TemplateStore::readPageSettings(TemplateStore::codeFor(templateId));
    TemplateStore::remove(templateId);
    TdmMain::closeConnection();

    const CliResult imported = cli("import-template", {file});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out.trimmed(), "顺丰");
    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    // The re-imported template is found by name because its ID is new; it then gets back the page
    // settings saved above.
    TemplateStore::writePageSettings(TemplateStore::codeFor(TemplateStore::idByName("顺丰")),
                                     settings);
    TdmMain::closeConnection();

    EXPECT_EQ(PdfPagePictures(print("after.pdf")), before);

    // The same file again, and under a name of its own.
    const CliResult again = cli("import-template", {file});
    // Importing the same file again while 顺丰 exists exits 1, and the error names both the file and
    // the clash. --name then imports it under a name that contains a quote.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(file));
    EXPECT_TRUE(again.err.contains("该种格式名称已存在，请把文件更名后再导入！"))
        << again.err.toStdString();
    const CliResult renamed = cli("import-template", {file, "--name", "顺丰 O'Brien"});
    EXPECT_EQ(renamed.exitCode, 0) << renamed.err.toStdString();
    EXPECT_EQ(renamed.out.trimmed(), "顺丰 O'Brien");
}

// The same journey through the buttons of the template administration.
TEST_F(TemplateTransfer, TemplateMovedThroughTheAdministrationWindowPrintsTheSame) {
    const QList<QByteArray> before = PdfPagePictures(print("before.pdf"));
    ASSERT_EQ(before.size(), 2);

    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    const TemplatePageSettings settings =
        TemplateStore::readPageSettings(TemplateStore::codeFor(templateId));
    {
        PrompterGuard prompts;
        TfrmPrintFormtAdmin window;
        // Answers are queued before each click in the order the window asks for them: the export
        // file name, the delete confirmation, then the import file name and its confirmation.
        window.ListBox->setCurrentRow(0);
        prompts->answerFile(out.filePath("顺丰"));
        window.btnExp->click();
        prompts->answerYes();
        window.btnDel->click();
        EXPECT_EQ(window.ListBox->count(), 0);
        prompts->answerFile(out.filePath("顺丰.tvf"));
        prompts->answerYes();
        window.btmImp->click();
        EXPECT_EQ(prompts->last().text, "打印格式导入成功，请自行更改纸张大小及页边距。");
    }
    const int imported = TemplateStore::idByName("顺丰");
    // The import adds a new row with an ID above the deleted one, so the settings are written
    // under the new code.
    ASSERT_GT(imported, templateId);
    TemplateStore::writePageSettings(TemplateStore::codeFor(imported), settings);
    TdmMain::closeConnection();

    EXPECT_EQ(PdfPagePictures(print("after.pdf")), before);
}

TEST_F(TemplateTransfer, ErrorsNameTheFileAndChangeNothing) {
    const QString junk = out.filePath("junk.tvf");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Arbitrary bytes, so the run hits the format check rather than a missing-file error.
    f.write("not a recordset");
    f.close();
    struct Case {
        QString command;
        QStringList args;
        int exitCode;
        QString message;
    };
    // Exit code 1 marks a failure on a real argument. Exit code 2 marks a usage error, such as a
    // missing target or a --name with no value. Every case must leave standard output empty.
    const Case cases[] = {
        {"import-template", {junk}, 1, "文件格式不正确或已被破坏，无法导入！"},
        {"import-template", {out.filePath("missing.tvf")}, 1, "missing.tvf"},
        {"export-template", {"圆通", out.filePath("x.tvf")}, 1, "圆通"},
        {"export-template", {"顺丰"}, 2, "用法"},
        {"import-template", {junk, "--name"}, 2, "用法"},
    };
    for (const Case& c : cases) {
        const CliResult r = cli(c.command, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.command.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // The format error also names the file it rejected.
    EXPECT_TRUE(cli("import-template", {junk}).err.contains(junk));
    ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    // Only the fixture's own template remains and no export file appeared, so none of the failed
    // commands changed anything.
    EXPECT_EQ(TemplateStore::list().size(), 1);
    TdmMain::closeConnection();
    EXPECT_FALSE(QFile::exists(out.filePath("x.tvf")));
}

} // namespace
