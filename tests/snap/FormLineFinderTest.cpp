#include "printing/template/FormLineFinder.h"
#include "ScannedForm.h"

#include <gtest/gtest.h>

#include <QColor>
#include <algorithm>
#include <iostream>

namespace {

const QColor kRed(215, 45, 50);

std::vector<QLineF> frame(double l, double t, double r, double b) {
    return {{l, t, r, t}, {l, b, r, b}, {l, t, l, b}, {r, t, r, b}};
}

// A waybill in black, a degree off square, thin lines at 96 dpi.
ScannedForm blackWaybill() {
    ScannedForm f;
    f.paperMm = QSizeF(190, 110);
    f.tiltDegrees = 1.0;
    f.penMm = 0.3;
    f.linesMm = frame(10, 10, 180, 100);
    for (double y : {30.0, 50.0, 70.0})
        f.linesMm.push_back({10, y, 180, y});
    f.linesMm.push_back({40, 10, 40, 70});
    f.linesMm.push_back({100, 10, 100, 50});
    f.linesMm.push_back({130, 50, 130, 100});
    f.texts = {{{12, 20}, QStringLiteral("寄件人姓名"), 10, Qt::black},
               {{42, 40}, QStringLiteral("收件人电话 13800138000"), 10, Qt::black},
               {{102, 60}, QStringLiteral("一二三 二〇二六年十二月"), 10, Qt::black},
               {{42, 85}, QStringLiteral("北京市朝阳区建国路八十八号"), 12, Qt::black}};
    f.seed = 11;
    return f;
}

// A red form tilted the other way, with heavy grain and black writing, one
// line of it sitting on a printed line.
ScannedForm redForm() {
    ScannedForm f;
    f.paperMm = QSizeF(150, 100);
    f.tiltDegrees = -1.0;
    f.ink = kRed;
    f.penMm = 0.5;
    f.linesMm = frame(8, 8, 142, 92);
    for (double y : {25.0, 45.0, 60.0})
        f.linesMm.push_back({8, y, 142, y});
    f.linesMm.push_back({50, 8, 50, 60});
    f.linesMm.push_back({95, 25, 95, 92});
    f.texts = {{{10, 18}, QStringLiteral("寄件人 Sender"), 9, kRed},
               {{52, 36}, QStringLiteral("张三 一一一 三三三"), 11, Qt::black},
               {{10, 75}, QStringLiteral("上海市浦东新区世纪大道一〇〇号"), 11, Qt::black},
               {{97, 80}, QStringLiteral("签收"), 14, kRed},
               {{60, 45.4}, QStringLiteral("王五 一二三四五六七"), 14, Qt::black}};
    f.noise = 20;
    f.dots = 3000;
    f.seed = 22;
    return f;
}

// A finer scan at 200 dpi with heavy lines and a dark title bar that is no line.
ScannedForm barForm() {
    ScannedForm f;
    f.paperMm = QSizeF(120, 90);
    f.dpi = 200;
    f.tiltDegrees = 0.6;
    f.penMm = 1.2; // a heavy border, as some couriers print
    f.linesMm = frame(5, 5, 115, 85);
    f.linesMm.push_back({5, 20, 115, 20});
    f.linesMm.push_back({5, 50, 115, 50});
    f.linesMm.push_back({60, 20, 60, 85});
    f.bands = {{QRectF(10, 8, 60, 9), QColor(30, 30, 30)}};
    f.texts = {{{14, 15}, QStringLiteral("顺丰速运 标准快递"), 14, Qt::white},
               {{8, 35}, QStringLiteral("到付 一二三四五六七八九十"), 12, Qt::black},
               {{63, 70}, QStringLiteral("SF1234567890123"), 12, Qt::black}};
    f.seed = 33;
    return f;
}

struct Measure {
    double maxErrorMm = 0;    // across the line, over the whole true length
    double worstCoverage = 1; // share of a true line's length found
    int falseLines = 0;
    double longestFalseMm = 0;
};

// The part of found line `f` beside true line `t`, as an along range; empty
// when `f` is not that line.
std::pair<double, double> beside(const FormLine& f, const FormLine& t, double reach) {
    if (f.orientation != t.orientation)
        return {0, 0};
    const double a = std::max(f.start(), t.start()), b = std::min(f.end(), t.end());
    const double mid = (f.start() + f.end()) / 2;
    if (b <= a || std::abs(f.across(mid) - t.across(mid)) > reach)
        return {0, 0};
    return {a, b};
}

Measure measure(const std::vector<FormLine>& found, const ScannedForm& form) {
    Measure m;
    const double k = form.pxPerMm();
    std::vector<bool> matched(found.size(), false);
    for (const FormLine& t : form.truth()) {
        double covered = 0;
        for (size_t i = 0; i < found.size(); ++i) {
            const auto [a, b] = beside(found[i], t, 1.5 * k);
            if (b <= a)
                continue;
            matched[i] = true;
            covered += b - a;
            for (double at : {a, b})
                m.maxErrorMm =
                    std::max(m.maxErrorMm, std::abs(found[i].across(at) - t.across(at)) / k);
        }
        m.worstCoverage = std::min(m.worstCoverage, covered / (t.end() - t.start()));
    }
    for (size_t i = 0; i < found.size(); ++i) {
        if (matched[i])
            continue;
        ++m.falseLines;
        m.longestFalseMm = std::max(m.longestFalseMm, found[i].length() / k);
    }
    return m;
}

} // namespace

// The lines of three made-up scans, noisy, tilted and in red or black, are
// found within half a millimetre of where they were drawn, each along
// nearly its whole length, and nothing that is not a line (text, dots,
// a dark bar) comes out longer than 20 mm.
TEST(FormLineFinder, FindsTheBoxesOfThreeScannedForms) {
    const struct {
        const char* name;
        ScannedForm form;
    } forms[] = {
        {"black waybill", blackWaybill()}, {"red form", redForm()}, {"bar form", barForm()}};
    for (const auto& c : forms) {
        SCOPED_TRACE(c.name);
        FormLineFinder::Options options;
        options.dpi = c.form.dpi;
        const std::vector<FormLine> found = FormLineFinder::find(c.form.draw(), options);
        const Measure m = measure(found, c.form);
        std::cout << c.name << ": max error " << m.maxErrorMm << " mm, worst coverage "
                  << m.worstCoverage << ", false lines " << m.falseLines << " (longest "
                  << m.longestFalseMm << " mm)\n";
        EXPECT_LE(m.maxErrorMm, 0.5);
        EXPECT_GE(m.worstCoverage, 0.9);
        EXPECT_LE(m.longestFalseMm, 20);
    }
}

// A picture without lines, or none at all, gives none; a transparent
// picture is read as lying on white paper.
TEST(FormLineFinder, NothingWhereThereIsNoLine) {
    ScannedForm textOnly = blackWaybill();
    textOnly.linesMm.clear();
    EXPECT_TRUE(FormLineFinder::find(textOnly.draw()).empty());
    EXPECT_TRUE(FormLineFinder::find(QImage()).empty());
    QImage clear(200, 200, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_TRUE(FormLineFinder::find(clear).empty());
}
