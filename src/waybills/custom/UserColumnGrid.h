#pragma once

#include "waybills/logic/WaybillColumns.h"

#include <QHash>
#include <QPoint>
#include <QTableView>

class DataSet;
class UserColumnDelegate;
class UserColumnModel;

// A grid of user-defined columns over a data set (the waybill in the editor
// or its goods lines): one column per definition, set up by input kind. Its
// column order and widths are kept in the window's settings file under the
// grid's name.
class UserColumnGrid : public QTableView {
    Q_OBJECT
public:
    // `name` is the grid's object name and its section in `settingsFile`.
    UserColumnGrid(const QString& name, const QString& settingsFile, QWidget* parent = nullptr);
    ~UserColumnGrid() override;

    // Shows the given columns of `dataSet` (its other fields are hidden),
    // with the caption as title and display label, then (after fitting the
    // widths to the contents when asked) restores the saved order and
    // widths. Without columns the grid shows nothing.
    void setColumns(DataSet* dataSet, const QList<WaybillColumns::UserColumn>& columns,
                    bool fitToContents = false);
    UserColumnModel* userModel() const { return m_model; }
    // The definition of the column at the model column, or null.
    const WaybillColumns::UserColumn* columnAt(int column) const;

    // Every column as wide as the wider of its title and the current row's
    // value, plus 5 pixels.
    void refreshWidths();
    // Every column as wide as its contents ("最佳列宽").
    void fitWidths();
    // Columns share the grid's width ("自动列宽").
    void setAutoFit(bool on);
    bool autoFit() const { return m_autoFit; }

    // Writes the order and widths to the settings file.
    void saveLayout();

    // Writes a value still in its cell editor to the data set and closes
    // the editor, as leaving the cell does.
    void commitEdit();

public slots:
    void reset() override;

protected:
    // A grid without columns has no titles to click: a click into it
    // offers the title menu, whose only entry is then a new column.
    void mousePressEvent(QMouseEvent* event) override;

signals:
    // The title of model column `column` was clicked at `globalPos`.
    void titleClicked(int column, const QPoint& globalPos);
    void columnMoved();
    // A data-window cell's ellipsis button was pressed (for the current row).
    void editButtonClicked(const QString& fieldName);

private:
    void widenToContents(int first, int last);
    void rememberLayout();
    void restoreLayout();
    void openPickList(const QModelIndex& index);

    QString m_settingsFile;
    UserColumnModel* m_model = nullptr;
    UserColumnDelegate* m_delegate = nullptr;
    QList<WaybillColumns::UserColumn> m_columns;
    // Visual index and width of each column by field name (lower case).
    QHash<QString, QPair<int, int>> m_layout;
    bool m_autoFit = false;
};
