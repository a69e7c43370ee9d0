/*
 * Checks the print path from end to end for Chinese courier forms. PrintFont must turn the usual
 * Windows face names into fonts that hold Han glyphs, and must apply style bits and both kinds of
 * height. A complete waybill template, built in code from labels, a barcode and a grouped grid, is
 * filled from one database record and rendered through TPrintDBGridEh onto a page image. The test
 * then looks for dark pixels inside the receiver's frame, and the image can be saved for a check
 * by eye.
 */
#include "RenderFixture.h"

#include "printing/render/PrintFonts.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// Arial is in the list as well, so even a Latin face name must resolve to a font that draws Han
// characters rather than empty boxes.
TEST(PrintFonts, WindowsChineseFaceNamesGetHanGlyphs) {
    for (const char* face : {"宋体", "黑体", "楷体_GB2312", "SimSun", "仿宋_GB2312", "Arial"}) {
        const QFont font = PrintFont(QString::fromUtf8(face), -12, 0, 1.0);
        const QRawFont raw = QRawFont::fromFont(font);
        EXPECT_TRUE(raw.supportsCharacter(QChar(0x6536))) << face; // 收
        EXPECT_TRUE(raw.supportsCharacter(QChar(0x4EF6))) << face; // 件
    }
    // Style bits and the two ways a height is stored.
    const QFont bold = PrintFont(QStringLiteral("宋体"), -12, 1 | 4, 3.125);
    // Flags 1 and 4 must come out as bold and underline. At a scale of 3.125, a height of -12
    // becomes 12 × 3.125 = 37.5, which the test expects as a pixel size of 38.
    EXPECT_TRUE(bold.bold());
    EXPECT_TRUE(bold.underline());
    EXPECT_EQ(bold.pixelSize(), 38);
    // A positive height of 16 must give a pixel size below 16, whereas a negative height maps
    // straight to pixels.
    EXPECT_LT(PrintFont(QStringLiteral("宋体"), 16, 0, 1.0).pixelSize(), 16);
}

// A waybill the way couriers' forms look: sender and receiver blocks,
// amounts in capitals, a Code 128 barcode and a goods grid.
Template waybillTemplate() {
    Template t;
    // Every label gets the same face and a centred layout. The frame flag sets all four borders
    // together, and fontHeight defaults to -14, so only the title and the small footer lines pass
    // another height.
    auto add = [&t](int l, int tp, int w, int h, const char* formula, const char* prefix,
                    bool frame = false, int fontHeight = -14) {
        TemplateLabel label =
            MakeLabel(l, tp, w, h, QString::fromUtf8(formula), QString::fromUtf8(prefix));
        label.font.name = QStringLiteral("宋体");
        label.font.height = fontHeight;
        label.drawTop = label.drawBottom = label.drawLeft = label.drawRight = frame;
        label.layout = TemplateLayout::Center;
        t.add(label);
    };
    add(20, 16, 400, 36, "'顺达快递 运单'", "", false, -24);
    add(20, 60, 420, 28, "寄件人", "寄件人：", true);
    add(20, 88, 420, 28, "寄件电话", "电话：", true);
    add(20, 116, 420, 56, "寄件地址", "地址：", true);
    add(440, 60, 420, 28, "收件人", "收件人：", true);
    add(440, 88, 420, 28, "收件电话", "电话：", true);
    add(440, 116, 420, 56, "收件地址", "地址：", true);
    add(20, 180, 200, 24, "运费", "运费：", false);
    add(220, 180, 400, 24, "SMALLTOBIG(运费)", "大写：", false);
    add(640, 180, 220, 24, "'第'+页号+'/'+页数+'页'", "", false, -12);
    add(20, 420, 400, 24, "打印日期", "打印日期：", false, -12);
    TemplateBarcode bc;
    bc.left = 560;
    bc.top = 8;
    bc.width = 300;
    bc.height = 48;
    bc.type = BarcodeKind::Code128;
    bc.formula = QStringLiteral("单号");
    bc.font.name = QStringLiteral("Arial");
    bc.font.height = -11;
    t.add(bc);
    TemplateGrid g;
    g.left = 20;
    g.top = 220;
    g.titleRowHeight = 22;
    g.bodyRowHeight = 22;
    g.bodyRowCount = 4;
    g.printGridLine = true;
    g.font.name = g.titleFont.name = QStringLiteral("宋体");
    // The 数量 and 重量 columns sit under the shared group title 货物: the first column opens the group
    // and the second joins it.
    g.columns = {
        MakeColumn(QStringLiteral("单号"), QStringLiteral("单号"), 200),
        MakeColumn(QStringLiteral("数量"), QStringLiteral("件数"), 80, ColumnKind::GroupStart,
                   QStringLiteral("货物")),
        MakeColumn(QStringLiteral("重量"), QStringLiteral("重量"), 80, ColumnKind::GroupMember),
        MakeColumn(QStringLiteral("运费"), QStringLiteral("运费"), 120)};
    // Index 3 is the 运费 column, the fourth in the list, so only the money column is right-aligned
    // and formatted with the #,##0.00 mask.
    g.columns[3].align = TemplateAlign::Right;
    g.columns[3].pic = QStringLiteral("#,##0.00");
    // recomputeSize is called only after the rows, row heights and columns have all been set.
    g.recomputeSize();
    t.add(g);
    return t;
}

TEST(WaybillImage, RealisticWaybillPrintsInk) {
    RenderDb db;
    auto data = db.table(
        QStringLiteral("wb"),
        QStringLiteral(
            "ID INTEGER, 单号 TEXT, 寄件人 TEXT, 寄件电话 TEXT, 寄件地址 TEXT, 收件人 TEXT, "
            "收件电话 TEXT, 收件地址 TEXT, 运费 DOUBLE, 件数 INTEGER, 重量 DOUBLE"),
        {{1, "SD20240501001", "王小明", "13800138000",
          "上海市浦东新区世纪大道100号环球金融中心20楼", "李大华", "13900139000",
          "广东省广州市天河区天河路385号太古汇一座3501室", 1234.5, 3, 2.5}});
    const int dpi = 150;
    // At 150 dpi, a 230 × 127 mm page is int(230 / 25.4 × 150) = 1358 by int(127 / 25.4 × 150) =
    // 750 pixels.
    const QSize page(int(230 / 25.4 * dpi), int(127 / 25.4 * dpi));
    QImage img(page, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter, printer and form before any pixel is read, so the
        // image holds the finished page.
        TfrmVchFmt form;
        form.setTemplate(std::make_shared<Template>(waybillTemplate()));
        // dataSet is a plain pointer; data is declared in the enclosing scope and so outlives the
        // form.
        form.dataSet = data.get();
        TPrintDBGridEh printer(form);
        PrintTarget target = PrintTarget::forPage(page, dpi, dpi);
        QPainter painter(&img);
        // There is one record in the table, and RenderJob must return 1 for it.
        ASSERT_EQ(printer.RenderJob(painter, target, QStringLiteral("ID"), false), 1);
    }
    // Setting TVM_RENDER_PNG to a file path writes the rendered page there.
    const QString out = qEnvironmentVariable("TVM_RENDER_PNG");
    if (!out.isEmpty())
        img.save(out);
    // The receiver block holds text: ink inside its frame, away from the lines.
    const double s = dpi / 96.0;
    // Counts pixels with a grey level below 128. More than 50 of them means real text, not a stray
    // edge.
    int ink = 0;
    for (int y = int(62 * s); y < int(86 * s); ++y)
        for (int x = int(445 * s); x < int(855 * s); ++x)
            ink += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(ink, 50);
}

} // namespace
