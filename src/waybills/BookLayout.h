#pragma once

#include "core/DataSet.h"
#include "waybills/BookGrid.h"
#include "waybills/DataNavigator.h"

#include <functional>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// How the sender book, the recipient book and the company list are built
// alike: a top row of the window's own buttons ended by the data navigator,
// notes below it, the grid with the line counting its rows, the grid's
// context menu and the "默认" column.
class BookLayout {
public:
    explicit BookLayout(QWidget* window);

    QVBoxLayout* column() const { return m_column; }
    // A button of the top row, left of the navigator.
    QPushButton* addButton(const char* name, const QString& text);
    // Ends the top row.
    void addNavigator(DataSet* data, const QList<DataNavigator::Button>& buttons);
    QLabel* addNote(const QString& text);
    // The grid and its footer, in `into` or else in the window's column.
    BookGrid* addGrid(DataSet* data, const char* name, const QList<BookGrid::Column>& columns,
                      QBoxLayout* into = nullptr);
    // The grid's context menu; `prepare` enables its entries each time.
    static void addMenu(BookGrid* grid, const QList<QAction*>& actions,
                        const std::function<void()>& prepare);
    // "isDefault" shows "是" or "否" and is set by a command, never typed.
    static void showDefaultFlag(DataSet& data);

private:
    QWidget* m_window;
    QVBoxLayout* m_column;
    QHBoxLayout* m_top;
};
