/*
 * Edits the fromInfo table of sender addresses in a grid. After the default flag, its columns are
 * the sender group of WaybillColumns' book columns, each titled by its book title or, when that is
 * empty, its label. Hooks set before the data set opens make new rows non-default and, on post,
 * copy fromName into FName and mark a lone sender as default. Every post or delete sets
 * SenderListChanged. The set-default button rewrites the flag by SQL and is enabled only while
 * rows are shown in browse state.
 */
#include "waybills/TfrmFormAdmin.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/ListChangeFlags.h"
#include "core/Prompter.h"
#include "core/ShowAppException.h"
#include "core/SqlCondition.h"
#include "waybills/BookLayout.h"
#include "waybills/logic/WaybillColumns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFormAdmin::TfrmFormAdmin(QWidget* parent) : TfrmMDIChildBase(parent) {
    setObjectName(QStringLiteral("TfrmFormAdmin"));
    setWindowTitle(QStringLiteral("发件人地址管理"));
    m_qry.setTableName(QStringLiteral("fromInfo"));
    m_qry.setKeyField(QStringLiteral("ID"));
    m_qry.setSql(QStringLiteral("select * from fromInfo"));

    BookLayout layout(this);
    connect(layout.addButton("btnClose", QStringLiteral("关闭(&X)")), &QPushButton::clicked, this,
            &QWidget::close);
    m_setDefault = layout.addButton("btnSetDefault", QStringLiteral("设为默认(&D)"));
    connect(m_setDefault, &QPushButton::clicked, this, [this] {
        try {
            btnSetDefaultClick();
        } catch (...) {
            ShowAppException(std::current_exception());
        }
    });
    using B = DataNavigator::Button;
    layout.addNavigator(&m_qry, {B::Insert, B::Delete, B::Edit, B::Post, B::Cancel});
    QList<BookGrid::Column> columns{{"isDefault", "默认", 36}};
    for (const WaybillColumns::Column* c : WaybillColumns::book(WaybillColumns::Group::Sender))
        columns.append({c->name, c->bookTitle.isEmpty() ? c->label : c->bookTitle, c->bookWidth});
    m_grid = layout.addGrid(&m_qry, "gridFA", columns);

    m_qry.onNewRecord = [](DataSet& ds) { ds.setValue("isDefault", 0); };
    m_qry.afterInsert = [this](DataSet&) { m_grid->focusColumn(QStringLiteral("fromName")); };
    m_qry.beforePost = [this](DataSet& ds) { qryFABeforePost(ds); };
    // Reloads and locates the posted row by FName, the value just copied from fromName.
    m_qry.afterPost = [this](DataSet& ds) {
        SenderListChanged = true;
        const QString name = ds.value("FName").toString();
        RefreshAndLocate(ds, QStringLiteral("FName"), name);
    };
    m_qry.beforeDelete = [](DataSet&) {
        if (!Prompter::current().ask(QStringLiteral("确认要删除这个发件地址吗？删除后将不可恢复。"),
                                     QStringLiteral("询问")))
            throw Abort();
    };
    m_qry.afterDelete = [](DataSet&) { SenderListChanged = true; };
    // The button follows both state changes and reloads of the rows, as either can change whether
    // a row is current in browse state.
    connect(&m_qry, &DataSet::stateChanged, this, &TfrmFormAdmin::updateButtons);
    connect(&m_qry, &DataSet::rowsReset, this, &TfrmFormAdmin::updateButtons);
    m_qry.open();
    BookLayout::showDefaultFlag(m_qry);
    m_grid->applyColumns();
    updateButtons();
}

// Both hooks capture this and reach the grid. Clearing them keeps them from running on a window
// being destroyed.
TfrmFormAdmin::~TfrmFormAdmin() {
    m_qry.afterPost = nullptr;
    m_qry.afterInsert = nullptr;
}

void TfrmFormAdmin::qryFABeforePost(DataSet& ds) {
    if (ds.value("fromName").toString().trimmed().isEmpty())
        throw AppError(QStringLiteral("请输入发件人再保存！"));
    ds.setValue("FName", ds.value("fromName"));
    // The first sender, or the only one, is the default.
    const int others = GetFieldValue(QString(), SqlCondition(), QStringLiteral("count(*)"),
                                     SqlCondition(), QStringLiteral("fromInfo"), QMetaType::Int)
                           .toInt() -
                       (ds.state() == DataSet::State::Insert ? 0 : 1);
    if (others == 0)
        ds.setValue("isDefault", 1);
}

void TfrmFormAdmin::btnSetDefaultClick() {
    if (m_qry.isEmpty() || m_qry.state() != DataSet::State::Browse)
        return;
    // Clears the flag on every row, then sets it on every row sharing the current FName, and
    // relocates by ID after the reload.
    ExecSQL(QStringLiteral("update fromInfo set isDefault=0"));
    ExecSQLParams(QStringLiteral("update fromInfo set isDefault=1 where FName=?"),
                  {m_qry.value("FName")});
    SenderListChanged = true;
    RefreshAndLocate(m_qry, QStringLiteral("ID"));
}

void TfrmFormAdmin::updateButtons() {
    m_setDefault->setEnabled(m_qry.isActive() && !m_qry.isEmpty() &&
                             m_qry.state() == DataSet::State::Browse);
}
