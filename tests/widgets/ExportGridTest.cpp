/*
 * Tests ExportGrid and WriteGridFile on a GridFixture table. Each format is written through a
 * scripted save dialog and read back: text and CSV cell by cell, HTML and RTF by their markup, the
 * workbook by its header and, with a model of its own, by its date cells. Other tests cover a
 * cancelled dialog, a folder that does not exist and a disk that fills up, all of which must leave
 * no file at the chosen name. A last test converts every format to PDF with LibreOffice, when it
 * is installed, and looks for the grid's text there.
 */
#include "GridFixture.h"

#include "exchange/readers/SheetReader.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompter.h"
#include "widgets/ExportGrid.h"
#include "widgets/GridContent.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Minimal CSV reader (quotes, doubled quotes) to read back what was written.
QList<QStringList> parseCsv(const QString& text, QChar sep) {
    // quoted is true between an opening and a closing quote, where separators and line breaks
    // belong to the field.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote: "a""b" reads a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == sep) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            if (field.endsWith(QLatin1Char('\r')))
                field.chop(1);
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

// The title row followed by every fixture row, as the exports must write them.
QList<QStringList> expectedTable() {
    QList<QStringList> t{GridFixture::titles()};
    for (int r = 0; r < GridFixture::Rows; ++r)
        t << GridFixture::row(r);
    return t;
}

// The whole message: minutes of at least two digits, then two digits of seconds and three of
// milliseconds.
const QRegularExpression Success(
    QStringLiteral("^表格内容已经成功地导出！\\n导出过程耗时：\\d{2,}分\\d{2}秒\\d{3}毫秒。$"));

} // namespace

TEST(ExportGrid, WritesAllRowsAsDisplayedInEachFormat) {
    struct Case {
        ExportType type;
        QString filter;
        QString typed; // what the user typed in the dialog
        QString written;
    };
    // The dialog filter each format shows, the name typed and the name written: the extension is
    // added when missing, and a typed ".html" is kept rather than changed to ".htm".
    const Case cases[] = {
        {ExportType::Text, QStringLiteral("文本文档(*.txt)|*.txt"), "清单", "清单.txt"},
        {ExportType::Csv, QStringLiteral("csv文档(*.csv)|*.csv"), "清单", "清单.csv"},
        {ExportType::Html, QStringLiteral("Html文档(*.htm)|*.htm"), "清单.html", "清单.html"},
        {ExportType::Rtf, QStringLiteral("Rtf文档(*.rtf)|*.rtf"), "清单", "清单.rtf"},
        {ExportType::Excel, QStringLiteral("Excel文档(*.xlsx)|*.xlsx"), "清单", "清单.xlsx"},
    };
    GridFixture grid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        QTemporaryDir dir;
        PrompterGuard p;
        p->answerFile(dir.filePath(c.typed));
        ExportGrid(&grid.view, c.type, QStringLiteral("导出"));
        // Two calls: the save dialog and the closing message.
        ASSERT_EQ(p->calls().size(), 2);
        EXPECT_EQ(p->calls()[0].text, c.filter);
        EXPECT_EQ(p->last().caption, QStringLiteral("系统提示"));
        EXPECT_EQ(p->last().icon, Prompter::Icon::Information);
        EXPECT_TRUE(Success.match(p->last().text).hasMatch()) << p->last().text.toStdString();
        const QString file = dir.filePath(c.written);
        ASSERT_TRUE(QFileInfo::exists(file));
        const QByteArray bytes = readAll(file);
        switch (c.type) {
        case ExportType::Text:
        case ExportType::Csv: {
            // Text and CSV start with the UTF-8 byte order mark, which is cut off before parsing.
            ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            const QString text = QString::fromUtf8(bytes.mid(3));
            QList<QStringList> rows;
            if (c.type == ExportType::Csv) {
                rows = parseCsv(text, QLatin1Char(','));
            } else {
                // Text rows end in CRLF and their cells are separated by tabs.
                for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                    rows << line.split(QLatin1Char('\t'));
            }
            EXPECT_EQ(rows, expectedTable());
            break;
        }
        case ExportType::Html: {
            const QString html = QString::fromUtf8(bytes);
            EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8")));
            // One row for the titles plus one per fixture row; quotes in a cell are written as
            // &quot;.
            EXPECT_EQ(html.count(QStringLiteral("<tr>")), GridFixture::Rows + 1);
            EXPECT_TRUE(html.contains(QStringLiteral("<th>城市</th><th>姓名</th><th>件数</th>")));
            EXPECT_TRUE(html.contains(
                QStringLiteral("<td>上海, &quot;浦东&quot;</td><td>收件人59号</td><td>177</td>")));
            EXPECT_FALSE(html.contains(QStringLiteral("secret")));
            break;
        }
        case ExportType::Rtf: {
            EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
            // Every byte is 7-bit; 收 is U+6536 = 25910.
            EXPECT_TRUE(
                std::all_of(bytes.begin(), bytes.end(), [](char ch) { return quint8(ch) < 0x80; }));
            EXPECT_TRUE(bytes.contains("\\u25910?"));
            EXPECT_EQ(bytes.count("\\row"), GridFixture::Rows + 1);
            EXPECT_FALSE(bytes.contains("secret"));
            break;
        }
        case ExportType::Excel:
            // An xlsx file is a zip archive, which begins with the local file header "PK\x03\x04".
            EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
            break;
        }
    }
}

TEST(ExportGrid, CancelWritesNothingAndFailureSaysSo) {
    GridFixture grid;
    QTemporaryDir dir;
    for (ExportType type : {ExportType::Text, ExportType::Excel}) {
        {
            PrompterGuard p;
            // No answer queued, so the dialog counts as cancelled: one call and nothing written.
            ExportGrid(&grid.view, type, dir.filePath(QStringLiteral("x")));
            EXPECT_EQ(p->calls().size(), 1);
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
        }
        PrompterGuard p;
        // A folder that does not exist, so the write fails and an error message with its caption
        // and icon follows.
        p->answerFile(dir.filePath(QStringLiteral("missing/folder/x")));
        ExportGrid(&grid.view, type, QString());
        EXPECT_TRUE(p->last().text.startsWith(QStringLiteral("导出失败，表格内容没有导出！")))
            << p->last().text.toStdString();
        EXPECT_EQ(p->last().caption, QStringLiteral("错误"));
        EXPECT_EQ(p->last().icon, Prompter::Icon::Error);
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A disk that fills up during the export: the file is shorter than the
// buffer QSaveFile keeps, so only a check of the last bytes sees it.
TEST(ExportGrid, AFullDiskIsToldAndLeavesNothingAtTheName) {
    GridFixture grid;
    QTemporaryDir dir;
    for (ExportType type : {ExportType::Text, ExportType::Html, ExportType::Excel}) {
        SCOPED_TRACE(int(type));
        const QString name = dir.filePath(QStringLiteral("full.") + ExportExtension(type));
        PrompterGuard p;
        p->answerFile(name);
        {
            // Files are limited to 16 bytes only while this scope lasts, so the checks below run
            // with the limit lifted.
            FileSizeLimit limit(16);
            ExportGrid(&grid.view, type, QString());
        }
        EXPECT_EQ(p->last().icon, Prompter::Icon::Error) << p->last().text.toStdString();
        EXPECT_TRUE(p->last().text.startsWith(QStringLiteral("导出失败")));
        // Only the text and HTML messages are expected to say the file could not be written.
        if (type != ExportType::Excel)
            EXPECT_TRUE(p->last().text.contains(QStringLiteral("无法写入文件")))
                << p->last().text.toStdString();
        // Nothing is left at the chosen name after the failure.
        EXPECT_FALSE(QFileInfo::exists(name));
    }
}

// A list whose date column shows the day of a stored date-time, as the
// query window shows its dates.
class DatedList : public QAbstractTableModel {
public:
    // Two rows and two columns: a number and a date.
    int rowCount(const QModelIndex& = {}) const override { return 2; }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("单号") : QStringLiteral("日期");
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() == 0)
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("SF%1").arg(index.row()))
                                           : QVariant();
        // The edit role gives the stored date-time, the display role its first 10 characters, the
        // date alone.
        const QString stored = index.row() == 0 ? "2026-03-02 10:11:12" : "2025-12-31 00:00:00";
        if (role == Qt::EditRole)
            return stored;
        return role == Qt::DisplayRole ? QVariant(stored.left(10)) : QVariant();
    }
};

// Dates go into the workbook as dates with a date format, so that the
// spreadsheet sorts and counts with them; the file is made like any other
// export, not readable by its owner only.
TEST(ExportGrid, ExcelKeepsDatesAsDatesAndTheUsualFileMode) {
    DatedList model;
    QTableView view;
    view.setModel(&model);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("dates.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("dates.csv"));
    // Both written straight from the view's content, so their file permissions can be compared.
    ASSERT_TRUE(WriteGridFile(GridContent::of(&view), ExportType::Excel, xlsx));
    ASSERT_TRUE(WriteGridFile(GridContent::of(&view), ExportType::Csv, csv));
    EXPECT_EQ(QFileInfo(xlsx).permissions(), QFileInfo(csv).permissions());

    // Row 0 holds the titles and rows 1 and 2 the data; the date column reads back as QDate
    // values.
    const SheetTable t = SheetReader::readSheet(xlsx);
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.cell(1, 0), QVariant(QStringLiteral("SF0")));
    EXPECT_EQ(t.cell(1, 1), QVariant(QDate(2026, 3, 2)));
    EXPECT_EQ(t.cell(2, 1), QVariant(QDate(2025, 12, 31)));
}

// The files must open with their Chinese text in LibreOffice (the office
// suite users open them with here): each is converted headless to PDF and
// its text compared with the grid.
TEST(ExportGrid, FilesOpenInLibreOffice) {
    // The test is skipped, not failed, on a machine without either tool.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (soffice.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice or pdftotext missing";
    GridFixture grid;
    QTemporaryDir dir;
    const GridContent content = GridContent::of(&grid.view);
    QStringList files;
    for (ExportType t : {ExportType::Text, ExportType::Csv, ExportType::Html, ExportType::Rtf,
                         ExportType::Excel}) {
        // Named like grid_csv.csv, so every file has its own base name and the PDFs in the shared
        // output folder do not overwrite each other.
        const QString f = dir.filePath(QStringLiteral("grid_") + ExportExtension(t) +
                                       QLatin1Char('.') + ExportExtension(t));
        ASSERT_TRUE(WriteGridFile(content, t, f));
        files << f;
    }
    // Calc reads a CSV with the character set chosen in its import dialog
    // (UTF-8 on a UTF-8 desktop); headless it must be told. The BOM is
    // checked by the test above.
    const QString csvFilter = QStringLiteral("Text - txt - csv (StarCalc):44,34,76");
    // Starts one headless conversion to PDF and returns the running process. Each call gets its
    // own profile folder under dir, so two office processes can run at once.
    auto convert = [&](const QString& profile, const QStringList& inputs, const QString& filter) {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(dir.path());
        QStringList args{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(profile),
                         QStringLiteral("--headless"), QStringLiteral("--norestore")};
        if (!filter.isEmpty())
            args << QStringLiteral("--infilter=") + filter;
        args << QStringLiteral("--convert-to") << QStringLiteral("pdf")
             << QStringLiteral("--outdir") << dir.filePath(QStringLiteral("pdf"));
        p->start(soffice, args + inputs);
        return p;
    };
    QStringList others = files;
    // files[1] is the CSV, which is converted alone with the import filter; the others need none.
    others.removeAll(files[1]);
    // Two office processes side by side: each spends most of its time starting.
    auto a = convert(QStringLiteral("p1"), others, QString());
    auto b = convert(QStringLiteral("p2"), {files[1]}, csvFilter);
    // -1 waits without a time limit.
    ASSERT_TRUE(a->waitForFinished(-1));
    ASSERT_TRUE(b->waitForFinished(-1));
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        // The converter names each PDF after its input's base name.
        const QString pdf = dir.filePath("pdf/") + QFileInfo(f).completeBaseName() + ".pdf";
        ASSERT_TRUE(QFileInfo::exists(pdf));
        QProcess text;
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(-1));
        // Writer puts a little space between Chinese and digits and Calc
        // may break cells into lines: compare without any white space.
        QString out = QString::fromUtf8(text.readAllStandardOutput())
                          .normalized(QString::NormalizationForm_KC);
        out.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& t : GridFixture::titles())
            EXPECT_TRUE(out.contains(t)) << t.toStdString();
        // The first, second and last rows stand for all the rest.
        for (int r : {0, 1, GridFixture::Rows - 1})
            EXPECT_TRUE(out.contains(GridFixture::name(r))) << r << out.left(200).toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("上海,\"浦东\"")));
        EXPECT_FALSE(out.contains(QStringLiteral("secret")));
    }
}
