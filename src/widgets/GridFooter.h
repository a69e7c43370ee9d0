#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTableView;

// The footer row under a list grid: a text under some of its columns
// (the row count, sums), kept under its column while the user resizes,
// moves or scrolls the columns.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(QTableView* grid, QWidget* parent = nullptr);

    // Texts by model column; the others stay blank.
    void setTexts(const QHash<int, QString>& texts);
    QString text(int column) const { return m_texts.value(column); }
    // The leading columns that stay in place when the grid scrolls.
    void setFrozenCount(int count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QTableView> m_grid;
    QHash<int, QString> m_texts;
    int m_frozen = 0;
};
