#pragma once

#include "core/DataSet.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

// The row of data buttons of the book windows: move through the rows and
// insert, delete, edit, post or cancel the current one. Each button is
// enabled only while its action makes sense for the data set's state.
class DataNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel };

    DataNavigator(DataSet* dataSet, QList<Button> buttons, QWidget* parent = nullptr);
    QToolButton* button(Button which) const;
    // Hands a cell still being typed in, in a grid of the same data set,
    // to its row. The buttons take no focus, so the cell keeps it and the
    // typing would reach the row only after the button's action.
    void commitOpenCells(bool keepTyping = true);

signals:
    // After a button's action, also when it failed (its message was shown)
    // or a question declined it.
    void actionDone(DataNavigator::Button which);

private:
    void act(Button which);
    void updateEnabled();

    QPointer<DataSet> m_ds;
    QList<QPair<Button, QToolButton*>> m_buttons;
};
