/*
 * One popup menu serves every registered grid. A title click records the grid and the column
 * definition it hit, retitles and shows or hides the redefine and delete entries, then pops the
 * menu. The entries act on what was recorded. Add and redefine call the replaceable opener with
 * the grid's table, title and usable fields. Delete removes the definition row from customField
 * after a confirmation, then asks for a restart. A column move in any grid stamps a shared time,
 * so the click that ends a drag opens no menu.
 */
#include "waybills/custom/UserColumnTitleMenu.h"

#include "core/DataRoutines.h"
#include "core/Prompter.h"
#include "core/ShowAppException.h"
#include "waybills/custom/UserColumnGrid.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QMenu>

namespace {

// The drag of a column ends with a click on its title.
constexpr qint64 kMoveClickMs = 100;

// Milliseconds on QDeadlineTimer's monotonic clock, so differences between two ticks are elapsed
// time unaffected by wall-clock changes.
qint64 tick() {
    return QDeadlineTimer::current().deadline();
}

const QString kDeleteQuestion =
    QStringLiteral("删除一个项目将导致以下严重后果，请慎重考虑，确实要删除吗？\r"
                   "1、录入在该项目里的所有数据全部丢失，并且不可恢复！！！\r"
                   "2、如果您在打印格式设置里用到了该项目，那么您将必须重新调整打印格式！！！\r"
                   "3、如果其录入方式不是“直接输入”，那么与其关联的可选项数据也将丢失！！！");

} // namespace

UserColumnTitleMenu::UserColumnTitleMenu(QWidget* window)
    : QObject(window), m_window(window), m_menu(new QMenu(window)) {
    m_menu->setObjectName(QStringLiteral("menuGridCustom"));
    m_nAddItem = m_menu->addAction(QStringLiteral("增加一个新项目"));
    m_nAddItem->setObjectName(QStringLiteral("nAddItem"));
    // The redefine and delete entries start without text; each title click sets it.
    m_nEditItem = m_menu->addAction(QString());
    m_nEditItem->setObjectName(QStringLiteral("nEditItem"));
    m_nDelItem = m_menu->addAction(QString());
    m_nDelItem->setObjectName(QStringLiteral("nDelItem"));
    // Both add and redefine go through nAddItemClick. The flag decides whether the clicked field
    // is passed, or a blank field for a new definition.
    connect(m_nAddItem, &QAction::triggered, this, [this] { nAddItemClick(false); });
    connect(m_nEditItem, &QAction::triggered, this, [this] { nAddItemClick(true); });
    connect(m_nDelItem, &QAction::triggered, this, &UserColumnTitleMenu::nDelItemClick);
    // The default opener passes true as TfrmCustomField::Open's fourth argument; setOpener
    // replaces it.
    m_opener = [](QWidget* parent, const QString& table, const QString& field, const QString& title,
                  const QList<TfrmCustomField::UsableField>& usable) {
        TfrmCustomField::Open(parent, table, field, true, title, usable);
    };
}

void UserColumnTitleMenu::addGrid(UserColumnGrid* grid, const QString& table, const QString& title,
                                  UsableFields usable) {
    // Adding the same grid again replaces its table, title and callback.
    m_grids.insert(grid, {table, title, std::move(usable)});
    // Moves from every grid stamp the same LastColumnMoveTick.
    connect(grid, &UserColumnGrid::columnMoved, this,
            &UserColumnTitleMenu::gridEhcustomColumnMoved);
    connect(grid, &UserColumnGrid::titleClicked, this, [this, grid](int column, const QPoint& pos) {
        gridEhcustomTitleClick(grid, column, pos);
    });
}

void UserColumnTitleMenu::gridEhcustomColumnMoved() {
    LastColumnMoveTick = tick();
}

void UserColumnTitleMenu::gridEhcustomTitleClick(UserColumnGrid* grid, int column,
                                                 const QPoint& globalPos) {
    // For a move at tick 5000, a click at 5080 (80 ms later) is ignored, while one at 5150 opens
    // the menu. The starting value -1 means no move has happened yet.
    if (LastColumnMoveTick >= 0 && tick() - LastColumnMoveTick <= kMoveClickMs)
        return;
    m_titleGrid = grid;
    m_clickedField.clear();
    m_clickedCaption.clear();
    // A column without a definition leaves field and caption empty, so only the add entry stays
    // visible.
    if (const WaybillColumns::UserColumn* u = grid->columnAt(column)) {
        m_clickedField = u->name;
        m_clickedCaption = u->caption;
        // Makes the clicked column current, keeping the current row, or row 0 when there is none.
        grid->setCurrentIndex(grid->model()->index(qMax(0, grid->currentIndex().row()), column));
    }
    // A blank or all-space caption hides redefine and delete, as if no column had been hit.
    const bool named = !m_clickedCaption.trimmed().isEmpty();
    m_nEditItem->setText(QStringLiteral("重定义：") + m_clickedCaption);
    m_nDelItem->setText(QStringLiteral("删　除：") + m_clickedCaption);
    m_nEditItem->setVisible(named);
    m_nDelItem->setVisible(named);
    m_menu->popup(globalPos);
}

void UserColumnTitleMenu::nAddItemClick(bool redefine) {
    // Does nothing before the first title click, or for a grid that was never added.
    if (!m_titleGrid || !m_grids.contains(m_titleGrid))
        return;
    const GridInfo& info = m_grids[m_titleGrid];
    RunGuarded([&] {
        // The usable-fields callback runs now, so the list reflects the definitions at the moment
        // the dialog opens.
        m_opener(m_window, info.table, redefine ? m_clickedField : QString(), info.title,
                 info.usable ? info.usable() : QList<TfrmCustomField::UsableField>());
    });
}

void UserColumnTitleMenu::nDelItemClick() {
    // Deleting needs a clicked field; without one it does nothing.
    if (!m_titleGrid || !m_grids.contains(m_titleGrid) || m_clickedField.isEmpty())
        return;
    const QString table = m_grids[m_titleGrid].table;
    RunGuarded([&] {
        // Answering no leaves the definition untouched.
        if (!Prompter::current().ask(kDeleteQuestion, QStringLiteral("询问")))
            return;
        // Only the definition row of this table and field is deleted here. The restart prompt
        // follows only when the statement returns.
        ExecSQLParams(QStringLiteral("delete from customField where tableName=? and fieldName=?"),
                      {table, m_clickedField});
        AskRestart(QString(), false);
    });
}
