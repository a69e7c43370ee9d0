/*
 * Builds the waybill window's two grids of user-defined columns and wires them to the editor: the
 * one-row grid over the editor's current row, and the goods-lines grid over GoodsLines' detail
 * data set. The constructor registers both grids with one shared title menu, each with its own
 * definition table and a callback that lists the fields an expression may use. It also routes the
 * ellipsis buttons to the option chooser and rebuilds the lines grid whenever GoodsLines rebuilds.
 * The waybill grid is built on the first editor move after the edit data set opens; later moves
 * only refresh its widths. Pending cell edits are committed on aboutToSave, and a key filter on
 * the lines grid turns some keys into new lines.
 */
#include "waybills/custom/UserColumnGrids.h"

#include "core/ShowAppException.h"
#include "waybills/custom/GoodsDetailMenu.h"
#include "waybills/custom/TfrmCustomData.h"
#include "waybills/custom/UserColumnGrid.h"
#include "waybills/custom/UserColumnTitleMenu.h"
#include "waybills/logic/GoodsLines.h"
#include "waybills/logic/WaybillEditor.h"
#include "widgets/EnterToNext.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

namespace {

// The model column shown first.
int header0(const QTableView* grid) {
    // This is the logical index at visual position 0, so after the user drags columns it follows
    // the displayed order, not the model's.
    return grid->horizontalHeader()->logicalIndex(0);
}

} // namespace

// Members are initialised in their declaration order in the header. That order puts m_lines and
// m_gridEhDetail before m_detailMenu, which takes both, so reordering those fields would hand it
// unbuilt objects.
UserColumnGrids::UserColumnGrids(WaybillEditor& editor, QWidget* window,
                                 const QString& settingsFile)
    : QObject(window), m_editor(editor), m_window(window), m_lines(new GoodsLines(editor, this)),
      m_gridEhcustom(new UserColumnGrid(QStringLiteral("gridEhcustom"), settingsFile, window)),
      m_gridEhDetail(new UserColumnGrid(QStringLiteral("gridEhDetail"), settingsFile, window)),
      m_footer(new QLabel(window)), m_titleMenu(new UserColumnTitleMenu(window)),
      m_detailMenu(new GoodsDetailMenu(m_gridEhDetail, *m_lines, window)) {
    m_footer->setObjectName(QStringLiteral("lblDetailCount"));
    // Only the one-row waybill grid loses its row header; the lines grid keeps it.
    m_gridEhcustom->verticalHeader()->hide();

    // The waybill's fields usable in its expressions: the whole vocabulary
    // with the user-defined columns, as the browse filter lists them.
    m_titleMenu->addGrid(m_gridEhcustom, QStringLiteral("expressList"),
                         QStringLiteral("自定义项目[快递单]"), [] {
                             // Standard columns come first, in the order standard() gives,
                             // followed by every user column sorted by caption.
                             QList<TfrmCustomField::UsableField> usable;
                             for (const WaybillColumns::Column& c : WaybillColumns::standard())
                                 usable.append({c.caption, c.name});
                             for (const WaybillColumns::UserColumn& u :
                                  WaybillColumns::userColumns(WaybillColumns::UserOrder::ByCaption))
                                 usable.append({u.caption, u.name});
                             return usable;
                         });
    m_titleMenu->addGrid(m_gridEhDetail, QStringLiteral("expressDetail"),
                         QStringLiteral("自定义项目[发货明细]"), [this] {
                             // This reads m_lines->columns() each time the menu asks, so it lists
                             // the lines' definitions as they are when the dialog opens, not as
                             // they were at construction.
                             QList<TfrmCustomField::UsableField> usable;
                             for (const WaybillColumns::UserColumn& u : m_lines->columns())
                                 usable.append({u.caption, u.name});
                             return usable;
                         });

    connect(m_gridEhcustom, &UserColumnGrid::editButtonClicked, this,
            &UserColumnGrids::gridEhcustomEditButtonClick);
    connect(m_gridEhDetail, &UserColumnGrid::editButtonClicked, this,
            &UserColumnGrids::gridEhDetailEditButtonClick);
    connect(m_lines, &GoodsLines::rebuilt, this, &UserColumnGrids::detailRebuilt);
    // Values still in an open cell editor would otherwise not reach either data set before the
    // editor saves.
    connect(&m_editor, &WaybillEditor::aboutToSave, this, &UserColumnGrids::commitEdits);
    // GoodsLines re-reads the lines on the same signal, connected first.
    connect(&m_editor, &WaybillEditor::moved, this, [this] {
        // m_itemBuilt stays false until qryEdit is active, so every move before that retries the
        // build instead of only refreshing widths.
        if (m_itemBuilt)
            refreshItemWidths();
        else
            buildItemColumns();
    });
    DataSet& detail = m_lines->qryDetail();
    // While qryDetail is closed the footer reads a count of 0. With three records it shows 共3条.
    const auto count = [this] {
        m_footer->setText(QStringLiteral("共%1条").arg(
            m_lines->qryDetail().isActive() ? m_lines->qryDetail().recordCount() : 0));
    };
    connect(&detail, &DataSet::rowsReset, this, count);
    connect(&detail, &DataSet::rowInserted, this, count);
    connect(&detail, &DataSet::rowRemoved, this, count);
    // The filter sits on the grid widget itself, so eventFilter sees its key presses before the
    // view acts on them.
    m_gridEhDetail->installEventFilter(this);
    // The footer gets its text now, before any data-set signal fires.
    count();
}

UserColumnGrids::~UserColumnGrids() = default;

void UserColumnGrids::buildItemColumns() {
    // The grid's columns are fields of the editor's row, known once it is open.
    m_itemBuilt = m_editor.qryEdit().isActive();
    if (!m_itemBuilt)
        return;
    // setColumns also restores the saved order and widths, so this runs on every build and not
    // only the first.
    m_gridEhcustom->setColumns(&m_editor.qryEdit(),
                               WaybillColumns::userColumns(WaybillColumns::UserOrder::ByCaption));
    refreshItemWidths();
}

void UserColumnGrids::refreshItemWidths() {
    // Skipped while the editor is in edit mode or its data set is closed; the next moved signal
    // tries again.
    if (m_editor.qryEdit().isActive() && !m_editor.isEditing())
        m_gridEhcustom->refreshWidths();
}

void UserColumnGrids::commitEdits() {
    m_gridEhcustom->commitEdit();
    m_gridEhDetail->commitEdit();
}

void UserColumnGrids::saveLayouts() {
    m_gridEhcustom->saveLayout();
    m_gridEhDetail->saveLayout();
}

void UserColumnGrids::detailRebuilt() {
    // Auto-fit is switched off so the rebuilt columns get content widths, with any saved layout
    // then applied over them, instead of sharing the grid's width.
    m_gridEhDetail->setAutoFit(false);
    m_gridEhDetail->setColumns(&m_lines->qryDetail(), m_lines->columns(), true);
}

void UserColumnGrids::gridEhcustomEditButtonClick(const QString& fieldName) {
    // Choose runs first, over m_window, and its result goes to the editor's takeOption for the
    // same field. Both steps run inside RunGuarded.
    RunGuarded(
        [&] { m_editor.takeOption(fieldName, TfrmCustomData::Choose(m_window, fieldName)); });
}

void UserColumnGrids::gridEhDetailEditButtonClick(const QString& fieldName) {
    // The same flow as the waybill grid, but the chosen value goes to GoodsLines rather than to
    // the editor.
    RunGuarded(
        [&] { m_lines->takeOption(fieldName, TfrmCustomData::Choose(m_window, fieldName)); });
}

// Lines are added from the keyboard, as in a sheet: Insert, Down on the last
// line, or Enter on the last cell.
bool UserColumnGrids::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the lines grid are handled, and only once it has a model and the detail
    // data set is open. Everything else gets the default handling.
    if (watched != m_gridEhDetail || event->type() != QEvent::KeyPress ||
        !m_gridEhDetail->model() || !m_lines->qryDetail().isActive())
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const QModelIndex current = m_gridEhDetail->currentIndex();
    const int rows = m_gridEhDetail->model()->rowCount();
    // An empty grid or a missing current index also counts as the last row, so Down on an empty
    // grid adds the first line. With 3 rows, row 2 is the last.
    const bool lastRow = rows == 0 || !current.isValid() || current.row() == rows - 1;
    const QHeaderView* header = m_gridEhDetail->horizontalHeader();
    int lastColumn = -1;
    // Scans from the rightmost visual section leftwards and stops at the first shown one.
    // lastColumn ends as that section's model column, or -1 when every section is hidden.
    for (int visual = header->count() - 1; visual >= 0 && lastColumn < 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            lastColumn = header->logicalIndex(visual);
    // With reordered columns, Enter on the last row adds a line only in the rightmost displayed
    // column. With no current index, any Enter adds one.
    const bool lastCell = lastRow && (!current.isValid() || current.column() == lastColumn);
    if (key == Qt::Key_Insert || (key == Qt::Key_Down && lastRow) || (enter && lastCell)) {
        // The cell's editor hands its value over first, or the line it
        // belongs to would be left behind untouched.
        m_gridEhDetail->commitEdit();
        RunGuarded([this] {
            m_lines->qryDetail().append();
            // The new record's recNo is used directly as the model row for the new current cell.
            const int row = m_lines->qryDetail().recNo();
            m_gridEhDetail->setCurrentIndex(
                m_gridEhDetail->model()->index(row, header0(m_gridEhDetail)));
        });
        // The key is consumed so the view does not also move the cursor for it.
        return true;
    }
    // Any other Enter goes to EnterToNext, and it is consumed only when EnterToNext reports it
    // handled.
    if (enter && EnterToNext(m_window, m_gridEhDetail, key))
        return true;
    return QObject::eventFilter(watched, event);
}
