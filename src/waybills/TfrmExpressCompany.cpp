/*
 * Edits the shipType table of express companies in a grid, with a navigator and a right-click menu
 * that moves the default flag. The constructor sets the data set's hooks before opening it. New
 * rows start as not default, the pre-post hook assigns the key, and every post or delete sets
 * ShipTypeListChanged. The default flag is changed by SQL on the table, not through the grid, and
 * the data set is then reloaded and put back on the same ID.
 */
#include "waybills/TfrmExpressCompany.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/ListChangeFlags.h"
#include "core/ShowAppException.h"
#include "core/SqlCondition.h"
#include "waybills/BookLayout.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExpressCompany::TfrmExpressCompany(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("TfrmExpressCompany"));
    setWindowTitle(QStringLiteral("快递公司"));
    resize(640, 420);
    m_qry.setTableName(QStringLiteral("shipType"));
    m_qry.setKeyField(QStringLiteral("ID"));
    m_qry.setSql(QStringLiteral("select * from shipType"));

    BookLayout layout(this);
    connect(layout.addButton("btnClose", QStringLiteral("关闭(&X)")), &QPushButton::clicked, this,
            &QDialog::accept);
    using B = DataNavigator::Button;
    layout.addNavigator(&m_qry, {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete,
                                 B::Edit, B::Post, B::Cancel});
    layout
        .addNote(QStringLiteral(
            "快件跟踪URL：打开快递公司网站上查询快件的网页，把网址中快递单号前面的部分"
            "填在这里，跟踪快件时软件会在后面接上单号。例如顺丰的查询网页是 "
            "http://www.sf-express.com/cn/sc/dynamic_function/waybill/#search/bill-number/"
            "123456789012 ，就填入 http://www.sf-express.com/cn/sc/dynamic_function/"
            "waybill/#search/bill-number/ 。\n在表格中单击鼠标右键可设置默认的快递公司。"))
        ->setWordWrap(true);
    m_grid = layout.addGrid(&m_qry, "gridEhEC",
                            {{"isDefault", "默认", 31},
                             {"shipName", "快递公司名称", 128},
                             {"traceExpressUrl", "快件跟踪URL", 407}});
    BuildMenu();
    m_qry.onNewRecord = [](DataSet& ds) { ds.setValue("isDefault", 0); };
    m_qry.afterInsert = [this](DataSet&) { m_grid->focusColumn(QStringLiteral("shipName")); };
    m_qry.beforePost = [this](DataSet& ds) { qryECBeforePost(ds); };
    // After a post the rows are reloaded and the cursor is put back on the posted ID, so the
    // assigned key and default flag shown are the stored ones. The grid columns are then applied
    // again to the reloaded rows.
    m_qry.afterPost = [this](DataSet& ds) {
        ShipTypeListChanged = true;
        RefreshAndLocate(ds, QStringLiteral("ID"));
        m_grid->applyColumns();
    };
    m_qry.beforeDelete = [](DataSet&) {
        if (!AskDeleteConfirm())
            throw Abort();
    };
    m_qry.afterDelete = [](DataSet&) { ShipTypeListChanged = true; };
    // Opened only after every hook is set. The columns are applied after open, when the data set
    // has its fields.
    m_qry.open();
    BookLayout::showDefaultFlag(m_qry);
    m_grid->applyColumns();
}

void TfrmExpressCompany::BuildMenu() {
    auto* setDefault = new QAction(QStringLiteral("设为默认的快递公司"), this);
    setDefault->setObjectName(QStringLiteral("nSetDefault"));
    auto* unset = new QAction(QStringLiteral("取消默认"), this);
    unset->setObjectName(QStringLiteral("nUnSet"));
    // isUnset is copied into an init-capture because a lambda cannot capture a structured binding
    // before C++20. Each action passes its own flag: false for setting, true for unsetting.
    for (auto [action, isUnset] : {std::pair{setDefault, false}, std::pair{unset, true}})
        connect(action, &QAction::triggered, this, [this, isUnset = isUnset] {
            try {
                nUnSetClick(isUnset);
            } catch (...) {
                ShowAppException(std::current_exception());
            }
        });
    // Both entries follow defaultEntriesEnabled, so they are off while a row is inserted or
    // edited, or when there are no rows.
    BookLayout::addMenu(m_grid, {setDefault, unset}, [this, setDefault, unset] {
        setDefault->setEnabled(defaultEntriesEnabled());
        unset->setEnabled(defaultEntriesEnabled());
    });
}

// These hooks capture this and reach the grid. Clearing them before the data set member is
// destroyed keeps them from running on a window being torn down.
TfrmExpressCompany::~TfrmExpressCompany() {
    m_qry.afterPost = nullptr;
    m_qry.afterInsert = nullptr;
}

// The key is the program's to give: the next after the greatest, and a
// byte, so 254 companies at most.
void TfrmExpressCompany::qryECBeforePost(DataSet& ds) {
    // Edits keep their ID; only an inserted row is given one.
    if (ds.state() != DataSet::State::Insert)
        return;
    int next = GetFieldValue(QString(), SqlCondition(), QStringLiteral("max(id)+1"), SqlCondition(),
                             QStringLiteral("shipType"), QMetaType::Int)
                   .toInt();
    // When the query gives no positive number, as on an empty table, the first key is 1. After IDs
    // 1 to 3 the next is 4.
    if (next <= 0)
        next = 1;
    if (next >= 255)
        throw AppError(QStringLiteral("最多只允许录入256家快递公司！"));
    ds.setValue("ID", next);
}

bool TfrmExpressCompany::defaultEntriesEnabled() const {
    return m_qry.isActive() && !m_qry.isEmpty() && m_qry.state() == DataSet::State::Browse;
}

void TfrmExpressCompany::nUnSetClick(bool unset) {
    if (!defaultEntriesEnabled())
        return;
    const bool isDefault = m_qry.value("isDefault").toInt() == 1;
    // Nothing to do when the request matches the flag already held. That is an unset on a company
    // that is not default (true == !false), or a set on one that already is (false == !true).
    if (unset == !isDefault)
        return;
    // The flag is cleared on every row first, so after a set only the chosen ID carries it. For an
    // unset, this clearing is the whole change.
    ExecSQL(QStringLiteral("update shipType set isDefault=0"));
    if (!unset)
        ExecSQLParams(QStringLiteral("update shipType set isDefault=1 where id=?"),
                      {m_qry.value("ID")});
    ShipTypeListChanged = true;
    RefreshAndLocate(m_qry, QStringLiteral("ID"));
}
