/*
 * Keeps the registered preview window in one function-local static, replaced by each registration.
 */
#include "printing/print/PrintPreview.h"

namespace {
PrintPreviewWindow& slot() {
    static PrintPreviewWindow window;
    return window;
}
} // namespace

void RegisterPrintPreview(PrintPreviewWindow window) {
    slot() = std::move(window);
}

const PrintPreviewWindow& RegisteredPrintPreview() {
    return slot();
}
