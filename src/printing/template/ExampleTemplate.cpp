#include "printing/template/ExampleTemplate.h"

#include "printing/template/TemplateStore.h"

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

} // namespace

Template ExampleTemplate::layout() {
    Template t;
    t.backgroundFile = PictureFile;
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
    for (const auto& p : parties) {
        t.add(label(p.left + 60, 126, 165, 22, p.prefix + QStringLiteral("姓名"), -16));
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
    t.code = TemplateStore::codeFor(id).toUpper();
    TemplateStore::save(t);
    TemplateStore::writePageSettings(t.code, t.pageSettings);
    TemplateStore::setDefault(id);
    return id;
}
