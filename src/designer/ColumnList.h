#pragma once

#include <QListWidget>

// The grid dialog's column list: an entry dragged onto another exchanges
// places with it (dropped above all entries: with the first, below them:
// with the last).
class ColumnList : public QListWidget {
    Q_OBJECT
public:
    explicit ColumnList(QWidget* parent = nullptr);
    // The row a drop at `pos` exchanges with.
    int dropRow(const QPoint& pos) const;

signals:
    void exchange(int from, int to);

protected:
    void dropEvent(QDropEvent* event) override;
};
