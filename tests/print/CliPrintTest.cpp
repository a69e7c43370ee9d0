/*
 * Tests the command line's print verb end to end: each test fills a program folder through
 * PrintDb, closes the shared connection, runs the program with RunCli, and then checks the exit
 * code, standard output, standard error and the PDF's pages and text. The fixture stores one
 * template and three waybills whose date order differs from their ID order, so the cases can tell
 * shown order apart from number order. numbersIn reads the waybill numbers back from the PDF text
 * in the order they occur.
 */
#include "PrintFixture.h"

#include "core/TdmMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CliPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // The template shows the number and the receiver's name on SmallPage, and every test in
        // the fixture prints with it under the name 顺丰.
        db.storeTemplate(QStringLiteral("顺丰"),
                         {QStringLiteral("单号"), QStringLiteral("收件人姓名")}, SmallPage());
        // Listed newest first; numbered the other way round.
        first = db.addWaybill("SF001", "2026-03-02", "张三");
        // By date SF003 (03-03) is newest, then SF001 (03-02), then SF002 (03-01), so the shown
        // order is SF003, SF001, SF002 while IDs rise SF001, SF002, SF003.
        second = db.addWaybill("SF002", "2026-03-01", "李四");
        third = db.addWaybill("SF003", "2026-03-03", "王五");
        // The connection is closed before any test runs the program in its own process.
        TdmMain::closeConnection();
    }
    // Joins IDs into the comma list that --ids takes, e.g. {4, 5} gives "4,5".
    QString ids(std::initializer_list<int> list) const {
        QStringList s;
        for (int id : list)
            s << QString::number(id);
        return s.join(u',');
    }

    PrintDb db;
    QTemporaryDir out;
    int first = 0, second = 0, third = 0;
};

// Numbers in the order they appear in the PDF's text.
QStringList numbersIn(const QString& text) {
    QStringList found;
    qsizetype at = 0;
    // Each hit of "SF00" is taken as five characters, which covers only SF000 to SF009 as in this
    // fixture; the search resumes after the match.
    while ((at = text.indexOf(QStringLiteral("SF00"), at)) >= 0) {
        found << text.mid(at, 5);
        at += 5;
    }
    return found;
}

} // namespace

TEST_F(CliPrint, PrintsTheChosenWaybillsInListOrNumberOrder) {
    struct Case {
        QStringList args;
        QStringList numbers;
    };
    // Without --order, the given IDs come out in shown order whatever order they are listed in:
    // second,first,third prints SF003, SF001, SF002.
    const Case cases[] = {
        {{"--ids", ids({first, second})}, {"SF001", "SF002"}},
        {{"--ids", ids({first, second}), "--order", "number"}, {"SF001", "SF002"}},
        {{"--ids", ids({second, first, third})}, {"SF003", "SF001", "SF002"}},
        {{"--all", "--order", "number"}, {"SF001", "SF002", "SF003"}},
        {{"--all", "--order", "shown"}, {"SF003", "SF001", "SF002"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Each case gets its own file name, so a PDF left by an earlier case is never read as this
        // case's output.
        const QString pdf = out.filePath(QStringLiteral("cli%1.pdf").arg(n++));
        const CliResult r = RunCli(db.dir.path(), "print",
                                   QStringList{"--template", "顺丰", "--pdf", pdf} + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // This template prints one page per waybill.
        EXPECT_EQ(PdfPageCount(pdf), c.numbers.size());
        EXPECT_EQ(numbersIn(PdfText(pdf)), c.numbers);
    }
}

TEST_F(CliPrint, ErrorsGoToStandardErrorWithAFailingExit) {
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    const QString pdf = out.filePath(QStringLiteral("never.pdf"));
    // ID 99999 appears in two cases, one expecting the no-data error and one the warning that
    // names it. In these cases exit 2 goes with malformed or conflicting arguments, and exit 1
    // with a template, waybill or printer that is not found.
    const Case cases[] = {
        {{"--template", "圆通", "--all", "--pdf", pdf}, 1, "没有名为“圆通”的模板"},
        {{"--template", "顺丰", "--ids", "99999", "--pdf", pdf},
         1,
         "当前没有任何数据，不能打印或预览！"},
        {{"--template", "顺丰", "--ids", "99999", "--pdf", pdf}, 1, "警告：没有ID为99999的运单"},
        {{"--template", "顺丰", "--ids", "1,x", "--pdf", pdf}, 2, "不是运单ID：x"},
        {{"--template", "顺丰", "--all", "--ids", "1", "--pdf", pdf},
         2,
         "请给出 --ids 或 --all 两者之一"},
        {{"--template", "顺丰", "--all"}, 2, "请给出 --pdf 或 --printer 两者之一"},
        {{"--template", "顺丰", "--all", "--pdf", pdf, "--order", "date"},
         2,
         "--order 只能是 shown 或 number"},
        {{"--template", "顺丰", "--all", "--printer", "无此打印机"},
         1,
         "没有名为“无此打印机”的打印机"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = RunCli(db.dir.path(), "print", c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // No failing case may leave a PDF behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(pdf));
}

// An unknown ID mixed with a known one does not fail the run: it only warns on standard error, and
// the summary counts just the one waybill printed.
TEST_F(CliPrint, AnUnknownIdWarnsAndTheOthersPrint) {
    const QString pdf = out.filePath(QStringLiteral("some.pdf"));
    const CliResult r = RunCli(
        db.dir.path(), "print",
        {"--template", "顺丰", "--pdf", pdf, "--ids", ids({first}) + QStringLiteral(",99999")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("警告：没有ID为99999的运单"))) << r.err.toStdString();
    EXPECT_EQ(numbersIn(PdfText(pdf)), QStringList{"SF001"});
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("已打印1张运单到"))) << r.out.toStdString();
}

// A PDF the disk cannot take is not reported printed: the run fails with
// the reason, and the chosen name holds what it held before (or nothing),
// never a file cut short.
TEST_F(CliPrint, APdfThatCannotBeWrittenFailsAndLeavesTheNameAsItWas) {
    // Holds known content, so the test can check that a failed write over an existing file leaves
    // that file intact.
    const QString earlier = out.filePath(QStringLiteral("上次.pdf"));
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    struct Case {
        const char* what;
        QString pdf;
        QStringList wrapper;
        QString reason;
    };
    // The first three cases run the program under FileSizeLimitWrapper with 1 or 0, and an empty
    // reason checks only the common message prefix. The missing folder runs unwrapped and expects
    // the reason to begin with 文件夹“.
    const Case cases[] = {
        {"the disk fills up midway", out.filePath(QStringLiteral("满.pdf")),
         FileSizeLimitWrapper(1), QString()},
        {"the disk fills up over an earlier file", earlier, FileSizeLimitWrapper(1), QString()},
        {"nothing can be written", out.filePath(QStringLiteral("零.pdf")), FileSizeLimitWrapper(0),
         QString()},
        {"missing folder",
         out.filePath(QStringLiteral("没有/运单.pdf")),
         {},
         QStringLiteral("文件夹“")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CliStart start;
        start.wrapper = c.wrapper;
        const CliRun r =
            RunCli({QStringLiteral("print"), QStringLiteral("--template"), QStringLiteral("顺丰"),
                    QStringLiteral("--all"), QStringLiteral("--pdf"), c.pdf,
                    QStringLiteral("--app-dir"), db.dir.path()},
                   start);
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("无法写入文件“%1”：").arg(c.pdf) + c.reason))
            << r.err.toStdString();
    }
    // Hidden files are listed too, so no temporary or partial file may remain beside the earlier
    // one.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("上次.pdf")});
    QFile kept(earlier);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier");
}

// A long job counts its pages and running sums over the whole job and places
// every waybill once, in order, two copies a sheet.
TEST(CliPrintLongJob, CountsOverTheWholeJob) {
    PrintDb db;
    // Eleven waybills at two a sheet give the six pages asserted below (11 / 2 = 5.5, rounded up
    // to 6).
    db.storeTemplate(QStringLiteral("长单"),
                     {QStringLiteral("单号"), QStringLiteral("'第'+页号+'页'"),
                      QStringLiteral("'累计'+COUNTBYTOTAL()+'张'"), QStringLiteral("收件人姓名")},
                     SmallPage(), 2);
    QStringList numbers;
    for (int i = 1; i <= 11; ++i) {
        numbers << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        db.addWaybill(numbers.last(), "2026-03-02", QStringLiteral("收件人%1").arg(i));
    }
    TdmMain::closeConnection();
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("long.pdf"));
    const CliResult r = RunCli(db.dir.path(), "print",
                               {"--template", "长单", "--all", "--order", "number", "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("已打印11张运单到") + pdf);
    ASSERT_EQ(PdfPageCount(pdf), 6);
    const QString text = PdfText(pdf);
    // 页号 reaches 11 and COUNTBYTOTAL reaches 11 even though only six sheets come out.
    EXPECT_TRUE(text.contains(QStringLiteral("第11页")));
    EXPECT_TRUE(text.contains(QStringLiteral("累计11张")));
    QStringList found;
    const QRegularExpression number(QStringLiteral("P\\d{3}"));
    for (auto m = number.globalMatch(text); m.hasNext();)
        found << m.next().captured();
    EXPECT_EQ(found, numbers);
    // The whole job is drawn with a single font.
    EXPECT_EQ(PdfFonts(pdf).size(), 1);
}
