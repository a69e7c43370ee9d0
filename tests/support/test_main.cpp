// Every test program runs inside a QApplication (offscreen under ctest), so
// widget, painter and database tests can share one binary layout.
#include "widgets/PrintPreviewDialog.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <utility>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and text codecs must not depend on the caller's locale.
    qputenv("LANG", "C.UTF-8");
    const std::pair<const char*, const char*> folders[] = {
        {"TVM_SHARED_DIR", TVM_BUILD_SHARED_DIR},
        {"TVM_APP_DIR", TVM_BUILD_APP_DIR},
        {"TVM_BIN_DIR", TVM_BUILD_BIN_DIR},
    };
    for (const auto& [name, value] : folders) {
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, value);
    }
    QApplication app(argc, argv);
    // As the program does at start-up: preview mode opens the preview window.
    RegisterPrintPreviewDialog();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
