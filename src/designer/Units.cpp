/*
 * Converts 0.1 mm to whole pixels: 254 at 96 dpi gives 96.
 */
#include "designer/Units.h"

#include <cmath>

int Units::toPixels(double tenthMm, int dpi) {
    return int(std::lround(tenthMm * 100.0 * dpi / 25400.0));
}
