/*
 * Lays a second QTableView over the left edge of a grid, sharing the grid's model and selection
 * model, and shows only the first m_count columns in it. Signals from the grid's header, the model
 * and the grid's Resize and Show events call rebuild or place. rebuild copies hidden flags and
 * widths into the overlay, and place sizes and positions it. The vertical scroll bars are tied
 * both ways so the rows line up. Title clicks and double-clicks on the overlay are passed on to
 * the grid, so sorting and editing are handled in one place. The overlay starts hidden and appears
 * only once setCount leaves some visible width to freeze.
 */
#include "waybills/browse/FrozenColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

FrozenColumns::FrozenColumns(QTableView* grid) : QObject(grid), m_grid(grid) {
    // The overlay is a child widget of the grid and shares its selection model, so a row selected
    // in either view is selected in both.
    m_frozen = new QTableView(grid);
    m_frozen->setObjectName(QStringLiteral("frozenColumns"));
    m_frozen->setModel(grid->model());
    m_frozen->setSelectionModel(grid->selectionModel());
    m_frozen->setSelectionBehavior(grid->selectionBehavior());
    m_frozen->setSelectionMode(grid->selectionMode());
    // The overlay takes no focus and has no menu of its own, so the keyboard stays with the grid
    // and right-clicks fall through to it.
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setContextMenuPolicy(Qt::NoContextMenu);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows of the grid's default height keep the overlay's rows level with the grid's.
    m_frozen->verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setDefaultAlignment(grid->horizontalHeader()->defaultAlignment());
    // The overlay has no scroll bars of its own; its position is driven from the grid's bar.
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setFrameShape(QFrame::NoFrame);
    // Putting the grid's viewport under the overlay makes the overlay paint on top of the rows it
    // covers.
    grid->viewport()->stackUnder(m_frozen);

    QHeaderView* header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Only resizes of frozen columns matter; a wider later column does not change the overlay.
        if (section < m_count) {
            m_frozen->setColumnWidth(section, size);
            place();
        }
    });
    connect(header, &QHeaderView::geometriesChanged, this, &FrozenColumns::place);
    // A title click on the frozen part sorts like one on the grid.
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, header,
            &QHeaderView::sectionClicked);
    // The sort marker is set after the click has sorted.
    connect(header, &QHeaderView::sectionClicked, this, &FrozenColumns::syncSortMarker,
            Qt::QueuedConnection);
    connect(m_frozen, &QTableView::doubleClicked, grid, &QTableView::doubleClicked);
    // The bars are linked both ways; setValue with an unchanged value emits nothing, so the pair
    // does not loop.
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, grid->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    QAbstractItemModel* model = grid->model();
    // Any reset, reorder, column change or title change re-copies columns and widths.
    connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumns::rebuild);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FrozenColumns::rebuild);
    connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumns::rebuild);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &FrozenColumns::rebuild);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &FrozenColumns::rebuild);
    grid->installEventFilter(this);
    m_frozen->hide();
}

// The count is not clamped. A count above the column count freezes every column, and 0 or less
// hides the overlay through place.
void FrozenColumns::setCount(int count) {
    m_count = count;
    rebuild();
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    // The base filter returns false, so the grid still gets its own Resize and Show.
    return QObject::eventFilter(watched, event);
}

void FrozenColumns::rebuild() {
    if (!m_grid)
        return;
    const int columns = m_grid->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        // A column shows in the overlay only if it is frozen and also visible in the grid. For
        // example, with count 2 and grid column 1 hidden, only column 0 shows.
        m_frozen->setColumnHidden(c, c >= m_count || m_grid->isColumnHidden(c));
        if (c < m_count)
            m_frozen->setColumnWidth(c, m_grid->columnWidth(c));
    }
    place();
}

void FrozenColumns::syncSortMarker() {
    if (!m_grid)
        return;
    const QHeaderView* from = m_grid->horizontalHeader();
    QHeaderView* to = m_frozen->horizontalHeader();
    // Section and order are copied together, so the overlay's marker points the same way as the
    // grid's.
    to->setSortIndicator(from->sortIndicatorSection(), from->sortIndicatorOrder());
    to->setSortIndicatorShown(from->isSortIndicatorShown());
}

void FrozenColumns::place() {
    if (!m_grid)
        return;
    // The overlay is as wide as the visible frozen columns. With count 3 and widths 80, 60
    // (hidden) and 100, it is 180 pixels wide.
    int width = 0;
    for (int c = 0; c < m_count && c < m_grid->model()->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            width += m_grid->columnWidth(c);
    if (m_count == 0 || width == 0) {
        m_frozen->hide();
        return;
    }
    const int frame = m_grid->frameWidth();
    m_frozen->horizontalHeader()->setFixedHeight(m_grid->horizontalHeader()->height());
    // It starts after the grid's row header and frame. Its height covers the title row plus the
    // viewport, so its own header sits over the grid's.
    m_frozen->setGeometry(m_grid->verticalHeader()->width() + frame, frame, width,
                          m_grid->viewport()->height() + m_grid->horizontalHeader()->height());
    // Re-aligned here because the overlay may have been hidden while the grid scrolled.
    m_frozen->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    m_frozen->show();
}
