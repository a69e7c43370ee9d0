/*
 * Checks that ShowAppException shows the message of an AppError or a standard exception once, as a
 * warning captioned with the program's name, and shows nothing for Abort. It also checks that
 * IdleTrimmer calls its callback once per idle spell, with a key press starting a new spell.
 */
#include "core/AppError.h"
#include "core/ShowAppException.h"
#include "shell/main/IdleTrimmer.h"
#include "support/ScriptedPrompter.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(AppErrorHandler, ShowsErrorsInTheProgramBoxAndSwallowsAbort) {
    struct Case {
        std::exception_ptr error;
        QString shown; // empty: nothing shown
    };
    const Case cases[] = {
        {std::make_exception_ptr(AppError(QStringLiteral("单号不能为空！"))),
         QStringLiteral("单号不能为空！")},
        {std::make_exception_ptr(std::runtime_error("disk full")), QStringLiteral("disk full")},
        {std::make_exception_ptr(Abort()), QString()},
    };
    for (const Case& c : cases) {
        // A fresh guard for each case, so calls() counts only what that case showed.
        PrompterGuard prompter;
        ShowAppException(c.error);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(prompter->calls().isEmpty());
            continue;
        }
        ASSERT_EQ(prompter->calls().size(), 1);
        EXPECT_EQ(prompter->last().text, c.shown);
        EXPECT_EQ(prompter->last().caption, QStringLiteral("Morrowin软件"));
        EXPECT_EQ(prompter->last().icon, Prompter::Icon::Warning);
    }
}

TEST(IdleTrimmer, TrimsOncePerIdlePeriodAndInputStartsANewOne) {
    int trims = 0;
    QWidget w;
    w.show();
    IdleTrimmer idle(30, [&] { ++trims; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return trims == 1; }, 10000));
    // A further wait with no input must not lead to a second trim.
    QTest::qWait(100);
    EXPECT_EQ(trims, 1) << "no input, no second trim";
    // The key press counts as input, so the next idle spell must trim once more.
    QTest::keyClick(&w, Qt::Key_A);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trims == 2; }, 10000));
}
