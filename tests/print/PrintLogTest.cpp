/*
 * Checks the print log that printing writes to printLog. A job that reaches its file writes one
 * row per waybill with its time, template, target and copies. Previews and jobs that never reach
 * their file write none. --unprinted picks only waybills without rows, and export-xml leaves the
 * log behind. The fixture closes the connection after seeding so the command line opens the
 * database itself; logRows, and any direct use of the store, must reopen it and close it again.
 * The three waybills' dates are out of number order, so number order and date order differ.
 */
#include "PrintFixture.h"

#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"
#include "waybills/logic/WaybillEditor.h"
#include "waybills/logic/WaybillPrinting.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One printLog row as logRows reads it, with the fields in the query's column order.
struct LogRow {
    int waybill = 0;
    QDateTime time;
    QString templateName;
    QString target;
    int copies = 0;
};

// A program folder with a template and three waybills; the connection is
// closed, so the command line runs as it would beside the window.
class PrintLog : public ::testing::Test {
protected:
    void SetUp() override {
        // storeTemplate returns a code, so the ID is found through the template's name;
        // printEditor takes the ID.
        templateId = TemplateStore::idByName(TemplateStore::nameOf(
            db.storeTemplate(QStringLiteral("顺丰"),
                             {QStringLiteral("单号"), QStringLiteral("收件人姓名")}, SmallPage())));
        first = db.addWaybill("SF001", "2026-03-02", "张三");
        second = db.addWaybill("SF002", "2026-03-01", "李四");
        third = db.addWaybill("SF003", "2026-03-03", "王五");
        TdmMain::closeConnection();
    }

    // Rows come in ID order, which is the order they were logged. The connection is opened and
    // closed around the query, so it is not held while a command-line run uses the database.
    QList<LogRow> logRows() const {
        TdmMain::PrepareDatabase();
        QList<LogRow> rows;
        QSqlQuery q = OpenQuery(QStringLiteral(
            "select ListID,FTime,FTemplate,FTarget,FCopies from printLog order by ID"));
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toDateTime(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toInt()});
        TdmMain::closeConnection();
        return rows;
    }
    static QList<int> waybillsOf(const QList<LogRow>& rows) {
        QList<int> ids;
        for (const LogRow& r : rows)
            ids << r.waybill;
        return ids;
    }
    // Every command-line print here uses the template 顺丰 and writes its PDF to the given path;
    // args choose the waybills.
    CliResult print(const QString& pdf, const QStringList& args) const {
        return RunCli(db.dir.path(), "print",
                      QStringList{"--template", "顺丰", "--pdf", pdf} + args);
    }

    PrintDb db;
    QTemporaryDir out;
    int templateId = 0;
    int first = 0, second = 0, third = 0;
};

// Numbers in the order they appear in the PDF's text.
QStringList numbersIn(const QString& text) {
    QStringList found;
    // Each hit of "SF00" is taken together with the digit after it, and the search resumes past
    // it. "SF003 … SF001" gives {SF003, SF001}; only one-digit suffixes are read whole.
    for (qsizetype at = 0; (at = text.indexOf(QStringLiteral("SF00"), at)) >= 0; at += 5)
        found << text.mid(at, 5);
    return found;
}

} // namespace

// A job that reached its file writes one row per waybill: which waybill,
// when, with which template, where to and how many copies.
TEST_F(PrintLog, AJobThatReachedItsFileLogsEachWaybillOnce) {
    const QString pdf = out.filePath(QStringLiteral("今天.pdf"));
    // The window is widened by a second on each side, so a logged time rounded to whole seconds
    // still falls inside.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const CliResult r = print(pdf, {"--ids", QStringLiteral("%1,%2").arg(third).arg(first)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QList<LogRow> rows = logRows();
    // The IDs were given third before first, and the rows follow that order rather than ID order
    // or date order.
    ASSERT_EQ(waybillsOf(rows), (QList<int>{third, first}));
    for (const LogRow& row : rows) {
        SCOPED_TRACE(row.waybill);
        EXPECT_TRUE(row.time >= before && row.time <= after) << row.time.toString().toStdString();
        // All rows of one job carry the same timestamp.
        EXPECT_EQ(row.time, rows[0].time);
        EXPECT_EQ(row.templateName, QStringLiteral("顺丰"));
        EXPECT_EQ(row.target, pdf);
        EXPECT_EQ(row.copies, 1);
    }
}

// A preview writes nothing, nor does a job whose pages never reach their
// file; a print from the editor logs its waybill like a batch.
TEST_F(PrintLog, PreviewsAndFailedJobsLeaveNoRow) {
    // Both failures happen at the PDF target: a folder that does not exist, and a file-size limit
    // set through FileSizeLimitWrapper(1) that stops the write partway.
    const struct {
        const char* what;
        QString pdf;
        QStringList wrapper;
    } failing[] = {
        {"no such folder", out.filePath(QStringLiteral("无此目录/x.pdf")), {}},
        {"the disk fills up midway", out.filePath(QStringLiteral("满.pdf")),
         FileSizeLimitWrapper(1)},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.what);
        CliStart start;
        start.wrapper = c.wrapper;
        const CliRun r = RunCli(
            {"print", "--app-dir", db.dir.path(), "--template", "顺丰", "--all", "--pdf", c.pdf},
            start);
        // The log is checked after each case, so the second case also shows that the first left
        // nothing behind.
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(logRows().isEmpty());
    }

    // The editor works on the database directly. The connection is reopened here and closed once
    // the editor's scope ends, before logRows opens it again.
    TdmMain::PrepareDatabase();
    {
        PrompterGuard prompts;
        WaybillEditor editor;
        editor.prepare();
        editor.LoadEditRecord(QString::number(second));
        // Preview and Print each write a one-page PDF under its own name, built from the mode's
        // value.
        for (const PrintMode mode : {PrintMode::Preview, PrintMode::Print}) {
            PrintOutput output;
            output.pdfFile = out.filePath(QStringLiteral("editor%1.pdf").arg(int(mode)));
            ASSERT_TRUE(WaybillPrinting::printEditor(editor, templateId, mode, output));
            ASSERT_EQ(PdfPageCount(output.pdfFile), 1);
        }
    }
    TdmMain::closeConnection();
    const QList<LogRow> rows = logRows();
    // Exactly one row for second: the preview logged nothing and the print logged once.
    EXPECT_EQ(waybillsOf(rows), QList<int>{second});
}

// --unprinted prints exactly the waybills without a row, alone or within
// the chosen IDs; with none left it says so and prints nothing.
TEST_F(PrintLog, UnprintedPrintsExactlyTheRest) {
    // Logs first before the cases run. Each case's print adds rows that the next case sees, so the
    // cases must run in this order.
    ASSERT_EQ(print(out.filePath("a.pdf"), {"--ids", QString::number(first)}).exitCode, 0);
    // Traced: only first is logged, so "first,second --unprinted" prints SF002. Then only SF003 is
    // left for --all, and after that nothing remains.
    const struct {
        QStringList args;
        QStringList numbers;
    } cases[] = {
        {{"--ids", QStringLiteral("%1,%2").arg(first).arg(second), "--unprinted"}, {"SF002"}},
        {{"--all", "--unprinted", "--order", "number"}, {"SF003"}},
        {{"--all", "--unprinted"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QString pdf = out.filePath(QStringLiteral("rest%1.pdf").arg(n++));
        const CliResult r = print(pdf, c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // With nothing left to print, the run still exits 0. It writes no file and prints its
        // message on standard output.
        if (c.numbers.isEmpty()) {
            EXPECT_FALSE(QFile::exists(pdf));
            EXPECT_TRUE(r.out.contains(QStringLiteral("没有未打印的运单"))) << r.out.toStdString();
        } else {
            EXPECT_EQ(numbersIn(PdfText(pdf)), c.numbers);
        }
    }
    // The log lists the three waybills in the order the jobs printed them.
    EXPECT_EQ(waybillsOf(logRows()), (QList<int>{first, second, third}));
}

// The log stays with the database it was written in: the exchange file
// carries the waybills without it, so another shop's copies count as not
// yet printed there.
TEST_F(PrintLog, TheExchangeFileLeavesTheLogBehind) {
    // Every waybill is logged before the export, so the file would show log data if export-xml
    // carried any.
    ASSERT_EQ(print(out.filePath("a.pdf"), {"--all"}).exitCode, 0);
    const QString file = out.filePath(QStringLiteral("交换.xml"));
    const CliResult exported = RunCli(db.dir.path(), "export-xml", {file, "--all"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile xml(file);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray text = xml.readAll();
    for (const char* name : {"printLog", "PrintedTimes", "LastPrinted", "FTarget"})
        EXPECT_FALSE(text.contains(name)) << name;

    // Constructing the second folder opens its database, so the connection is closed before
    // import-xml runs on it.
    PrintDb other;
    TdmMain::closeConnection();
    const CliResult imported = RunCli(other.dir.path(), "import-xml", {file});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // Printing there needs a template of the same name. It is stored with the connection reopened,
    // then closed again before the command line runs.
    TdmMain::PrepareDatabase();
    other.storeTemplate(QStringLiteral("顺丰"), {QStringLiteral("单号")}, SmallPage());
    TdmMain::closeConnection();
    const QString pdf = out.filePath(QStringLiteral("there.pdf"));
    const CliResult r =
        RunCli(other.dir.path(), "print",
               {"--template", "顺丰", "--all", "--unprinted", "--order", "number", "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // All three print in number order, although each was already logged in the first database.
    EXPECT_EQ(numbersIn(PdfText(pdf)), (QStringList{"SF001", "SF002", "SF003"}));
}
