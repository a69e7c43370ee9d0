#include "core/AppPaths.h"
#include "shell/main/TfrmAbout.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

// Installed, the data lives in the user's home, not beside the program: the
// about box is where a shop keeper finds it (to copy a backup by hand).
TEST(About, ShowsTheDataFolderInUse) {
    TempAppDir app;
    TfrmAbout about;
    about.show();
    const auto* label = about.findChild<QLabel*>(QStringLiteral("LblDataDir"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("数据文件夹：") + QDir::cleanPath(app.path()));
    EXPECT_GE(label->width(), label->sizeHint().width()) << "the path is cut off";
}
