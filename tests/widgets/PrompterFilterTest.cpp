#include "widgets/DialogPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <gtest/gtest.h>

// File dialogs receive the program's "name|pattern" filters; Qt must end up
// with the pattern in the trailing parentheses or it shows no files.
TEST(PrompterFilter, ConvertsToQtFilters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Excel文档(*.xlsx)|*.xlsx", "Excel文档(*.xlsx)"},
        {"文本文档(*.txt)|*.txt|csv文档(*.csv)|*.csv", "文本文档(*.txt);;csv文档(*.csv)"},
        {"*.tvb(Tovenmark备份文件)|*.tvb", "*.tvb(Tovenmark备份文件) (*.tvb)"},
        {"图片|*.jpg;*.jpeg", "图片 (*.jpg *.jpeg)"},
        // Qt splits the patterns in the parentheses at spaces only.
        {"Excel电子表格(*.xls;*.xlsx)|*.xls;*.xlsx", "Excel电子表格(*.xls *.xlsx)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogPrompter::toQtFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}

// The input box is wide enough for its whole title: a window manager cuts
// what does not fit ("增加一种…印格式").
TEST(DialogPrompterInput, BoxIsWideEnoughForItsTitle) {
    const QString title = QStringLiteral("增加一种新的打印格式");
    int width = 0, titleWidth = 0;
    bool fixed = false;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            width = box->width();
            fixed = box->minimumSize() == box->maximumSize();
            titleWidth = box->fontMetrics().horizontalAdvance(title);
            box->setTextValue(QStringLiteral("顺丰"));
            box->accept();
        }
    });
    DialogPrompter prompter;
    QString value = QStringLiteral("旧");
    ASSERT_TRUE(prompter.getText(title, QStringLiteral("格式名称"), value));
    EXPECT_EQ(value, QStringLiteral("顺丰"));
    // The title bar's icon and buttons take about 120 pixels beside the text.
    EXPECT_GE(width, titleWidth + 120);
    // A box that can be resized gets the window manager's resize bar, an
    // empty strip under its buttons.
    EXPECT_TRUE(fixed);
}
