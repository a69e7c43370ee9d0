#include "DateBox.h"

#include "core/Prompter.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

// A year either way covers post-dated and late-entered waybills; further off
// is almost always a mistyped year.
constexpr qint64 kDaysWithoutQuestion = 366;

} // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    setCalendarPopup(true);
    setKeyboardTracking(false);
    connect(this, &QDateEdit::dateChanged, this, &DateBox::takeDate);
    lineEdit()->installEventFilter(this);
}

void DateBox::showDate(const QDate& date) {
    const QSignalBlocker quiet(this);
    m_committed = date;
    setDate(date);
}

void DateBox::commit() {
    if (hasFocus())
        interpretText();
}

void DateBox::takeDate(const QDate& date) {
    if (m_taking || date == m_committed)
        return;
    // The question takes the focus away, which makes the box emit again.
    m_taking = true;
    const bool accepted = confirmFarDate(date);
    m_taking = false;
    if (!accepted) {
        showDate(m_committed);
        return;
    }
    m_committed = date;
    emit dateCommitted(date);
}

bool DateBox::confirmFarDate(const QDate& date) const {
    const QDate today = QDate::currentDate();
    if (qAbs(today.daysTo(date)) <= kDaysWithoutQuestion)
        return true;
    return Prompter::current().ask(QStringLiteral("日期%1离今天超过一年，确定使用这个日期吗？")
                                       .arg(date.toString(QStringLiteral("yyyy年M月d日"))));
}

void DateBox::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason)
        setSelectedSection(currentSection());
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    // A click puts the cursor inside a part; selecting that part once the
    // click is done lets the digits typed next replace it.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!lineEdit()->hasSelectedText())
                    setSelectedSection(currentSection());
            },
            Qt::QueuedConnection);
    return QDateEdit::eventFilter(watched, event);
}
