#pragma once

#include <QObject>
#include <QPointer>

class QTableView;

// Keeps the first columns of a wide list in sight while the user scrolls
// to the right: a second view of the same rows, showing only those
// columns, lies over the left edge of the grid and moves with it.
class FrozenColumns : public QObject {
    Q_OBJECT
public:
    explicit FrozenColumns(QTableView* grid);

    // How many leading columns stay; 0 shows none.
    void setCount(int count);
    int count() const { return m_count; }
    QTableView* view() const { return m_frozen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void place();
    void syncSortMarker();

    QPointer<QTableView> m_grid;
    QTableView* m_frozen = nullptr;
    int m_count = 0;
};
