#pragma once

#include "printing/template/FormLine.h"

#include <QImage>
#include <vector>

// Finds the long horizontal and vertical lines of a scanned form (the
// printed boxes) so the designer can snap to them. The scan may be noisy,
// tilted by a degree or so, and printed in red or black; text and dots
// must not come out as lines. Works on the picture alone, no widgets.
class FormLineFinder {
public:
    struct Options {
        double dpi = 96;           // picture pixels per inch
        double minLengthMm = 12;   // shorter strokes are text or dots
        double maxThicknessMm = 2; // thicker bands are filled areas, not lines
        int inkLevel = 160;        // a pixel whose darkest channel is below this is ink
    };

    static std::vector<FormLine> find(const QImage& picture, const Options& options);
    static std::vector<FormLine> find(const QImage& picture) { return find(picture, Options()); }
};
