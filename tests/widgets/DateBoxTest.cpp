/*
 * Tests DateBox through real mouse and keyboard events in an active window. clickAt places the
 * cursor on one character of the box's line edit, type sends keys to whichever widget has the
 * focus, and a QSignalSpy counts dateCommitted. A date is expected to commit on Tab out of the
 * box, on Return or on commit(), and a year far off is first put to the user through the scripted
 * prompter.
 */
#include "widgets/DateBox.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The box in a window of its own, with a second widget to leave it for, and
// keys sent to whatever has the focus, as a keyboard does.
class DateBoxTest : public ::testing::Test {
protected:
    // The window must be active for focus and key events to reach it; the focus starts in the
    // other edit so that the click is what enters the box.
    void SetUp() override {
        window.resize(400, 60);
        box = new DateBox(&window);
        box->setGeometry(10, 10, 200, 28);
        other = new QLineEdit(&window);
        other->setGeometry(220, 10, 100, 28);
        box->showDate(today);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
    // A click on the character at `index` of the shown text.
    void clickAt(int index) {
        QLineEdit* line = box->findChild<QLineEdit*>();
        const QString text = line->text();
        // The middle of the character: an inner margin of 4 pixels, plus the width of the text
        // before it, plus half its own width.
        const int x = 4 + line->fontMetrics().horizontalAdvance(text.left(index)) +
                      line->fontMetrics().horizontalAdvance(text.at(index)) / 2;
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
        QCoreApplication::processEvents();
    }
    static void type(const QString& keys) {
        for (const QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    QWidget window;
    DateBox* box = nullptr;
    QLineEdit* other = nullptr;
    const QDate today = QDate::currentDate();
    PrompterGuard prompter;
};

TEST_F(DateBoxTest, DigitsTypedOverADayReplaceItAndCountWhenTheBoxIsLeft) {
    QSignalSpy committed(box, &DateBox::dateCommitted);
    // The day is the last two digits before 日.
    clickAt(box->text().size() - 2);
    // Always differs from today's day, so a commit shows a real change.
    const int day = today.day() == 15 ? 16 : 15;
    type(QString::number(day));
    EXPECT_EQ(committed.count(), 0) << "half-typed dates must not reach the record";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toDate(), QDate(today.year(), today.month(), day));
    EXPECT_TRUE(prompter->calls().isEmpty());
}

TEST_F(DateBoxTest, AFarYearIsAskedAboutAndKeptOnlyWhenConfirmed) {
    struct Case {
        bool confirm;
        QDate expected;
        int commits;
    };
    // Same month and day as today, in year 5106.
    const QDate far(5106, today.month(), today.day());
    for (const Case& c : {Case{false, today, 0}, Case{true, far, 1}}) {
        SCOPED_TRACE(c.confirm);
        box->showDate(today);
        prompter->clear();
        if (c.confirm)
            prompter->answerYes();
        QSignalSpy committed(box, &DateBox::dateCommitted);
        clickAt(1); // the year
        type(QStringLiteral("5106"));
        // Return makes the box check the year, which asks once. A "no" keeps today without a
        // commit; a "yes" keeps 5106 and commits once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(prompter->calls().size(), 1);
        EXPECT_EQ(prompter->last().kind, "ask");
        EXPECT_TRUE(prompter->last().text.contains("5106年"))
            << prompter->last().text.toStdString();
        EXPECT_EQ(committed.count(), c.commits);
        EXPECT_EQ(box->date(), c.expected);
        // Moved away so the next pass starts with the focus outside the box.
        other->setFocus();
    }
}

TEST_F(DateBoxTest, ASaveTakesTheDateStillBeingTyped) {
    QSignalSpy committed(box, &DateBox::dateCommitted);
    clickAt(box->text().size() - 2);
    const int day = today.day() == 15 ? 16 : 15;
    type(QString::number(day));
    // Commits without the box losing the focus, taking the day typed so far.
    box->commit();
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).toDate().day(), day);
}

} // namespace
