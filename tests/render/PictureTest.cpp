/*
 * Drives TPrintDBGridEh::RenderJob on a QPainter over an 800×600 image or a QPdfWriter to check
 * pictures and formula errors. File pictures and BLOB picture fields must fill their padded
 * rectangles. A file that is no picture must stop the job, while a missing file is skipped. A PDF
 * must embed a repeated picture once. The helpers make JPEG and PNG bytes in memory and compare
 * pixels with a tolerance.
 */
#include "RenderFixture.h"

#include "core/AppError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A solid 40×20 picture in one colour. JPEG is lossy, so callers compare its pixels through near()
// rather than exactly.
QByteArray jpeg(const QColor& colour) {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    return bytes;
}

// A picture that does not compress: its bytes show in a PDF each time it is
// embedded.
QByteArray noisyPng() {
    QImage img(160, 160, QImage::Format_RGB32);
    // The fixed seed gives the same noise, and so the same PNG size, on every run. OR-ing in
    // 0xff000000 makes every pixel opaque.
    QRandomGenerator random(7);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, random.generate() | 0xff000000u);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Each channel must be within 40 of the colour, which absorbs JPEG artefacts and edge blending.
bool near(QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) < 40 &&
           std::abs(qGreen(pixel) - colour.green()) < 40 &&
           std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// At 96 dpi a template pixel is one image pixel, so the tests check pixels at template coordinates
// directly on a white background.
QImage render(const Template& t, DataSet* data) {
    QImage img(QSize(800, 600), QImage::Format_RGB32);
    img.fill(Qt::white);
    TfrmVchFmt form;
    form.setTemplate(std::make_shared<Template>(t));
    form.dataSet = data;
    TPrintDBGridEh printer(form);
    PrintTarget target = PrintTarget::forPage(img.size(), 96, 96);
    QPainter painter(&img);
    printer.RenderJob(painter, target, QString(), false);
    return img;
}

TEST(Pictures, FilesAndPictureFieldsStretchIntoTheirPaddedRectangles) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logo.jpg"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg(Qt::red));
    }
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), QStringLiteral("ID INTEGER, 照片 BLOB"),
                         {{1, jpeg(Qt::blue)}});

    Template t;
    TemplatePicture picture;
    picture.left = 100;
    picture.top = 100;
    picture.width = 200;
    picture.height = 100;
    picture.path = file;
    t.add(picture);
    // The label's formula names the BLOB column, so the check at (460,130) expects that row's blue
    // picture there and not text.
    t.add(MakeLabel(400, 100, 120, 60, QStringLiteral("照片"), QStringLiteral("不应打印")));
    TemplateGrid grid;
    grid.left = 100;
    grid.top = 300;
    grid.titleRowHeight = 20;
    grid.bodyRowHeight = 40;
    grid.bodyRowCount = 1;
    grid.columns = {MakeColumn(QStringLiteral("照片"), QStringLiteral("照片"), 100)};
    grid.recomputeSize();
    t.add(grid);
    // A label with an empty formula and transparent off fills its rectangle with its colour,
    // checked in yellow at (625,125).
    TemplateLabel filled = MakeLabel(600, 100, 50, 50, QString());
    filled.transparent = false;
    filled.color = Qt::yellow;
    t.add(filled);

    const QImage img = render(t, data.get());
    // The file picture fills its rectangle less a padding of 5/1200 inch left
    // and right and 1/1200 inch at top and bottom: at 96 dpi a fraction of
    // its edge pixels.
    EXPECT_TRUE(near(img.pixel(101, 101), Qt::red));
    // The padding is 5/1200 inch, which is 0.4 pixel at 96 dpi. So the rectangle's inner edge
    // pixels are red while the pixels just outside stay white.
    EXPECT_TRUE(near(img.pixel(298, 198), Qt::red));
    EXPECT_TRUE(near(img.pixel(99, 150), Qt::white));
    EXPECT_TRUE(near(img.pixel(300, 150), Qt::white));
    EXPECT_TRUE(near(img.pixel(150, 99), Qt::white));
    EXPECT_TRUE(near(img.pixel(150, 200), Qt::white));
    // A label or a cell whose formula names a picture field shows the picture.
    EXPECT_TRUE(near(img.pixel(460, 130), Qt::blue));
    // The body row runs from 320 (top 300 plus a 20-pixel title row) to 360, so y = 340 is
    // mid-cell.
    EXPECT_TRUE(near(img.pixel(150, 340), Qt::blue));
    EXPECT_TRUE(near(img.pixel(625, 125), Qt::yellow));
}

TEST(Pictures, AFileThatIsNoPictureStopsTheJob) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.jpg"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    Template t;
    TemplatePicture picture;
    picture.path = file;
    t.add(picture);
    // The file exists but holds no picture data, so the job throws AppError instead of printing a
    // blank.
    EXPECT_THROW(render(t, nullptr), AppError);
    // A missing file is skipped.
    t.elements().front().picture()->path = dir.filePath(QStringLiteral("gone.jpg"));
    EXPECT_NO_THROW(render(t, nullptr));
}

// Each waybill on a page of its own, as a PDF; returns the file's size.
qint64 pdfSize(const Template& t, DataSet* data, const QString& file) {
    {
        // The writer and painter live in an inner block. The painter is destroyed first, then the
        // writer, so the PDF is complete before QFileInfo reads its size.
        QPdfWriter writer(file);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A5));
        TfrmVchFmt form;
        form.setTemplate(std::make_shared<Template>(t));
        form.dataSet = data;
        TPrintDBGridEh printer(form);
        const QSize page(writer.width(), writer.height());
        // The callback starts a new PDF page whenever the job asks for one, giving each waybill
        // its own page.
        PrintTarget target = PrintTarget::forPage(page, 300, 300, [&writer] { writer.newPage(); });
        QPainter painter(&writer);
        printer.RenderJob(painter, target, QString(), false);
    }
    return QFileInfo(file).size();
}

TEST(Pictures, APdfEmbedsAPictureOnceWhateverTheNumberOfWaybills) {
    QTemporaryDir dir;
    const QByteArray picture = noisyPng();
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    {
        QFile f(logo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture);
    }
    RenderDb db;
    QList<QVariantList> rows;
    // Every row carries the same PNG bytes as the file logo, so each page draws the same picture
    // twice.
    for (int i = 1; i <= 20; ++i)
        rows.append({i, picture}); // the same stamp kept with every waybill
    auto one = db.table(QStringLiteral("one"), QStringLiteral("ID INTEGER, 印章 BLOB"), {rows[0]});
    auto many = db.table(QStringLiteral("many"), QStringLiteral("ID INTEGER, 印章 BLOB"), rows);

    // One waybill to a copy, as a grid of one row makes it.
    Template t;
    TemplatePicture element;
    element.path = logo;
    t.add(element);
    t.add(MakeLabel(200, 20, 100, 100, QStringLiteral("印章")));
    TemplateGrid grid;
    grid.top = 200;
    // One body row per copy makes 20 rows print as 20 pages.
    grid.bodyRowCount = 1;
    grid.columns = {MakeColumn(QStringLiteral("号"), QStringLiteral("ID"), 60)};
    grid.recomputeSize();
    t.add(grid);
    const qint64 single = pdfSize(t, one.get(), dir.filePath(QStringLiteral("one.pdf")));
    const qint64 twenty = pdfSize(t, many.get(), dir.filePath(QStringLiteral("many.pdf")));
    // The pictures are most of a page; a page of its own costs a few hundred
    // bytes more.
    ASSERT_GT(single, 40 * 1024);
    EXPECT_LT(twenty, single + 20 * 1024);
}

TEST(FormulaErrors, SyntaxErrorPrintsAndOtherErrorsStopTheJob) {
    Template t;
    t.add(MakeLabel(20, 20, 300, 20, QStringLiteral("1+")));
    const RenderedJob job = RenderToRecorder(t, nullptr);
    // A formula that fails to parse prints the marker "#语法" in place of its value.
    EXPECT_EQ(job.device->pageTexts(0), QStringList{QStringLiteral("#语法")});

    t.add(MakeLabel(20, 60, 300, 20, QStringLiteral("SMALLTOBIG('abc')")));
    // A formula that parses but fails otherwise throws, stopping the whole job.
    EXPECT_ANY_THROW(RenderToRecorder(t, nullptr));
}

} // namespace
