#include "core/HeadlessPrompter.h"
#include "core/AppError.h"

#include <functional>
#include <gtest/gtest.h>

// Without windows nobody can answer: a question must fail with its own text
// rather than be taken as Yes or No, while a notice just goes to stderr.
TEST(HeadlessPrompter, QuestionsFailWithTheirTextNoticesPass) {
    HeadlessPrompter p;
    QString value;
    const struct {
        QString text;
        std::function<void()> call;
    } questions[] = {
        {QStringLiteral("确定要删除吗？"), [&] { p.ask(QStringLiteral("确定要删除吗？"), {}); }},
        {QStringLiteral("保存修改吗？"),
         [&] { p.askYesNoCancel(QStringLiteral("保存修改吗？"), {}); }},
        {QStringLiteral("新名称"),
         [&] { p.getText(QStringLiteral("改名"), QStringLiteral("新名称"), value); }},
        {QStringLiteral("打开备份文件"),
         [&] { p.openFile(QStringLiteral("打开备份文件"), {}, {}); }},
        {QStringLiteral("导出到"), [&] { p.saveFile(QStringLiteral("导出到"), {}, {}); }},
        {QStringLiteral("选择文件夹"), [&] { p.chooseFolder(QStringLiteral("选择文件夹"), {}); }},
    };
    for (const auto& q : questions) {
        try {
            q.call();
            ADD_FAILURE() << "answered: " << q.text.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.text().contains(q.text)) << e.text().toStdString();
        }
    }
    EXPECT_NO_THROW(p.inform(QStringLiteral("完成"), QStringLiteral("提示")));
    EXPECT_NO_THROW(p.error(QStringLiteral("失败"), QStringLiteral("错误")));
}
