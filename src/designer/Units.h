#pragma once

#include <QString>

// Dialogs show lengths in 0.1 mm; the template keeps pixels of a 96 dpi
// screen. One conversion each way, used by every dialog.
class Units {
public:
    static constexpr int kDpi = 96;
    // pixels × 254 / dpi
    static double toTenthMm(int pixels, int dpi = kDpi) { return pixels * 254.0 / dpi; }
    // Round(v × 100 × dpi / 25400)
    static int toPixels(double tenthMm, int dpi = kDpi);
};
