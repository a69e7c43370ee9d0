#pragma once

#include <QMenu>

class GoodsLines;
class UserColumnGrid;

// The context menu of the goods-line grid: print, preview and export the
// lines, fit the column widths, delete a line and copy one as a new line.
// The entries that work on lines are enabled only while there are lines.
class GoodsDetailMenu : public QMenu {
    Q_OBJECT
public:
    GoodsDetailMenu(UserColumnGrid* grid, GoodsLines& lines, QWidget* parent = nullptr);

    // Enables the entries for the lines there are now (before the menu shows).
    void ppMenuDetailPopup();

private:
    QAction* addEntry(QMenu* menu, const char* name, const QString& text,
                      const std::function<void()>& handler);

    UserColumnGrid* m_grid;
    GoodsLines& m_lines;
    QList<QAction*> m_lineEntries;
    QAction* m_nAutoColWidth = nullptr;
};
