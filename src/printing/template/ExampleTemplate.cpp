/*
 * Builds two starting layouts, a waybill template drawn over a sample picture and a list of
 * elements for a thermal label, and stores the waybill in the template store. Positions are in
 * template pixels of 1/96 inch. label makes a transparent label in a fixed font, and labelMm
 * converts millimetres and points into those units. create saves the waybill under a code derived
 * from the new list entry's ID.
 */
#include "printing/template/ExampleTemplate.h"

#include "printing/template/TemplateStore.h"

#include <cmath>

namespace {

// Template units are 1/96 inch; the boxes below sit in the frames of the
// sample form picture, which is drawn at that scale.
TemplateLabel label(int left, int top, int width, int height, const QString& formula,
                    int fontHeight = -14) {
    TemplateLabel l;
    l.left = left;
    l.top = top;
    l.width = width;
    l.height = height;
    l.formula = formula;
    l.transparent = true;
    l.font.name = QStringLiteral("宋体");
    l.font.height = fontHeight;
    return l;
}

// Millimetres to template pixels.
int mm(double v) {
    // For example, 10 mm becomes 10 × 96 / 25.4 = 37.8, rounded to 38 pixels.
    return int(std::lround(v * 96 / 25.4));
}

TemplateLabel labelMm(double left, double top, double width, double height, const QString& formula,
                      int points, bool bold = false) {
    TemplateLabel l = label(mm(left), mm(top), mm(width), mm(height), formula,
                            -int(std::lround(points * 96.0 / 72)));
    if (bold)
        l.font.style = TemplateFont::Bold;
    return l;
}

} // namespace

std::vector<TemplateElement::Data> ExampleTemplate::thermalLayout(int width, int length) {
    // Paper sizes come in tenths of a millimetre: a width of 1000 gives w = 100 mm and inner = 94
    // mm.
    const double w = width / 10.0, h = length / 10.0;
    const double inner = w - 6; // 3 mm each side
    std::vector<TemplateElement::Data> out;
    TemplateBarcode number;
    number.setRect(QRect(mm(3), mm(3), mm(inner), mm(20)));
    number.formula = QStringLiteral("单号");
    number.type = BarcodeKind::Code128;
    number.showCode = true;
    number.font.name = QStringLiteral("Arial");
    number.font.height = -13;
    out.push_back(number);

    // The recipient's block, the part a courier reads at a glance.
    TemplateLabel to = labelMm(3, 26, inner * 0.5, 8, QStringLiteral("收件人姓名"), 14, true);
    to.prefixText = QStringLiteral("收：");
    to.drawTop = true;
    out.push_back(to);
    TemplateLabel toPhone =
        labelMm(3 + inner * 0.5, 26, inner * 0.5, 8, QStringLiteral("收件人手机"), 12, true);
    toPhone.drawTop = true;
    out.push_back(toPhone);
    out.push_back(labelMm(3, 34, inner, 22, QStringLiteral("收件人地址"), 12));

    TemplateLabel from = labelMm(3, 58, inner * 0.5, 6, QStringLiteral("寄件人姓名"), 9);
    from.prefixText = QStringLiteral("寄：");
    from.drawTop = true;
    out.push_back(from);
    TemplateLabel fromPhone =
        labelMm(3 + inner * 0.5, 58, inner * 0.5, 6, QStringLiteral("寄件人手机"), 9);
    fromPhone.drawTop = true;
    out.push_back(fromPhone);
    out.push_back(labelMm(3, 64, inner, 12, QStringLiteral("寄件人地址"), 9));

    // What is left above the foot holds the goods.
    const double foot = h - 11;
    // The goods label needs at least 10 mm between 80 mm and the foot. A length of 1500 gives a
    // foot at 139 and a goods box 57 mm high; a length of 1000 gives a foot at 89 and no goods
    // box.
    if (foot - 80 >= 10) {
        TemplateLabel goods = labelMm(3, 80, inner, foot - 80 - 2, QStringLiteral("内件说明"), 9);
        goods.prefixText = QStringLiteral("内件：");
        goods.drawTop = true;
        out.push_back(goods);
    }
    TemplateLabel date = labelMm(3, foot, inner, 6, QStringLiteral("日期"), 9);
    date.prefixText = QStringLiteral("日期：");
    date.numFormat = QStringLiteral("yyyy-mm-dd");
    date.drawTop = true;
    out.push_back(date);
    return out;
}

Template ExampleTemplate::layout() {
    Template t;
    t.backgroundFile = PictureFile;
    // Paper width and length are strings in tenths of a millimetre, 230 × 127 mm here.
    t.pageSettings.paperSize = QStringLiteral("256");
    t.pageSettings.paperWidth = QStringLiteral("2300");
    t.pageSettings.paperLength = QStringLiteral("1270");
    t.pageSettings.orientation = QStringLiteral("0");

    TemplateBarcode number;
    number.left = 560;
    number.top = 36;
    number.width = 290;
    number.height = 56;
    number.formula = QStringLiteral("单号");
    number.type = BarcodeKind::Code128;
    number.showCode = true;
    number.font.name = QStringLiteral("Arial");
    number.font.height = -12;
    t.add(number);

    // Sender and recipient: name and telephone on the first line, the
    // address below, wrapped within its frame.
    const struct {
        int left;
        QString prefix;
    } parties[] = {{0, QStringLiteral("寄件人")}, {424, QStringLiteral("收件人")}};
    // Each party fills one column with the same three labels, the recipient's column 424 pixels to
    // the right of the sender's.
    for (const auto& p : parties) {
        t.add(label(p.left + 60, 126, 165, 22, p.prefix + QStringLiteral("姓名"), -16));
        // The formula joins mobile and telephone with a space, for example 收件人手机+' '+收件人电话 for the
        // recipient.
        t.add(label(p.left + 270, 126, 158, 22,
                    p.prefix + QStringLiteral("手机+' '+") + p.prefix + QStringLiteral("电话")));
        t.add(label(p.left + 60, 160, 365, 100, p.prefix + QStringLiteral("地址")));
    }
    t.add(label(20, 298, 535, 105, QStringLiteral("内件说明")));
    TemplateLabel date = label(575, 300, 275, 28, QStringLiteral("日期"), -16);
    date.numFormat = QStringLiteral("yyyy年m月d日");
    t.add(date);
    t.add(label(575, 370, 275, 28, QStringLiteral("快递公司"), -16));
    return t;
}

int ExampleTemplate::create() {
    const int id = TemplateStore::create(Name);
    Template t = layout();
    // The stored code is the code for the ID the store has just given out, upper-cased. The page
    // settings are then written under that same code.
    t.code = TemplateStore::codeFor(id).toUpper();
    TemplateStore::save(t);
    TemplateStore::writePageSettings(t.code, t.pageSettings);
    // The new entry becomes the default only after its template and page settings are stored.
    TemplateStore::setDefault(id);
    return id;
}
