/*
 * Exercises moving templates through .tvf exchange files and copying them within the store.
 * Templates are built with TemplateStore and RichTemplate, then written or copied. They are read
 * back with elementsOf, which loads a code and keeps only each element's data, so whole templates
 * compare with ==. Files are edited through RowsetXml to drop columns or rows before import.
 * Refusals are checked by the AppError message and by the store holding no more templates or rows
 * than before.
 */
#include "TemplateDb.h"
#include "TemplateSamples.h"

#include "core/AppError.h"
#include "core/RowsetXml.h"
#include "core/Settings.h"
#include "printing/template/TemplateExchangeFile.h"
#include "printing/template/TemplateStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::vector<TemplateElement::Data> elementsOf(const QString& code) {
    std::vector<TemplateElement::Data> out;
    const Template t = TemplateStore::load(code);
    for (const auto& e : t.elements())
        out.push_back(e.data);
    return out;
}

class TemplateExchange : public ::testing::Test {
protected:
    // A stored template with every element kind, page settings and a
    // background picture; returns its ID.
    int storeRich(const QString& name) {
        const int id = TemplateStore::create(name);
        Template t = RichTemplate(WriteSamplePicture(db.dir.file("logo.jpg")));
        // Codes are kept upper-case, matching the FCODE value the exported file must carry.
        t.code = TemplateStore::codeFor(id).toUpper();
        TemplateStore::save(t);
        TemplatePageSettings s;
        s.printerName = "Office";
        s.paperWidth = "1000";
        TemplateStore::writePageSettings(t.code, s);
        return id;
    }

    TemplateDb db;
    QTemporaryDir out;
};

// Export, delete, import: every element comes back as it was, our own
// columns (suffix, layout, follow-grid, barcode settings) included.
TEST_F(TemplateExchange, ExportedTemplateImportsWhole) {
    const int id = storeRich("顺丰");
    const auto before = elementsOf(TemplateStore::codeFor(id));
    const TemplatePage page = TemplateStore::load(TemplateStore::codeFor(id)).page;
    const QString file = out.filePath("顺丰.tvf");
    ASSERT_TRUE(TemplateExchangeFile::write(id, file));
    // The source is removed first, so the import's name, taken from the file name, does not clash.
    TemplateStore::remove(id);

    const int back = TemplateExchangeFile::import(file, TemplateExchangeFile::nameFromFile(file));
    ASSERT_GT(back, 0);
    // The import is appended, so it is the last entry.
    EXPECT_EQ(TemplateStore::list().last().name, "顺丰");
    EXPECT_EQ(elementsOf(TemplateStore::codeFor(back)), before);
    EXPECT_EQ(TemplateStore::load(TemplateStore::codeFor(back)).page, page);
    // Page settings do not travel.
    EXPECT_EQ(TemplateStore::readPageSettings(TemplateStore::codeFor(back)),
              TemplatePageSettings{});

    // The file: the thirty columns others read, in their order, then ours.
    const RowsetXml r = RowsetXml::readFile(file);
    QStringList names;
    for (const auto& c : r.columns)
        names << c.name;
    // Thirty shared columns come in their fixed order, then seven of this program's own, 37 in
    // all. The next test relies on this when it keeps size() - 7.
    EXPECT_EQ(names,
              QStringList(
                  {"FCODE",       "FFLAG",        "FCtrlName",     "FCaption",     "FFml",
                   "FPic",        "FLeft",        "FTop",          "FWidth",       "FHeight",
                   "FAlign",      "FFntName",     "FFntColor",     "FFntHeight",   "FFntStyle",
                   "FTtlFntName", "FTtlFntColor", "FTtlFntHeight", "FTtlFntStyle", "FBodyRowCount",
                   "FClmFlag",    "FAuxCap",      "FCapAlign",     "FAutoSize",    "FTransParent",
                   "FLineTop",    "FLineLeft",    "FLineBot",      "FLineRht",     "FReqSum",
                   "FSuffix",     "FLayout",      "FollowGrid",    "FType",        "checkChar",
                   "showCode",    "tallGuardBars"}));
    EXPECT_EQ(r.value(0, "FCODE").toString(), TemplateStore::codeFor(id).toUpper());
}

// What a Windows installation writes has only the thirty columns: the rest
// takes its defaults.
TEST_F(TemplateExchange, FileOfTheThirtyColumnsImportsWithDefaults) {
    const int id = storeRich("EMS");
    const QString full = out.filePath("full.tvf");
    ASSERT_TRUE(TemplateExchangeFile::write(id, full));
    RowsetXml r = RowsetXml::readFile(full);
    // Cutting every row as well as the header keeps each row aligned with the thirty remaining
    // columns.
    const qsizetype shared = r.columns.size() - 7;
    r.columns.resize(shared);
    for (auto& row : r.rows)
        row.resize(shared);
    const QString file = out.filePath("windows.tvf");
    r.writeFile(file);

    const int back = TemplateExchangeFile::import(file, "来自Windows");
    const Template t = TemplateStore::load(TemplateStore::codeFor(back));
    int labels = 0, barcodes = 0;
    // Shared columns such as the prefix text and the formula survive. Each missing column falls
    // back to its default, and the barcode type to that of a default-built TemplateBarcode.
    for (const auto& e : t.elements()) {
        if (const auto* l = e.label()) {
            ++labels;
            EXPECT_TRUE(l->suffixText.isEmpty());
            EXPECT_EQ(l->layout, TemplateLayout::Top);
            EXPECT_FALSE(l->followGrid);
            EXPECT_EQ(l->prefixText, "收件人：");
        } else if (const auto* b = e.barcode()) {
            ++barcodes;
            EXPECT_EQ(b->type, TemplateBarcode{}.type);
            EXPECT_EQ(b->formula, "运单号");
        }
    }
    // The rich template has exactly one label and one barcode, so both branches must have run.
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(barcodes, 1);
}

// Copies used to lose suffixes, layouts, follow-grid flags and barcode
// settings; now the copy is the same template under another name.
TEST_F(TemplateExchange, CopyKeepsEveryColumnAndTheSettings) {
    const int id = storeRich("中通");
    // A background set under the template's settings flag must reach the copy as well.
    WritePgSet("BACKGROUNDIMAGE", TemplateStore::settingsFlag(TemplateStore::codeFor(id)),
               "bg.jpg");
    const int copy = TemplateStore::copy(id, "中通 O'Brien");
    EXPECT_EQ(TemplateStore::list().last().name, "中通 O'Brien");
    EXPECT_EQ(elementsOf(TemplateStore::codeFor(copy)), elementsOf(TemplateStore::codeFor(id)));
    EXPECT_EQ(db.rows("ppvchfmt", TemplateStore::codeFor(copy)).size(),
              db.rows("ppvchfmt", TemplateStore::codeFor(id)).size());
    const Template a = TemplateStore::load(TemplateStore::codeFor(id));
    const Template b = TemplateStore::load(TemplateStore::codeFor(copy));
    EXPECT_EQ(b.pageSettings, a.pageSettings);
    EXPECT_EQ(b.page, a.page);
    EXPECT_EQ(b.backgroundFile, "bg.jpg");

    // A clashing name adds nothing.
    EXPECT_EQ(AppErrorText([&] { TemplateStore::copy(id, "中通"); }), "格式名称重复！");
    EXPECT_EQ(TemplateStore::list().size(), 2);
}

TEST_F(TemplateExchange, ImportRefusesAndStoresNothing) {
    const int id = storeRich("韵达");
    const QString good = out.filePath("good.tvf");
    ASSERT_TRUE(TemplateExchangeFile::write(id, good));
    RowsetXml lacking = RowsetXml::readFile(good);
    // The column is dropped from the header and from each row, so the file is consistent apart
    // from the missing column.
    const int at = lacking.indexOf("FAuxCap");
    lacking.columns.removeAt(at);
    for (auto& row : lacking.rows)
        row.removeAt(at);
    const QString lackingFile = out.filePath("lacking.tvf");
    lacking.writeFile(lackingFile);
    const QString broken = out.filePath("broken.tvf");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<xml><rs:data>");
    f.close();

    const struct {
        QString file;
        QString name;
        QString error;
    } cases[] = {
        {good, "韵达", "该种格式名称已存在，请把文件更名后再导入！"},
        {good, QString(26, QChar(u'长')), "文件名不允许超过50个字节长度！"},
        {lackingFile, "缺列", "文件中缺少“FAuxCap”列，无法导入！"},
    };
    // Each refusal is traced: an existing name, 26 characters counted as 52 bytes, which is over
    // the 50-byte limit, and a missing column that is named in the message.
    for (const auto& c : cases)
        EXPECT_EQ(AppErrorText([&] { TemplateExchangeFile::import(c.file, c.name); }), c.error)
            << c.name.toStdString();
    // Unreadable XML fails in the reader with RowsetXml::Error, not with an AppError message.
    EXPECT_THROW(TemplateExchangeFile::import(broken, "坏"), RowsetXml::Error);
    // 50 bytes are still a name.
    EXPECT_GT(TemplateExchangeFile::import(good, QString(25, QChar(u'长'))), 0);
    EXPECT_EQ(TemplateStore::list().size(), 2);
    // Only the source and that one import own element rows. None of the refused imports left rows
    // behind.
    EXPECT_EQ(db.count("select count(*) from ppvchfmt where FCode not in (?,?)",
                       {TemplateStore::codeFor(id).toUpper(), TemplateStore::list().last().code()}),
              0);
}

// A template far beyond any courier form (100 000 barcodes, each with its
// settings) is refused with a message, from a file and from the database,
// instead of taking hours to read.
TEST_F(TemplateExchange, TemplatesOfAHundredThousandElementsAreRefused) {
    constexpr int rows = 100000;
    const int id = TemplateStore::create("十万");
    const QString code = TemplateStore::codeFor(id).toUpper();
    // The recursive CTE counts from 1 to 100000 and inserts one element per number with flag
    // L01_<i>. The second statement adds a barcode-settings row under each of the same flags.
    db.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
            "insert into ppvchfmt(FCode,FFlag,FCtrlName,FFml,FLeft,FTop,FWidth,FHeight) "
            "select ?,'L01_'||i,'Bar'||i,'单号',i%800,i%400,100,40 from n",
            {rows, code});
    db.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
            "insert into ppvchfmt_BarCode(FCode,FFlag,FType) select ?,'L01_'||i,'Code128' from n",
            {rows, code});
    const QString tooLarge = TemplateStore::tooLargeText(rows);
    // Loading refuses with the store's too-large message instead of reading the rows.
    EXPECT_EQ(AppErrorText([&] { TemplateStore::load(code); }), tooLarge);

    const QString file = out.filePath("十万.tvf");
    // Export still succeeds. The file is refused only on import, whose message gives the count and
    // the 2000-element limit.
    ASSERT_TRUE(TemplateExchangeFile::write(id, file));
    EXPECT_EQ(AppErrorText([&] { TemplateExchangeFile::import(file, "十万二"); }),
              QStringLiteral("所选文件中有100000个打印项目，超过了一个打印格式最多2000个项目的"
                             "限制，无法导入！"));
    // Only the original template exists, so the refused import stored nothing.
    EXPECT_EQ(TemplateStore::list().size(), 1);
}

TEST_F(TemplateExchange, EmptyTemplatesAndFilesAreTold) {
    const int empty = TemplateStore::create("空");
    const QString file = out.filePath("空.tvf");
    // A template without rows writes no file and reports false.
    EXPECT_FALSE(TemplateExchangeFile::write(empty, file));
    EXPECT_FALSE(QFile::exists(file));

    RowsetXml none;
    // A file with a single column and no rows: import returns 0 and adds no template.
    none.columns << RowsetXml::jetColumn("ppvchfmt", "FFLAG VarChar(50) null");
    none.writeFile(file);
    EXPECT_EQ(TemplateExchangeFile::import(file, "无行"), 0);
    EXPECT_EQ(TemplateStore::list().size(), 1);
}

TEST(TemplateExchangeFileNames, NameAndExtension) {
    const struct {
        const char* path;
        const char* name;
        const char* withExtension;
    } cases[] = {
        {"/tmp/快递A.tvf", "快递A", "/tmp/快递A.tvf"},
        {"/tmp/a.TVF.tvf", "a", "/tmp/a.TVF.tvf"},
        {"C:/x/O'Brien", "O'Brien", "C:/x/O'Brien.tvf"},
        {"/tmp/b.tvf.bak", "b.bak", "/tmp/b.tvf.bak"},
    };
    // Traced: "a.TVF.tvf" gives "a", with the ending cut in either case. "b.tvf.bak" gives "b.bak"
    // and keeps its path unchanged. Only the name without any .tvf gains the extension.
    for (const auto& c : cases) {
        EXPECT_EQ(TemplateExchangeFile::nameFromFile(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.name));
        EXPECT_EQ(TemplateExchangeFile::withExtension(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.withExtension));
    }
}

} // namespace
