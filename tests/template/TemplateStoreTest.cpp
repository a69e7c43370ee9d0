/*
 * Saves Template objects through TemplateStore into a TemplateDb and reads them back, checking the
 * rows of ppvchfmt, ppvchfmt_BarCode and pppgsets directly. Codes match regardless of case: tests
 * save under the upper-case kCode and load or insert rows under its lower-case form. Pictures are
 * copied into ImagesDir on save. Two helpers render a loaded template to an image, so a test can
 * tell which picture file really prints. A scripted prompter answers the error question when a
 * save is made to fail.
 */
#include "TemplateDb.h"
#include "TemplateSamples.h"

#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/Settings.h"
#include "printing/render/TPrintDBGridEh.h"
#include "printing/render/TfrmVchFmt.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kCode = "EXPRESS_SIGN_USER_7";

// Collects each element's data without its id, so templates whose ids were handed out separately
// still compare equal when their elements match in order.
std::vector<TemplateElement::Data> dataOf(const Template& t) {
    std::vector<TemplateElement::Data> out;
    for (const auto& e : t.elements())
        out.push_back(e.data);
    return out;
}

// gtest builds a new fixture for every test, so each test gets its own database.
class TemplateStoreTest : public ::testing::Test {
protected:
    TemplateDb db;
};

TEST_F(TemplateStoreTest, EveryElementKindRoundTrips) {
    // A picture of the images folder, which the template keeps where it is.
    const Template saved = RichTemplate(WriteSamplePicture(ImagesDir + "logo.jpg"));
    TemplateStore::save(saved);
    // Loading by the lower-case code finds what was saved under the upper-case one.
    const Template loaded = TemplateStore::load("express_sign_user_7");

    EXPECT_EQ(loaded.code, kCode);
    EXPECT_EQ(loaded.page, saved.page);
    EXPECT_EQ(loaded.backgroundFile, saved.backgroundFile);
    // Rows come back in kind order, which is the order the sample uses.
    EXPECT_EQ(dataOf(loaded), dataOf(saved));
}

TEST_F(TemplateStoreTest, SavingTwiceWritesTheSameRowsAndOnePageRow) {
    Template t = RichTemplate(WriteSamplePicture(db.dir.file("logo.jpg")));
    TemplateStore::save(t);
    const QStringList first = db.rows("ppvchfmt", kCode);
    const QStringList firstCodes = db.rows("ppvchfmt_BarCode", kCode);
    TemplateStore::save(t);
    EXPECT_EQ(db.rows("ppvchfmt", kCode), first);
    EXPECT_EQ(db.rows("ppvchfmt_BarCode", kCode), firstCodes);

    // A reloaded template writes the very same rows again.
    TemplateStore::save(TemplateStore::load(kCode));
    EXPECT_EQ(db.rows("ppvchfmt", kCode), first);
    // However often it is saved, the template keeps one page row (FFlag '0') and one
    // BACKGROUNDIMAGE setting.
    EXPECT_EQ(db.count("select count(*) from ppvchfmt where FFlag='0'"), 1);
    EXPECT_EQ(db.count("select count(*) from pppgsets where FCode='BACKGROUNDIMAGE'"), 1);
}

TEST_F(TemplateStoreTest, PageRowIsUpdatedNeverDoubled) {
    // Rows written under a lower-case code by an older release, twice.
    for (int i = 0; i < 2; ++i)
        db.insertElement("express_sign_user_7", "0", {"FCaption", "FLeft"}, {"顺丰", 1000000});
    Template t;
    t.code = kCode;
    t.page.marginLeft = 7;
    TemplateStore::save(t);
    TemplateStore::save(t);

    // Two saves leave a single page row in place of the two lower-case ones.
    EXPECT_EQ(db.count("select count(*) from ppvchfmt where upper(FCode)=?", {kCode}), 1);
    const Template loaded = TemplateStore::load(kCode);
    EXPECT_EQ(loaded.page.marginLeft, 7);
    // The margin comes from the save and the caption from the older row, so the page row is
    // updated in place rather than replaced.
    EXPECT_EQ(loaded.page.caption, "顺丰"); // the save never writes the caption
}

TEST_F(TemplateStoreTest, MarginsKeepFourDecimals) {
    struct Case {
        double mm;
        qint64 stored;
        double loaded;
    };
    // Stored values are millimetres rounded to four decimals and then multiplied by a million. For
    // example 5.25 gives 5250000, and 1.23456 rounds to 1.2346 and is stored as 1234600, so the
    // fifth decimal is lost on load.
    const Case cases[] = {{5.25, 5250000, 5.25},
                          {12.5, 12500000, 12.5},
                          {0.0001, 100, 0.0001},
                          {1.23456, 1234600, 1.2346},
                          {0, 0, 0}};
    for (const auto& c : cases) {
        Template t;
        t.code = kCode;
        t.page.marginTop = c.mm;
        TemplateStore::save(t);
        // db.count returns the query's single value, here the page row's FTop, which each save
        // overwrites.
        EXPECT_EQ(db.count("select FTop from ppvchfmt where FFlag='0'"), c.stored) << c.mm;
        EXPECT_DOUBLE_EQ(TemplateStore::load(kCode).page.marginTop, c.loaded) << c.mm;
    }
}

TEST_F(TemplateStoreTest, AutomaticMarginsUpdateOnlyTheGivenMarginsOfThePageRow) {
    // The arguments are the top and left margins; std::nullopt leaves that margin as stored.
    TemplateStore::updatePageMargins(kCode, 4.2333, 0); // no page row yet: nothing is added
    EXPECT_EQ(db.count("select count(*) from ppvchfmt"), 0);

    // The page row's FWidth loads as the right margin: 3000000 gives 3.
    db.insertElement("express_sign_user_7", "0", {"FLeft", "FTop", "FWidth"},
                     {1000000, 2000000, 3000000});
    // An element row with its own position, which a margin update must leave alone.
    db.insertElement("express_sign_user_7", "3", {"FLeft", "FTop"}, {10, 20});
    TemplateStore::updatePageMargins(kCode, 4.2333, std::nullopt);
    Template t = TemplateStore::load(kCode);
    EXPECT_DOUBLE_EQ(t.page.marginTop, 4.2333);
    EXPECT_DOUBLE_EQ(t.page.marginLeft, 1);
    EXPECT_DOUBLE_EQ(t.page.marginRight, 3);
    TemplateStore::updatePageMargins(kCode, std::nullopt, 0);
    t = TemplateStore::load(kCode);
    EXPECT_DOUBLE_EQ(t.page.marginLeft, 0);
    EXPECT_DOUBLE_EQ(t.page.marginTop, 4.2333);
    ASSERT_EQ(t.elements().size(), 1u);
    // The label still sits at (10,20), so only the page row changed.
    EXPECT_EQ(t.elements()[0].box().rect().topLeft(), QPoint(10, 20));
}

TEST_F(TemplateStoreTest, LoadSkipsWhatCannotBeShownAndClampsValues) {
    const QString code = "express_sign_user_7";
    db.insertElement(code, "0", {"FBodyRowCount", "FTransParent"}, {0, "T"});
    db.insertElement(
        code, "1",
        {"FCtrlName", "FLeft", "FTop", "FWidth", "FHeight", "FBodyRowCount", "FCapAlign"},
        {" ggd Main ", -5, -9, 16, 20, 150, 0});
    // Column rows find their grid through FCtrlName, ignoring case and spaces, so "GGDMAIN" joins
    // " ggd Main " and the "nosuchgrid" column is dropped. FClmFlag 9 clamps to GroupMember.
    db.insertElement(code, "200000", {"FCtrlName", "FClmFlag", "FCapAlign", "FAlign", "FWidth"},
                     {"GGDMAIN", 9, -1, 5, 70});
    db.insertElement(code, "200001", {"FCtrlName", "FWidth"}, {"nosuchgrid", 40});
    db.insertElement(code, "3", {"FAlign", "FLayout", "FTransParent", "FFntName", "FFntStyle"},
                     {7, -2, "F", " 宋体 ", 31});
    // An unknown kind and a picture whose file does not exist are both skipped on load.
    db.insertElement(code, "9", {"FCaption"}, {"unknown kind"});
    db.insertElement(code, "IMG01_", {"FFml"}, {db.dir.file("gone.jpg")});
    db.insertElement(code, "L01_4", {"FFml"}, {"运单号"});
    db.insertElement(code, "L01_5", {"FFml"}, {"单号"});
    // Barcode flags are read as text flags: "y" and "t" count as set and "F" does not.
    db.exec("insert into ppvchfmt_BarCode(FCode,FFlag,FType,checkChar,showCode,tallGuardBars) "
            "values(?,?,?,?,?,?)",
            {code, "L01_5", "x", "y", "F", "t"});

    const Template t = TemplateStore::load(kCode);
    EXPECT_EQ(t.page.pagePerLeaf, 1);
    EXPECT_FALSE(t.page.prePrinted);
    ASSERT_EQ(t.elements().size(), 4u); // grid, label, two barcodes

    const TemplateGrid* g = t.elements()[0].grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, "ggd Main");
    EXPECT_EQ(QPoint(g->left, g->top), QPoint(0, 0));
    EXPECT_EQ(g->bodyRowCount, 100);
    EXPECT_EQ(g->columnsCount, 1);
    ASSERT_EQ(g->columns.size(), 1u);
    EXPECT_EQ(g->columns[0].clmFlag, ColumnKind::GroupMember);
    EXPECT_EQ(g->columns[0].capAlign, TemplateAlign::Left);
    EXPECT_EQ(g->columns[0].align, TemplateAlign::Center);
    // 70 plus one; the GroupMember column gives two title rows above the 100 body rows.
    EXPECT_EQ(g->width, 71);
    EXPECT_EQ(g->height, 2 * 16 + 100 * 20);

    const TemplateLabel* l = t.elements()[1].label();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->alignment, TemplateAlign::Center);
    // FLayout -2 clamps to Top, FAlign 7 to Center, the font name is trimmed and style 31 comes
    // back as 15.
    EXPECT_EQ(l->layout, TemplateLayout::Top);
    EXPECT_TRUE(l->transparent);
    EXPECT_EQ(l->font.name, "宋体");
    EXPECT_EQ(l->font.style, 15);

    const TemplateBarcode defaults;
    // L01_4 has no barcode-table row, so it keeps every default.
    const TemplateBarcode* plain = t.elements()[2].barcode();
    const TemplateBarcode* set = t.elements()[3].barcode();
    ASSERT_TRUE(plain && set);
    EXPECT_EQ(plain->type, defaults.type);
    EXPECT_EQ(plain->showCode, defaults.showCode);
    EXPECT_EQ(set->type, defaults.type); // "x" is no symbology
    EXPECT_TRUE(set->checkChar);
    EXPECT_FALSE(set->showCode);
    EXPECT_TRUE(set->tallGuardBars);
}

// A barcode's flag is L01_ plus its position among all elements: a, after the label, is L01_1, and
// b, after the grid, is L01_3. Removing the label renumbers them to L01_0 and L01_2.
TEST_F(TemplateStoreTest, BarcodeFlagsFollowThePositionOnTheSurface) {
    Template t;
    t.code = kCode;
    const int label = t.add(TemplateLabel{});
    TemplateBarcode a;
    a.type = BarcodeKind::Code39;
    t.add(a);
    t.add(TemplateGrid{});
    TemplateBarcode b;
    b.type = BarcodeKind::Codabar;
    t.add(b);

    const auto flags = [] {
        QStringList out;
        for (const QString& row : TemplateDb::rows("ppvchfmt_BarCode", kCode))
            out << row.section('|', 1, 2);
        return out;
    };
    TemplateStore::save(t);
    EXPECT_EQ(flags(), QStringList({"FFlag=L01_1|FType=7", "FFlag=L01_3|FType=5"}));
    t.remove(label);
    TemplateStore::save(t);
    EXPECT_EQ(flags(), QStringList({"FFlag=L01_0|FType=7", "FFlag=L01_2|FType=5"}));
    // The rows under the old flags are gone rather than left beside the new ones.
    EXPECT_EQ(db.count("select count(*) from ppvchfmt where FFlag like 'L01_%'"), 2);
}

TEST_F(TemplateStoreTest, NewGridComesBackSizedByItsRulesWithOneColumnSet) {
    Template t;
    t.code = kCode;
    TemplateGrid g;
    g.name = "ggd1";
    g.columnsCount = 0;
    t.add(g);
    // An unsaved default grid measures 300x100; only after a round trip is it sized by the column
    // and row rules.
    ASSERT_EQ(QSize(g.width, g.height), QSize(300, 100));
    TemplateStore::save(t);
    // The grid row's FCapAlign is expected to hold 1 though columnsCount was 0, matching the one
    // column set reloaded below.
    EXPECT_EQ(db.count("select FCapAlign from ppvchfmt where FFlag='1'"), 1);
    const Template reloaded = TemplateStore::load(kCode); // owns the grid looked at below
    const TemplateGrid* loaded = reloaded.firstGrid();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(QSize(loaded->width, loaded->height), QSize(120, 16 + 5 * 16));
    EXPECT_EQ(loaded->columnsCount, 1);
}

TEST_F(TemplateStoreTest, PictureWhoseFileIsGoneLeavesAtTheNextSave) {
    const QString path = WriteSamplePicture(db.dir.file("logo.jpg"));
    Template t;
    t.code = kCode;
    TemplatePicture p;
    p.path = path;
    t.add(p);
    TemplateStore::save(t);
    ASSERT_EQ(TemplateStore::load(kCode).elements().size(), 1u);

    // The template's own copy in the images folder goes too.
    QFile::remove(path);
    // The save copied the picture into ImagesDir, and that copy would still load, so both files
    // must go.
    QFile::remove(ImagesDir + "logo.jpg");
    const Template reloaded = TemplateStore::load(kCode);
    EXPECT_TRUE(reloaded.elements().empty());
    TemplateStore::save(t); // even when the caller still holds the picture
    // The row goes even though p is still in t.
    EXPECT_EQ(db.count("select count(*) from ppvchfmt where FFlag='IMG01_'"), 0);
}

// Renders through the print form and grid printer at 96 dpi onto a white 300x200 image; the form
// gets its own shared copy of t.
QImage printed(const Template& t) {
    QImage img(QSize(300, 200), QImage::Format_RGB32);
    img.fill(Qt::white);
    TfrmVchFmt form;
    form.setTemplate(std::make_shared<Template>(t));
    TPrintDBGridEh printer(form);
    PrintTarget target = PrintTarget::forPage(img.size(), 96, 96);
    QPainter painter(&img);
    printer.RenderJob(painter, target, QString(), false);
    return img;
}

// The colour printed in the middle of the picture element at (20,20) 100x50.
QColor printedColour(const QString& code) {
    return QColor(printed(TemplateStore::load(code)).pixel(70, 45));
}

QString writePicture(const QString& path, const QColor& colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

TEST_F(TemplateStoreTest, PicturesAreKeptInTheImagesFolderAndOlderFullPathsStillPrint) {
    QTemporaryDir elsewhere;
    QTemporaryDir other;
    const auto withPictures = [](const QStringList& paths) {
        Template t;
        t.code = kCode;
        for (const QString& path : paths) {
            TemplatePicture p;
            p.path = path;
            p.setRect(QRect(20, 20, 100, 50));
            t.add(p);
        }
        return t;
    };
    const QString red = writePicture(elsewhere.filePath("logo.png"), Qt::red);
    const QString blue = writePicture(other.filePath("logo.png"), Qt::blue);
    // The same picture twice, and a different one under the same name.
    TemplateStore::save(withPictures({red, red, blue}));
    // Identical files share logo.png, while the blue file, with different content under the same
    // name, becomes logo-2.png; ImagesDir ends with just these two.
    EXPECT_EQ(db.count("select count(*) from ppvchfmt where FFml='logo.png'"), 2);
    EXPECT_EQ(db.count("select count(*) from ppvchfmt where FFml='logo-2.png'"), 1);
    EXPECT_EQ(QDir(ImagesDir).entryList({"logo*"}, QDir::Files),
              QStringList({"logo-2.png", "logo.png"}));

    // The originals are gone: the template still prints the copies.
    QFile::remove(red);
    QFile::remove(blue);
    // A path already in ImagesDir keeps its name and adds no file, as the count of two below
    // confirms.
    TemplateStore::save(withPictures({ImagesDir + "logo.png"}));
    EXPECT_EQ(TemplateStore::load(kCode).elements().size(), 1u);
    EXPECT_EQ(printedColour(kCode), QColor(Qt::red));
    TemplateStore::save(withPictures({ImagesDir + "logo-2.png"}));
    EXPECT_EQ(printedColour(kCode), QColor(Qt::blue));
    EXPECT_EQ(QDir(ImagesDir).entryList({"logo*"}, QDir::Files).size(), 2);

    // A row written before keeps its full path, which loads and prints.
    db.exec("delete from ppvchfmt where FFlag='IMG01_'");
    const QString green = writePicture(elsewhere.filePath("old.png"), Qt::green);
    db.insertElement(kCode, "IMG01_", {"FFml", "FLeft", "FTop", "FWidth", "FHeight"},
                     {green, 20, 20, 100, 50});
    ASSERT_EQ(TemplateStore::load(kCode).elements().size(), 1u);
    // The older full path is kept as stored, not rewritten to the images folder.
    EXPECT_EQ(TemplateStore::load(kCode).elements().front().picture()->path, green);
    EXPECT_EQ(printedColour(kCode), QColor(Qt::green));
}

TEST_F(TemplateStoreTest, FailedSaveKeepsTheStoredTemplateAndTellsTheUser) {
    TemplateStore::save(RichTemplate(WriteSamplePicture(db.dir.file("logo.jpg"))));
    const QStringList before = db.rows("ppvchfmt", kCode);
    // The barcode table goes missing halfway: the element rows were already
    // deleted and must come back.
    db.exec("alter table ppvchfmt_BarCode rename to broken");

    PrompterGuard prompter;
    // Answering yes to viewing the error brings a second prompt carrying the error text.
    prompter->answerYes();
    Template changed;
    changed.code = kCode;
    changed.add(TemplateLabel{});
    // A failed save returns false instead of throwing.
    EXPECT_FALSE(TemplateStore::saveWithPrompt(changed));

    db.exec("alter table broken rename to ppvchfmt_BarCode");
    // With the table renamed back, the rows match the first save, so the failed save left nothing
    // changed.
    EXPECT_EQ(db.rows("ppvchfmt", kCode), before);
    ASSERT_EQ(prompter->calls().size(), 2);
    EXPECT_EQ(prompter->calls()[0].kind, "ask");
    EXPECT_EQ(prompter->calls()[0].text, "报表格式保存失败，是否查看错误信息？");
    EXPECT_EQ(prompter->calls()[0].caption, "错误");
    EXPECT_TRUE(prompter->calls()[1].text.contains("ppvchfmt_BarCode", Qt::CaseInsensitive))
        << prompter->calls()[1].text.toStdString();
}

TEST_F(TemplateStoreTest, PageSettingsHaveTheirDefaultsAndRoundTrip) {
    const TemplatePageSettings defaults = TemplateStore::readPageSettings(kCode);
    // With nothing stored, reading gives default-constructed settings.
    EXPECT_EQ(defaults, TemplatePageSettings{});
    EXPECT_EQ(defaults.paperSize01mm(), QSize(2100, 2970));
    EXPECT_TRUE(defaults.autoMargins());

    TemplatePageSettings s;
    s.printerName = "PDF";
    s.paperSize = "9";
    s.paperWidth = "2300";
    s.paperLength = "1270";
    s.orientation = "1";
    s.autoPageMargin = "F";
    // Written under the lower-case code and read back under the upper-case one. pppgsets holds the
    // values under VCH plus the upper-case code, as the ReadPgSet check shows.
    TemplateStore::writePageSettings("express_sign_user_7", s);
    EXPECT_EQ(TemplateStore::readPageSettings(kCode), s);
    EXPECT_EQ(ReadPgSet("PAPERWIDTH", "VCHEXPRESS_SIGN_USER_7", {}), "2300");
    EXPECT_TRUE(TemplateStore::load(kCode).pageSettings.landscape());
}

TEST_F(TemplateStoreTest, TemplateListCreateRenameDefaultAndRemove) {
    // create trims the name and returns the new id, which idByName finds by the trimmed name.
    const int sf = TemplateStore::create(" 顺丰 ");
    const int ems = TemplateStore::create("EMS");
    EXPECT_EQ(TemplateStore::idByName("顺丰"), sf);

    struct Bad {
        QString name;
        QString error;
    };
    // A duplicate and a blank name are refused with an AppError carrying the message to show;
    // ADD_FAILURE marks a case that threw nothing.
    for (const Bad& bad : {Bad{"EMS", "格式名称重复！"}, Bad{"  ", "请输入相关内容！"}}) {
        try {
            TemplateStore::create(bad.name);
            ADD_FAILURE() << "accepted " << bad.name.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), bad.error);
        }
    }
    EXPECT_THROW(TemplateStore::rename(sf, "EMS"), AppError);
    TemplateStore::rename(sf, "顺丰速运");
    TemplateStore::rename(sf, "顺丰速运"); // its own name is no clash
    TemplateStore::setDefault(ems);
    // Setting a new default clears the old one, so only sf is default after both calls.
    TemplateStore::setDefault(sf);

    const QList<TemplateEntry> entries = TemplateStore::list();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, "顺丰速运");
    EXPECT_TRUE(entries[0].isDefault);
    EXPECT_FALSE(entries[1].isDefault);
    EXPECT_EQ(entries[1].code(), "express_sign_user_" + QString::number(ems));

    // Both templates get rows, and ems also gets page settings, so the removal below can be
    // checked against sf, which keeps its rows.
    Template t = RichTemplate(WriteSamplePicture(db.dir.file("logo.jpg")));
    t.code = entries[1].code().toUpper();
    TemplateStore::save(t);
    TemplateStore::writePageSettings(t.code, TemplatePageSettings{});
    t.code = entries[0].code().toUpper();
    TemplateStore::save(t);

    // Removing deletes that template's rows from all three tables and leaves the other template's
    // rows.
    TemplateStore::remove(ems);
    EXPECT_EQ(TemplateStore::list().size(), 1);
    EXPECT_TRUE(db.rows("ppvchfmt", entries[1].code()).isEmpty());
    EXPECT_TRUE(db.rows("ppvchfmt_BarCode", entries[1].code()).isEmpty());
    EXPECT_EQ(db.count("select count(*) from pppgsets where FFlag=?",
                       {"VCH" + entries[1].code().toUpper()}),
              0);
    EXPECT_FALSE(db.rows("ppvchfmt", entries[0].code()).isEmpty());
}

} // namespace
