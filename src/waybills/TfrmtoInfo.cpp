/*
 * Lists the stored recipients of toInfo grouped by FType: groups on the left, and the chosen
 * group's recipients in a grid on the right. OK or a double-click on a row accepts the dialog. The
 * data set has no SQL of its own; listTypeClick sets it from the current group each time the group
 * list is clicked, refilled, or changed by a delete or a move. FillGroups rebuilds the group list
 * from TfrmAddTotoInfo::Groups and keeps the selected group by its text.
 */
#include "waybills/TfrmtoInfo.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/Prompter.h"
#include "core/ShowAppException.h"
#include "waybills/BookLayout.h"
#include "waybills/TfrmAddTotoInfo.h"
#include "waybills/logic/WaybillColumns.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmtoInfo::TfrmtoInfo(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("TfrmtoInfo"));
    setWindowTitle(QStringLiteral("常用收件人列表"));
    resize(860, 520);
    m_qry.setTableName(QStringLiteral("toInfo"));
    m_qry.setKeyField(QStringLiteral("id"));

    BookLayout layout(this);
    connect(layout.addButton("btnOK", QStringLiteral("确定(&O)")), &QPushButton::clicked, this,
            &QDialog::accept);
    connect(layout.addButton("btnCancel", QStringLiteral("放弃(&X)")), &QPushButton::clicked, this,
            &QDialog::reject);
    using B = DataNavigator::Button;
    layout.addNavigator(&m_qry, {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete,
                                 B::Edit, B::Post, B::Cancel});
    layout.addNote(
        QStringLiteral(">在表格中双击可选择退出\r\n>在表格中按两次Ctrl+F组合键可进行过"
                       "滤查找\r\n>点击表格标题可执行排序，单击鼠标右键可移动/设置分类"));
    BuildBody(layout);
    m_qry.beforeDelete = [](DataSet&) {
        if (!Prompter::current().ask(QStringLiteral("确认要删除当前记录吗？"),
                                     QStringLiteral("询问")))
            throw Abort();
    };
    // Groups are reloaded only when the delete left the shown rows empty, since only then may the
    // shown group have dropped out of the list.
    m_qry.afterDelete = [this](DataSet& ds) {
        if (ds.isEmpty()) {
            FillGroups();
            listTypeClick();
        }
    };

    // Recipients without a group join the only group, or "我的分类".
    FillGroups();
    // With exactly one group listed, ungrouped recipients take its name; with none or several they
    // take 我的分类.
    const QString g =
        m_listType->count() == 1 ? m_listType->item(0)->text() : QStringLiteral("我的分类");
    ExecSQLParams(QStringLiteral("update toInfo set FType=? where (FType is null or FType='')"),
                  {g});
    // Filled again because the update may change the set of groups. listTypeClick then picks the
    // first group when none is current and loads its rows.
    FillGroups();
    listTypeClick();
}

// The groups on the left, the recipients of the chosen one on the right.
void TfrmtoInfo::BuildBody(BookLayout& layout) {
    auto* body = new QHBoxLayout();
    m_listType = new QListWidget(this);
    m_listType->setObjectName(QStringLiteral("listType"));
    m_listType->setFixedWidth(120);
    connect(m_listType, &QListWidget::itemClicked, this, [this] {
        try {
            listTypeClick();
        } catch (...) {
            ShowAppException(std::current_exception());
        }
    });
    body->addWidget(m_listType);
    auto* right = new QVBoxLayout();
    QList<BookGrid::Column> columns;
    for (const WaybillColumns::Column* c : WaybillColumns::book(WaybillColumns::Group::Recipient))
        columns.append({c->name, c->bookTitle.isEmpty() ? c->label : c->bookTitle, c->bookWidth});
    m_grid = layout.addGrid(&m_qry, "gridEhtoInfo", columns, right);
    body->addLayout(right, 1);
    layout.column()->addLayout(body, 1);
    // A double-click on an empty grid does nothing, so a double-click accepts only with a
    // recipient current.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (!m_qry.isEmpty())
            accept();
    });

    m_nSetType = new QAction(QStringLiteral("移动/设置分类"), this);
    m_nSetType->setObjectName(QStringLiteral("nSetType"));
    connect(m_nSetType, &QAction::triggered, this, [this] {
        try {
            nSetTypeClick();
        } catch (...) {
            ShowAppException(std::current_exception());
        }
    });
    BookLayout::addMenu(m_grid, {m_nSetType}, [this] { m_nSetType->setEnabled(!m_qry.isEmpty()); });
}

// afterDelete captures this and refills the group list. Clearing it keeps it from running on a
// window being destroyed.
TfrmtoInfo::~TfrmtoInfo() {
    m_qry.afterDelete = nullptr;
}

void TfrmtoInfo::FillGroups() {
    // The current group is remembered by text because clear deletes the items. When that name is
    // no longer among the groups, nothing is current and listTypeClick falls back to the first
    // row.
    const QString selected =
        m_listType->currentItem() ? m_listType->currentItem()->text() : QString();
    m_listType->clear();
    m_listType->addItems(TfrmAddTotoInfo::Groups());
    const QList<QListWidgetItem*> same = m_listType->findItems(selected, Qt::MatchExactly);
    if (!same.isEmpty())
        m_listType->setCurrentItem(same.first());
}

void TfrmtoInfo::listTypeClick() {
    // With groups listed but none current, the first is chosen. With no groups at all, every
    // recipient is loaded unfiltered.
    if (m_listType->count() > 0 && !m_listType->currentItem())
        m_listType->setCurrentRow(0);
    m_qry.close();
    if (QListWidgetItem* item = m_listType->currentItem())
        m_qry.setSql(QStringLiteral("select * from toInfo where FType=? order by toName"),
                     {item->text()});
    else
        m_qry.setSql(QStringLiteral("select * from toInfo order by toName"));
    m_qry.open();
    m_grid->applyColumns();
}

void TfrmtoInfo::nSetTypeClick() {
    if (m_qry.isEmpty())
        return;
    TfrmAddTotoInfo dialog(QStringLiteral("移动/设置分类"), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Moves only the current recipient, by id. Reloading the current group afterwards drops it
    // from the grid when its new group differs.
    ExecSQLParams(QStringLiteral("update toInfo set FType=? where id=?"),
                  {dialog.group(), m_qry.value("id")});
    FillGroups();
    listTypeClick();
}
