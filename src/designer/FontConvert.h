#pragma once

#include <QFont>

struct TemplateFont;

// Template fonts (face, height in template pixels, style bits) and the
// QFont the font dialog works with, at the template's 96 pixels per inch.
class FontConvert {
public:
    static QFont toQFont(const TemplateFont& font);
    // Keeps the colour of `base`, takes face, size and style from `font`.
    static TemplateFont fromQFont(const QFont& font, const TemplateFont& base);
};
