#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTableView;

// The footer under a list grid: a text under some of its columns (the row
// count, sums), kept under its column while the user resizes, moves or
// scrolls the columns. A window that lets the user choose each column's
// figure puts a selector over the text of each column.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(QTableView* grid, QWidget* parent = nullptr);

    // Texts by model column; the others stay blank.
    void setTexts(const QHash<int, QString>& texts);
    void setText(int column, const QString& text);
    QString text(int column) const { return m_texts.value(column); }
    // The leading columns that stay in place when the grid scrolls.
    void setFrozenCount(int count);
    // Widgets (made with this footer as parent) shown over the texts, by
    // model column; the footer takes them over and deletes those it held.
    void setSelectors(const QHash<int, QWidget*>& selectors);
    QWidget* selector(int column) const { return m_selectors.value(column); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where column `column` lies in the footer (its left edge and width).
    QRect columnSpan(int column) const;
    int selectorHeight() const;
    void placeSelectors();

    QPointer<QTableView> m_grid;
    QHash<int, QString> m_texts;
    QHash<int, QWidget*> m_selectors;
    int m_frozen = 0;
};
