/*
 * Drives PrinterSetup, which puts stored TemplatePageSettings onto a QPrinter, runs a supplied
 * dialog function, and reads the printer's choice back as settings. The fixture fakes a machine
 * with one printer through TemplateJob::installedPrinters. The printer is a PDF printer, so no
 * real device is needed.
 */
#include "designer/PrinterSetup.h"
#include "printing/print/TemplateJob.h"
#include "support/ScriptedPrompter.h"

#include <QPageSize>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

// A machine with one printer; the set-up dialog is a PDF printer the test
// turns as the user would.
class PrinterSetupTest : public ::testing::Test {
protected:
    // The hook is saved before it is replaced, so the destructor can restore it for later tests.
    PrinterSetupTest() : m_saved(TemplateJob::installedPrinters()) {
        TemplateJob::installedPrinters() = [] { return QStringList{QStringLiteral("HP")}; };
        printer.setOutputFormat(QPrinter::PdfFormat);
    }
    ~PrinterSetupTest() override { TemplateJob::installedPrinters() = m_saved; }

    PrompterGuard prompter;
    QPrinter printer;

private:
    std::function<QStringList()> m_saved;
};

// Builds stored page settings from a paper code and sizes given as strings in tenths of a
// millimetre.
TemplatePageSettings stored(const QString& code, const QString& width, const QString& length) {
    TemplatePageSettings s;
    s.paperSize = code;
    s.paperWidth = width;
    s.paperLength = length;
    return s;
}

} // namespace

TEST_F(PrinterSetupTest, StoredPaperGoesToThePrinterAndTheChoiceComesBack) {
    QSizeF seen;
    const auto chooseA5Landscape = [&](QPrinter& p) {
        seen = p.pageLayout().pageSize().size(QPageSize::Millimeter);
        p.setPageSize(QPageSize(QPageSize::A5));
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    const auto result =
        PrinterSetup::run(printer, stored("256", "2300", "1270"), chooseA5Landscape);
    EXPECT_NEAR(seen.width(), 230, 0.5);
    EXPECT_NEAR(seen.height(), 127, 0.5);
    ASSERT_TRUE(result);
    // The chosen A5 landscape comes back as paper code "11" and orientation "1". The stored width
    // is left as it was.
    EXPECT_EQ(result->paperSize, QStringLiteral("11"));
    EXPECT_EQ(result->orientation, QStringLiteral("1"));
    EXPECT_EQ(result->paperWidth, QStringLiteral("2300")) << "sizes are kept for printer papers";

    // A user-defined paper comes back in tenths of a millimetre.
    printer.setPageSize(
        QPageSize(QSizeF(100, 150), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(QPageLayout::Portrait);
    // readBack alone turns a 100 x 150 mm exact page into code "256" with sizes 1000 and 1500.
    const TemplatePageSettings custom = PrinterSetup::readBack(printer, TemplatePageSettings());
    EXPECT_EQ(custom.paperSize, QStringLiteral("256"));
    EXPECT_EQ(custom.paperWidth, QStringLiteral("1000"));
    EXPECT_EQ(custom.paperLength, QStringLiteral("1500"));
    EXPECT_EQ(custom.orientation, QStringLiteral("0"));
}

TEST_F(PrinterSetupTest, RefusalsAndTheirMessages) {
    int dialogs = 0;
    const auto dialog = [&](QPrinter&) {
        ++dialogs;
        return true;
    };
    // A 10 mm wide custom paper is refused before the dialog, with a message.
    EXPECT_FALSE(PrinterSetup::run(printer, stored("256", "100", "2970"), dialog));
    EXPECT_EQ(prompter->last().text,
              QStringLiteral("您还未设置纸张大小或当前打印机不支持该纸张，请重新设置！"));
    EXPECT_EQ(dialogs, 0);

    // A stored code that is no number is reported and read as 0.
    EXPECT_TRUE(PrinterSetup::run(printer, stored("A4?", "2100", "2970"), dialog));
    EXPECT_TRUE(prompter->texts().contains(QStringLiteral("设置不正确，不能读入，请重新设置。")));
    EXPECT_EQ(dialogs, 1);

    TemplateJob::installedPrinters() = [] { return QStringList(); };
    // With no printers installed, run refuses and never calls the dialog.
    EXPECT_FALSE(PrinterSetup::run(printer, stored("9", "", ""), dialog));
    EXPECT_EQ(prompter->last().text,
              QStringLiteral("操作系统没有安装打印机，您必须先安装打印机。"));
    EXPECT_EQ(dialogs, 1);
}
