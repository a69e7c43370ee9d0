/*
 * Seeds the printing tests' database and inspects the PDFs they produce. PrintDb keeps the
 * program's database connection open for its lifetime and stores templates and waybills in it. The
 * free functions run the command-line tools pdfinfo, pdftotext, pdffonts and pdftoppm on a PDF and
 * turn their output into page counts, text, word boxes or page pictures. Each tool runs as its own
 * process with a one-minute wait; if a run fails, the test records a failure and the function
 * still returns whatever output was read.
 */
#include "PrintFixture.h"

#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "printing/template/TemplateStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {
// Waits at most 60 s. On a timeout or a failed start, the EXPECT records a failure and whatever
// standard output arrived is still returned, decoded as UTF-8. Standard error is never read.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// The connection stays open for the fixture's lifetime and the destructor closes it. A test that
// closed it to let the command line run must reopen it before using the store or these methods.
PrintDb::PrintDb() {
    TdmMain::PrepareDatabase();
}

PrintDb::~PrintDb() {
    TdmMain::closeConnection();
}

QString PrintDb::storeTemplate(const QString& name, const QStringList& formulas,
                               const TemplatePageSettings& settings, int copiesPerSheet) {
    // The template's code comes from the new ID and is upper-cased. That one code keys both the
    // saved template and its page settings, which are written separately after the save.
    const int id = TemplateStore::create(name);
    Template t;
    t.code = TemplateStore::codeFor(id).toUpper();
    t.page.marginLeft = 10;
    t.page.marginTop = 10;
    // Only the left, top and right margins are set here; copiesPerSheet goes into pagePerLeaf.
    t.page.marginRight = 5.25;
    t.page.pagePerLeaf = copiesPerSheet;
    // Labels stack 40 units apart, each 300 by 30. For formulas {a, b} this gives the rects
    // (0,0,300,30) and (0,40,300,30), with a 10-unit gap between them.
    int top = 0;
    for (const QString& formula : formulas) {
        TemplateLabel label;
        label.setRect(QRect(0, top, 300, 30));
        label.formula = formula;
        label.font.name = QStringLiteral("宋体");
        t.add(label);
        top += 40;
    }
    TemplateStore::save(t);
    TemplateStore::writePageSettings(t.code, settings);
    return t.code;
}

int PrintDb::addWaybill(const QString& number, const QString& date, const QString& receiver) {
    ExecSQLParams(QStringLiteral("insert into expressList(FNo,FDate,toName) values(?,?,?)"),
                  {number, date, receiver});
    // The ID is read back as max(ID) after the insert; an empty result gives 0.
    QSqlQuery q = OpenQuery(QStringLiteral("select max(ID) from expressList"));
    return q.next() ? q.value(0).toInt() : 0;
}

// Opens every waybill in ID order and hides ID. It gives the other fields the same captions the
// tests use as label formulas, such as 单号 and 收件人姓名.
std::unique_ptr<DataSet> PrintDb::waybills() const {
    auto ds = std::make_unique<DataSet>();
    ds->setSql(QStringLiteral("select ID,FNo,FDate,toName from expressList order by ID"));
    ds->open();
    ds->findField(QStringLiteral("ID"))->visible = false;
    ds->findField(QStringLiteral("FNo"))->displayLabel = QStringLiteral("单号");
    ds->findField(QStringLiteral("FDate"))->displayLabel = QStringLiteral("日期");
    ds->findField(QStringLiteral("toName"))->displayLabel = QStringLiteral("收件人姓名");
    return ds;
}

// Width and length are given as 1000 and 1500 for the 100 x 150 mm page the header names. The "F"
// flag is what the header calls fixed margins.
TemplatePageSettings SmallPage() {
    TemplatePageSettings s;
    s.paperSize = QStringLiteral("256");
    s.paperWidth = QStringLiteral("1000");
    s.paperLength = QStringLiteral("1500");
    s.autoPageMargin = QStringLiteral("F");
    return s;
}

int PdfPageCount(const QString& file) {
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 means pdfinfo printed no "Pages:" line, for instance because the run failed.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfPageSize(const QString& file) {
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    const auto m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+ pts)")).match(info);
    // Without a match, captured(1) is an empty string, so a failed run yields "" and not an error.
    return m.captured(1);
}

QString PdfText(const QString& file) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

QString PdfWordBoxes(const QString& file) {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // The heading carries the file's own title and dates.
    return html.mid(html.indexOf(QStringLiteral("<doc>")));
}

QList<PdfWord> PdfLines(const QString& file) {
    const QString html = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox-layout"), file, QStringLiteral("-")});
    // Parsing starts at <doc> so the HTML heading before it never reaches the XML reader.
    QXmlStreamReader xml(html.mid(html.indexOf(QStringLiteral("<doc>"))));
    QList<PdfWord> lines;
    // Starts at -1 so the first <page> element makes it 0; page numbers are zero-based.
    int page = -1;
    // Reads the current element's xMin, yMin, xMax and yMax attributes into a rect in points. A
    // missing attribute reads as 0.
    const auto box = [&xml] {
        const QXmlStreamAttributes a = xml.attributes();
        const auto at = [&a](const char* name) { return a.value(QLatin1String(name)).toDouble(); };
        return QRectF(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page"))
            ++page;
        else if (xml.name() == QLatin1String("line"))
            lines.push_back({page, QString(), box()});
        else if (xml.name() == QLatin1String("word") && !lines.isEmpty())
            lines.back().text += xml.readElementText();
    }
    return lines;
}

QStringList PdfFonts(const QString& file) {
    // The first two lines of pdffonts output are its heading. SkipEmptyParts keeps a trailing
    // newline from adding an empty entry.
    return run(QStringLiteral("pdffonts"), {file}).split(u'\n', Qt::SkipEmptyParts).mid(2);
}

QList<QByteArray> PdfPagePictures(const QString& file) {
    // The folder and its pictures are deleted when the function returns, so the PNG bytes are read
    // into memory first.
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), file,
             dir.filePath(QStringLiteral("page"))});
    EXPECT_TRUE(p.waitForFinished(60000));
    QList<QByteArray> pages;
    const QDir folder(dir.path());
    // Sorting by name gives the same sequence for two renderings with equal page counts, so the
    // two lists compare page by page.
    for (const QString& name :
         folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        pages << f.readAll();
    }
    return pages;
}
