#include "widgets/DialogPrompter.h"

#include <gtest/gtest.h>

// File dialogs receive the program's "name|pattern" filters; Qt must end up
// with the pattern in the trailing parentheses or it shows no files.
TEST(PrompterFilter, ConvertsToQtFilters)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Excel文档(*.xlsx)|*.xlsx", "Excel文档(*.xlsx)"},
        {"文本文档(*.txt)|*.txt|csv文档(*.csv)|*.csv", "文本文档(*.txt);;csv文档(*.csv)"},
        {"*.tvb(Tovenmark备份文件)|*.tvb", "*.tvb(Tovenmark备份文件) (*.tvb)"},
        {"图片|*.jpg;*.jpeg", "图片 (*.jpg *.jpeg)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogPrompter::toQtFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
