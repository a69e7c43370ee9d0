/*
 * Builds fixture data for the template tests: a font helper, a tiny JPEG written to disk, and a
 * Template holding two grids, a label, a picture and a barcode. Their properties are set away from
 * their defaults, so a save-and-load round trip that drops or alters any field shows up as a
 * difference.
 */
#include "TemplateSamples.h"

#include <QImage>
#include <gtest/gtest.h>

TemplateFont SampleFont(const QString& name, qint32 color, int height, int style) {
    TemplateFont f;
    f.name = name;
    f.color = color;
    f.height = height;
    f.style = style;
    return f;
}

// A failed save is only recorded through EXPECT_TRUE; the path is still returned and the test goes
// on.
QString WriteSamplePicture(const QString& path) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
}

// One element of every kind with every stored property away from its default.
Template RichTemplate(const QString& picturePath) {
    Template t;
    t.code = QStringLiteral("EXPRESS_SIGN_USER_7");
    t.page.marginLeft = 5.25;
    t.page.marginTop = 12.5;
    // A margin this small checks that the fourth decimal survives storage.
    t.page.marginRight = 0.0001;
    t.page.marginBottom = 3;
    t.page.pagePerLeaf = 2;
    t.backgroundFile = "img0000001.jpg";

    TemplateGrid g;
    g.name = "ggdGoods";
    g.left = 30;
    g.top = 200;
    g.titleRowHeight = 18;
    g.bodyRowHeight = 22;
    g.bodyRowCount = 0;
    g.font = SampleFont("宋体", 0x000000FF, -12, 1);
    g.titleFont = SampleFont("黑体", 0x00FF0000, -15, 6);
    g.printGridLine = true;
    // columnsCount is set on its own, apart from the column list.
    g.columnsCount = 2;
    TemplateGridColumn c1;
    c1.clmFlag = ColumnKind::GroupStart;
    c1.auxCap = "货物";
    c1.caption = "名称";
    c1.capAlign = TemplateAlign::Center;
    c1.fml = "品名";
    c1.align = TemplateAlign::Right;
    c1.width = 80;
    // The copy keeps c1's auxiliary caption and alignments, so the second group member shares the
    // same group heading and differs only where reassigned.
    TemplateGridColumn c2 = c1;
    c2.clmFlag = ColumnKind::GroupMember;
    c2.caption = "数量";
    c2.fml = "数量";
    c2.pic = "0.00";
    c2.reqSum = true;
    c2.width = 40;
    TemplateGridColumn c3;
    c3.caption = "备注";
    c3.fml = "备注";
    c3.width = 60;
    g.columns = {c1, c2, c3};
    // Width and height derive from the columns, so the size is recomputed after they are set and
    // before the grid is added.
    g.recomputeSize();
    t.add(g);
    // A second grid keeps its own columns, told apart by the grid's name.
    TemplateGrid second;
    second.name = "ggdSecond";
    // The same columns in another order, so a mix-up between the two grids' columns on load would
    // show.
    second.columns = {c3, c1};
    second.recomputeSize();
    t.add(second);

    TemplateLabel l;
    l.prefixText = "收件人：";
    l.formula = "收件人";
    l.suffixText = "（先生）";
    l.numFormat = "yyyy-mm-dd";
    l.font = SampleFont("楷体_GB2312", 0x00123456, -16, 15);
    l.autoSize = true;
    l.transparent = true;
    l.drawTop = l.drawLeft = l.drawBottom = l.drawRight = true;
    l.followGrid = true;
    l.alignment = TemplateAlign::Center;
    l.layout = TemplateLayout::Bottom;
    l.setRect(QRect(11, 12, 130, 24));
    t.add(l);

    TemplatePicture p;
    p.path = picturePath;
    p.autoSize = false;
    p.transparent = true;
    p.setRect(QRect(400, 10, 90, 45));
    t.add(p);

    TemplateBarcode b;
    b.formula = "运单号";
    b.font = SampleFont("Arial", 0, -10, 2);
    b.type = BarcodeKind::EAN_13;
    b.checkChar = true;
    b.showCode = false;
    b.tallGuardBars = true;
    b.setRect(QRect(500, 60, 220, 70));
    t.add(b);
    return t;
}
