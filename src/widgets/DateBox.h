#pragma once

#include <QDate>
#include <QDateEdit>

// The date box of a form. A typed date counts only once the user leaves the
// box or presses Enter (half-typed years such as 2 or 20 never reach the
// record); a click or Tab into a part of the date selects that part, so
// digits typed replace the day, month or year shown instead of being
// refused; a date more than a year away from today is asked about first,
// because a slip of one digit in the year otherwise goes unseen.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // Shows `date` as the box's committed date, without a question or signal.
    void showDate(const QDate& date);
    // Takes what is typed as if the user had left the box (a save calls it,
    // so a date still being typed is not lost).
    void commit();

signals:
    // A date the user typed or picked and, when far off, confirmed.
    void dateCommitted(const QDate& date);

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeDate(const QDate& date);
    bool confirmFarDate(const QDate& date) const;

    QDate m_committed;
    bool m_taking = false;
};
