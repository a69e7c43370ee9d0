/*
 * Tests the joining of several PDF files into one, and the scanner that reads a PDF object's
 * references and outer dictionary entries. Parts are written with QPdfWriter the way a print job
 * writes them, then merged. The result is checked with the pdfinfo, pdftotext, pdffonts and
 * pdftoppm tools, plus a direct reading of its cross-reference table. Failure cases check that a
 * bad part leaves the target file and the folder unchanged.
 */
#include "printing/print/PdfMerge.h"
#include "printing/print/PdfObjectScan.h"
#include "printing/render/PrintFonts.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// Waits up to 60 seconds. A program that crashes reports code -1, the same as the default, so a
// failed run never looks like exit code 0.
ToolRun runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A file as the print job writes it: 1200 dpi, a page per text, each with
// the text in the house print font, a filled rectangle and a small picture.
void writePart(const QString& path, const QPageSize& size, const QStringList& texts,
               const QString& title) {
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    pdf.setPageSize(size);
    pdf.setPageMargins(QMarginsF());
    pdf.setTitle(title);
    pdf.setCreator(QString());
    QPainter painter(&pdf);
    // 1200 / 96.0 = 12.5 is the writer's resolution over 96, the scale passed with the font.
    // Positions below are in 1200-dpi device units, so 600 is half an inch.
    painter.setFont(PrintFont(QStringLiteral("宋体"), -16, 0, 1200 / 96.0, &pdf));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Every text after the first starts a new page, so a part has as many pages as texts.
        if (i > 0)
            pdf.newPage();
        painter.drawText(QPointF(600, 1200), texts[i]);
        painter.fillRect(QRectF(600, 1600, 1200, 400), Qt::black);
        painter.drawImage(QRectF(600, 2200, 600, 600), picture);
    }
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The <page>…</page> blocks of `pdftotext -bbox`: sizes, words, positions.
QStringList bboxPages(const QString& pdf) {
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")})
            .out;
    QStringList pages;
    // The pattern is non-greedy and lets dots match newlines, so each page element spanning many
    // lines is one match and two pages never run together.
    const QRegularExpression page(QStringLiteral("<page .*?</page>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    for (const auto& m : page.globalMatch(html))
        pages << m.captured();
    return pages;
}

QString pageText(const QString& pdf, int page) {
    const QString n = QString::number(page);
    QString text =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                              QStringLiteral("-l"), n, pdf, QStringLiteral("-")})
            .out;
    // Whitespace is stripped because -layout pads with spaces; the expected texts drop their
    // spaces to match.
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Whether every entry of the file's cross-reference table points exactly
// at its object: viewers mend a wrong table silently, so look for ourselves.
bool crossReferencesExact(const QByteArray& pdf) {
    // The number after startxref is the byte offset where the table begins; 10 is the length of
    // "startxref\n".
    const qsizetype at = pdf.lastIndexOf("startxref\n");
    const qsizetype xref = pdf.mid(at + 10).split('\n').value(0).toLongLong();
    // The first 64 bytes at that offset must hold "xref" and a single subsection header starting
    // at object 0, such as "0 8".
    const QList<QByteArray> head = pdf.mid(xref, 64).split('\n');
    if (at < 0 || head.value(0) != "xref" || !head.value(1).startsWith("0 "))
        return false;
    const int count = head.value(1).mid(2).toInt();
    // Entries start after "xref\n" (5 bytes) and the header line with its newline. Each entry is
    // exactly 20 bytes, so entry n sits at entries + 20 * n.
    const qsizetype entries = xref + 5 + head.value(1).size() + 1;
    // Entry 0 is the head of the free list and is skipped. Every other entry must be in use with
    // generation 0, and its offset must land on "n 0 obj".
    for (int n = 1; n < count; ++n) {
        const QByteArray entry = pdf.mid(entries + 20 * qsizetype(n), 20);
        if (entry.size() != 20 || !entry.endsWith(" 00000 n \n") ||
            !pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(n) + " 0 obj"))
            return false;
    }
    // The trailer after the last entry must give a /Size equal to the count; with a count of 8, it
    // is searched for from entries + 160.
    return pdf.indexOf("/Size " + QByteArray::number(count) + "\n", entries + 20 * count) > 0;
}

class PdfMergeTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(PdfMergeTest, JoinsEveryPageOfEveryPartInOrder) {
    // The first title holds what looks like a reference and a parenthesis:
    // it must come through as it was.
    const QString title = QStringLiteral("运单(1 0 R) 批次\\一");
    // Three parts of different sizes (A6, 100 x 150 mm, A5) with 2, 1 and 3 pages make six pages,
    // in order.
    const QStringList parts = {file("a.pdf"), file("b.pdf"), file("c.pdf")};
    const QList<QStringList> texts = {
        {QStringLiteral("第1页 张三 北京市朝阳区"), QStringLiteral("第2页 李四 上海市浦东新区")},
        {QStringLiteral("第3页 王五 广州市天河区")},
        {QStringLiteral("第4页 赵六"), QStringLiteral("第5页 钱七"), QStringLiteral("第6页 孙八")}};
    writePart(parts[0], QPageSize(QPageSize::A6), texts[0], title);
    writePart(parts[1], QPageSize(QSizeF(100, 150), QPageSize::Millimeter), texts[1],
              QStringLiteral("第二部分"));
    writePart(parts[2], QPageSize(QPageSize::A5), texts[2], QStringLiteral("第三部分"));
    const QString joined = file("joined.pdf");

    PdfMerge::merge(parts, joined);

    // The joined file must open without warnings, have six pages and carry the first part's title
    // unchanged.
    const ToolRun info = runTool(QStringLiteral("pdfinfo"), {joined});
    EXPECT_EQ(info.code, 0);
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+6\\n"))))
        << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Title:           ") + title))
        << info.out.toStdString();
    EXPECT_TRUE(crossReferencesExact(contents(joined)));

    const QStringList expected = texts[0] + texts[1] + texts[2];
    for (int page = 1; page <= 6; ++page)
        EXPECT_EQ(pageText(joined, page).toStdString(),
                  QString(expected[page - 1]).remove(u' ').toStdString());
    // Comparing the bbox blocks checks page sizes and word positions together, so each page keeps
    // its own size after joining.
    const QStringList partPages = bboxPages(parts[0]) + bboxPages(parts[1]) + bboxPages(parts[2]);
    EXPECT_EQ(partPages.size(), 6);
    EXPECT_TRUE(bboxPages(joined) == partPages);

    const ToolRun fonts = runTool(QStringLiteral("pdffonts"), {joined});
    EXPECT_EQ(fonts.code, 0);
    EXPECT_TRUE(fonts.err.isEmpty()) << fonts.err.toStdString();
    // mid(2) skips the two header lines of the font table; the three fonts that remain are one per
    // part.
    const QStringList fontLines = fonts.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(fontLines.size(), 3) << fonts.out.toStdString(); // one per part
    for (const QString& line : fontLines)
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString(); // embedded

    // Rendering every page at 20 dpi with no error message shows that each page can be drawn;
    // there is one image file per page.
    const ToolRun render =
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("20"), joined, file(QStringLiteral("page"))});
    EXPECT_EQ(render.code, 0);
    EXPECT_TRUE(render.err.isEmpty()) << render.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("page-*.ppm")}).size(), 6);
}

TEST_F(PdfMergeTest, ASinglePartIsCopiedAsItIs) {
    const QString part = file("only.pdf");
    writePart(part, QPageSize(QPageSize::A6), {QStringLiteral("唯一的一页")}, QStringLiteral("单"));
    // With a single part, the target is a byte-for-byte copy of it.
    PdfMerge::merge({part}, file("copy.pdf"));
    EXPECT_EQ(contents(file("copy.pdf")), contents(part));
}

TEST_F(PdfMergeTest, APartThatCannotBeJoinedLeavesTheTargetAsItWas) {
    const QString good = file("good.pdf");
    writePart(good, QPageSize(QPageSize::A6), {QStringLiteral("一"), QStringLiteral("二")},
              QStringLiteral("好"));
    const QByteArray whole = contents(good);
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file(name);
    };
    const QString missing = file("missing.pdf");
    const QString text = put("text.pdf", "这不是PDF文件\n");
    // Half a file, and a file without its final end-of-file marker, are both reported as
    // unrecognised rather than unreadable.
    const QString truncated = put("truncated.pdf", whole.left(whole.size() / 2));
    const QString noEnd = put("noend.pdf", whole.left(whole.lastIndexOf("%%EOF")));
    const auto unreadable = [](const QString& f) {
        return QStringLiteral("无法读取PDF文件“%1”。").arg(QDir::toNativeSeparators(f));
    };
    const auto unrecognised = [](const QString& f) {
        return QStringLiteral("PDF文件“%1”的格式无法识别，无法合并。")
            .arg(QDir::toNativeSeparators(f));
    };
    struct Case {
        QStringList parts;
        QString message;
    };
    // The message names the failing part whatever its position: a missing second part after a good
    // one, or a bad first part before a good one.
    const Case cases[] = {
        {{good, missing}, unreadable(missing)}, {{text}, unrecognised(text)},
        {{good, text}, unrecognised(text)},     {{truncated, good}, unrecognised(truncated)},
        {{good, noEnd}, unrecognised(noEnd)},
    };
    // The target already holds other content, and the file list is taken once, so each failing
    // merge must leave both untouched, with no stray file.
    const QString target = put("target.pdf", "旧的内容");
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(AppErrorText([&] { PdfMerge::merge(c.parts, target); }).toStdString(),
                  c.message.toStdString());
        EXPECT_EQ(contents(target), QByteArray("旧的内容"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    }
}

// References are collected only outside strings and before a stream keyword. value("/Parent") is
// the outer dictionary's entry as written, so a /Parent inside a nested dictionary counts as a
// reference but leaves the outer value empty.
TEST(PdfObjectScan, FindsReferencesOutsideStringsAndTheOuterEntries) {
    struct Case {
        const char* text;
        QList<int> refs;   // empty and `ok` false: rejected
        QByteArray parent; // the outer dictionary's /Parent as written
        PdfObjectScan::Stop stop;
        bool ok = true;
    };
    using Stop = PdfObjectScan::Stop;
    const Case cases[] = {
        {"\n<<\n/Type /Page\n/Parent 3 0 R\n/Contents 10 0 R\n>>\nendobj",
         {3, 10},
         "3 0 R",
         Stop::EndObj},
        {"<< /Title (a \\) 1 0 R (b) 2 0 R) /Parent [<0a 0b> 4 0 R] >>",
         {4},
         "[<0a 0b> 4 0 R]",
         Stop::End},
        {"<< /A << /B 5 0 R /Parent 6 0 R >> /W [0 [365 1000]] >>\nstream\n1 0 R",
         {5, 6},
         "",
         Stop::Stream},
        {"[ 6 0 R\n14 0 R ]", {6, 14}, "", Stop::End},
        {"<< /Title (unended 1 0 R >>", {}, "", Stop::End, false},
        {"<< /Parent 1 1 R >>", {}, "", Stop::End, false},
        {"<< /Parent >>", {}, "", Stop::End, false},
        {"<< /Parent [ >>", {}, "", Stop::End, false},
        {"<< /Parent [1 0 R] stream", {}, "", Stop::End, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto scan = PdfObjectScan::scan(QByteArrayView(c.text));
        ASSERT_EQ(scan.has_value(), c.ok);
        if (!scan)
            continue;
        QList<int> refs;
        for (const auto& r : scan->refs)
            refs << r.number;
        EXPECT_EQ(refs, c.refs);
        EXPECT_EQ(scan->value("/Parent").toByteArray(), c.parent);
        EXPECT_EQ(scan->stop, c.stop);
    }
}

} // namespace
