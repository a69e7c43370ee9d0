#pragma once

#include <QLineEdit>

// An edit with small buttons at its right end. F2 and a double click run
// `doubleClicked`, as the first button does: that is how the data item
// picker is reached from the keyboard.
class TZtBtnEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TZtBtnEdit(QWidget* parent = nullptr);
    // Adds a button with `text` and `hint`; returns its action.
    QAction* addButton(const QString& text, const QString& hint);

signals:
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
