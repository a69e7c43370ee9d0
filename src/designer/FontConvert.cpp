/*
 * Converts between template fonts and QFont. Template heights are in 96-per-inch pixels and
 * written back negative; QFont sizes are in 72-per-inch points.
 */
#include "designer/FontConvert.h"

#include "printing/template/Template.h"

#include <cmath>

QFont FontConvert::toQFont(const TemplateFont& f) {
    QFont font(f.name);
    // A zero height falls back to 12 pixels, which is 9 points. A height of -16 gives 16 pixels,
    // which is 12 points.
    const int px = std::abs(f.height) > 0 ? std::abs(f.height) : 12;
    font.setPointSizeF(px * 72.0 / 96.0);
    font.setBold(f.bold());
    font.setItalic(f.italic());
    font.setUnderline(f.underline());
    font.setStrikeOut(f.strikeOut());
    return font;
}

TemplateFont FontConvert::fromQFont(const QFont& font, const TemplateFont& base) {
    TemplateFont f = base;
    f.name = font.family();
    // A font sized in pixels has no point size, so its pixels are turned into points first. 12
    // points then becomes a height of -16.
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    f.height = -int(std::lround(points * 96.0 / 72.0));
    f.style = (font.bold() ? TemplateFont::Bold : 0) | (font.italic() ? TemplateFont::Italic : 0) |
              (font.underline() ? TemplateFont::Underline : 0) |
              (font.strikeOut() ? TemplateFont::StrikeOut : 0);
    return f;
}
