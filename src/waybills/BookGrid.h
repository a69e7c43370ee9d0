#pragma once

#include "core/DataSet.h"

#include <QTableView>

class DataSetModel;
class QLabel;

// The editable grid of the address books and the company list: a data set
// with captions and widths per column, sorting by a click on a title, Enter
// moving to the next column, and a footer line counting the rows.
class BookGrid : public QTableView {
    Q_OBJECT
public:
    struct Column {
        QString name;
        QString caption;
        int width = 0; // pixels, 0 = fitted to the contents
    };

    BookGrid(DataSet* dataSet, QList<Column> columns, QWidget* parent = nullptr);
    DataSetModel* dataModel() const { return m_model; }
    QLabel* footer() const { return m_footer; }
    // Labels, widths and hidden columns again, after the data set reopened.
    void applyColumns();
    // Puts the cursor on the named column of the current row.
    void focusColumn(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateFooter();
    DataSet* m_ds;
    QList<Column> m_columns;
    DataSetModel* m_model;
    QLabel* m_footer;
};
