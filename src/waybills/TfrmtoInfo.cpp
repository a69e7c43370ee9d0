#include "waybills/TfrmtoInfo.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/Prompter.h"
#include "core/ShowAppException.h"
#include "waybills/BookGrid.h"
#include "waybills/DataNavigator.h"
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

    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("放弃(&X)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {ok, cancel})
        b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(ok);
    top->addWidget(cancel);
    using B = DataNavigator::Button;
    top->addWidget(new DataNavigator(
        &m_qry,
        {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Edit, B::Post, B::Cancel},
        this));
    top->addStretch(1);
    col->addLayout(top);
    auto* note =
        new QLabel(QStringLiteral(">在表格中双击可选择退出\r\n>在表格中按两次Ctrl+F组合键可进行过"
                                  "滤查找\r\n>点击表格标题可执行排序，单击鼠标右键可移动/设置分类"),
                   this);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    col->addWidget(note);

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
    for (const WaybillColumns::Column* c : WaybillColumns::recipientBook())
        columns.append({c->name, c->label, c->bookWidth});
    m_grid = new BookGrid(&m_qry, columns, this);
    m_grid->setObjectName(QStringLiteral("gridEhtoInfo"));
    right->addWidget(m_grid, 1);
    right->addWidget(m_grid->footer());
    body->addLayout(right, 1);
    col->addLayout(body, 1);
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
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_nSetType->setEnabled(!m_qry.isEmpty());
        QMenu menu(this);
        menu.addAction(m_nSetType);
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });

    m_qry.beforeDelete = [](DataSet&) {
        if (!Prompter::current().ask(QStringLiteral("确认要删除当前记录吗？"),
                                     QStringLiteral("询问")))
            throw Abort();
    };
    m_qry.afterDelete = [this](DataSet& ds) {
        if (ds.isEmpty()) {
            FillGroups();
            listTypeClick();
        }
    };

    // Recipients without a group join the only group, or "我的分类".
    FillGroups();
    const QString g =
        m_listType->count() == 1 ? m_listType->item(0)->text() : QStringLiteral("我的分类");
    ExecSQLParams(QStringLiteral("update toInfo set FType=? where (FType is null or FType='')"),
                  {g});
    FillGroups();
    listTypeClick();
}

TfrmtoInfo::~TfrmtoInfo() {
    m_qry.afterDelete = nullptr;
}

void TfrmtoInfo::FillGroups() {
    const QString selected =
        m_listType->currentItem() ? m_listType->currentItem()->text() : QString();
    m_listType->clear();
    m_listType->addItems(TfrmAddTotoInfo::Groups());
    const QList<QListWidgetItem*> same = m_listType->findItems(selected, Qt::MatchExactly);
    if (!same.isEmpty())
        m_listType->setCurrentItem(same.first());
}

void TfrmtoInfo::listTypeClick() {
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
    ExecSQLParams(QStringLiteral("update toInfo set FType=? where id=?"),
                  {dialog.group(), m_qry.value("id")});
    FillGroups();
    listTypeClick();
}
