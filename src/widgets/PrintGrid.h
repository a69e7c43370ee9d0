#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QTableView;
struct GridContent;

// "打印日期：" + the date as yyyy年MM月dd日, the footer of printed lists.
QString PrintDateFooter(const QDate& date = QDate::currentDate());

// Lays the grid out over as many pages of `device` as it needs: the title
// centred on top of every page, the column titles, the rows scaled to the
// page width in proportion to the on-screen column widths, the content's
// statistics lines under the last row, and `footer` at the bottom right.
// Returns the number of pages.
int RenderGridPages(QPagedPaintDevice* device, const GridContent& content, const QString& title,
                    const QString& footer);

// The list print of the windows: nothing for an empty grid; otherwise the
// print preview (print = false) or straight to the default printer.
// `statistics` are the lines a window shows under its grid (GridContent::footer).
void PrintGrid(QTableView* grid, const QString& title, bool print,
               const QList<QStringList>& statistics = {});
