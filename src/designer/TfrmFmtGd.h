#pragma once

#include "printing/template/Template.h"

#include <QDialog>
#include <vector>

class ColumnList;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QSpinBox;
class TfrmFmtClm;

// "表格属性设置": the grid's columns, fonts, row heights and count, place,
// column sets and lines. Works on copies; the grid changes only on OK.
class TfrmFmtGd : public QDialog {
public:
    TfrmFmtGd(const TemplateGrid& grid, const QString& mainItems, const QString& detailItems,
              QWidget* parent = nullptr);

    TemplateGrid result() const;

    // Column commands: add after the selected entry, modify or delete it,
    // exchange two entries. A column dialog is run through `editColumn`,
    // which tests may replace; it returns false on cancel.
    void addColumn();
    void modifyColumn();
    void deleteColumn();
    void exchange(int from, int to);
    std::function<bool(TfrmFmtClm&)> editColumn;

    const std::vector<TemplateGridColumn>& columns() const { return m_columns; }

    ColumnList* lstbHead;
    QDoubleSpinBox* edTitleRowHeight;
    QDoubleSpinBox* edBodyRowHeight;
    QSpinBox* edBodyRowCount;
    QCheckBox* chkAutoRowCount;
    QDoubleSpinBox* edLeft;
    QDoubleSpinBox* edTop;
    QSpinBox* numEhColCount;
    QCheckBox* PntGrdLineChkBx;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGroupBox* buildHead(const TemplateGrid& grid);
    QHBoxLayout* buildBodyAndPlace(const TemplateGrid& grid);
    void refill(int select);

    TemplateGrid m_grid;
    std::vector<TemplateGridColumn> m_columns;
    QString m_mainItems, m_detailItems;
};
