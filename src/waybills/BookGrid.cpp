/*
 * Shows a DataSet in a table through a DataSetModel, where only the listed columns are visible, in
 * the listed order, with their captions and widths. The constructor connects title clicks to
 * sorting and connects the data set's reset, insert, remove and field signals to the footer's row
 * count. applyColumns writes visibility and captions into the data set's own fields, so it has to
 * be called again whenever those fields are rebuilt.
 */
#include "waybills/BookGrid.h"

#include "widgets/DataSetModel.h"
#include "widgets/EnterToNext.h"
#include "widgets/SortGridByTitle.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

BookGrid::BookGrid(DataSet* dataSet, QList<Column> columns, QWidget* parent)
    : QTableView(parent), m_ds(dataSet), m_columns(std::move(columns)),
      m_model(new DataSetModel(dataSet, this)), m_footer(new QLabel(parent)) {
    setModel(m_model);
    m_model->attachView(this);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsClickable(true);
    // AnyKeyPressed lets typing in a cell start editing it directly.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::SelectedClicked);
    m_footer->setObjectName(objectName() + QStringLiteral("Footer"));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortGridByTitle(this, column); });
    connect(dataSet, &DataSet::rowsReset, this, &BookGrid::updateFooter);
    connect(dataSet, &DataSet::rowInserted, this, &BookGrid::updateFooter);
    connect(dataSet, &DataSet::rowRemoved, this, &BookGrid::updateFooter);
    connect(dataSet, &DataSet::fieldsChanged, this, &BookGrid::updateFooter);
}

void BookGrid::applyColumns() {
    for (int i = 0; i < m_ds->fieldCount(); ++i) {
        DataSet::Field& f = m_ds->field(i);
        // Every field is hidden first. A case-insensitive name match makes it visible again. For a
        // name listed twice, the later caption wins.
        f.visible = false;
        for (const Column& c : m_columns)
            if (f.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                f.visible = true;
                f.displayLabel = c.caption;
            }
    }
    m_ds->notifyFieldsChanged();
    // The columns in the listed order, whatever the statement's order.
    QHeaderView* header = horizontalHeader();
    for (int i = 0; i < m_columns.size(); ++i) {
        // A listed name with no field is skipped. The remaining columns still move to their own
        // list positions.
        const int logical = m_model->columnOfField(m_columns.at(i).name);
        if (logical < 0)
            continue;
        // This moves listed column i to visual position i, whatever position the model gives that
        // field.
        header->moveSection(header->visualIndex(logical), i);
        if (m_columns.at(i).width > 0)
            setColumnWidth(logical, m_columns.at(i).width);
        else
            resizeColumnToContents(logical);
    }
    updateFooter();
}

void BookGrid::focusColumn(const QString& name) {
    const int column = m_model->columnOfField(name);
    // Nothing happens when there is no current record (recNo below 0) or no column has that name.
    if (column >= 0 && m_ds->recNo() >= 0) {
        setCurrentIndex(m_model->index(m_ds->recNo(), column));
        setFocus();
    }
}

void BookGrid::keyPressEvent(QKeyEvent* event) {
    // EnterToNext gets the key first. Only keys it does not handle reach the table's own handling.
    if (EnterToNext(window(), this, event->key()))
        return;
    QTableView::keyPressEvent(event);
}

void BookGrid::updateFooter() {
    // An inactive data set counts as 0 rows.
    m_footer->setText(QStringLiteral("共 %1 条").arg(m_ds->isActive() ? m_ds->recordCount() : 0));
}
