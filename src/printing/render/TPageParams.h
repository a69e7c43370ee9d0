#pragma once

// Margins of a job in centimetres (four decimals, as the page record keeps
// them in millimetres) and whether the top and left margins follow the
// printer's unprintable area.
struct TPageParams {
    double leftMargin = 0;
    double topMargin = 0;
    double rightMargin = 0;
    double bottomMargin = 0;
    bool autoMargin = true;
};
