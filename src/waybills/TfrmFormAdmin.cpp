#include "waybills/TfrmFormAdmin.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/ListChangeFlags.h"
#include "core/Prompter.h"
#include "core/ShowAppException.h"
#include "core/SqlCondition.h"
#include "waybills/BookGrid.h"
#include "waybills/DataNavigator.h"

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

    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    m_setDefault = new QPushButton(QStringLiteral("设为默认(&D)"), this);
    m_setDefault->setObjectName(QStringLiteral("btnSetDefault"));
    connect(m_setDefault, &QPushButton::clicked, this, [this] {
        try {
            btnSetDefaultClick();
        } catch (...) {
            ShowAppException(std::current_exception());
        }
    });
    top->addWidget(close);
    top->addWidget(m_setDefault);
    using B = DataNavigator::Button;
    top->addWidget(
        new DataNavigator(&m_qry, {B::Insert, B::Delete, B::Edit, B::Post, B::Cancel}, this));
    top->addStretch(1);
    col->addLayout(top);

    m_grid = new BookGrid(&m_qry,
                          {{"isDefault", "默认", 36},
                           {"fromName", "发件人", 80},
                           {"fromAdd", "地址", 240},
                           {"fromUnit", "单位名称", 120},
                           {"fromUNMPhone", "固定电话", 100},
                           {"fromMPhone", "手机", 100},
                           {"fromZip", "邮编", 60},
                           {"fromCity", "始发地", 80},
                           {"fromMemo", "发件备注", 120}},
                          this);
    m_grid->setObjectName(QStringLiteral("gridFA"));
    col->addWidget(m_grid, 1);
    col->addWidget(m_grid->footer());

    m_qry.onNewRecord = [](DataSet& ds) { ds.setValue("isDefault", 0); };
    m_qry.afterInsert = [this](DataSet&) { m_grid->focusColumn(QStringLiteral("fromName")); };
    m_qry.beforePost = [this](DataSet& ds) { qryFABeforePost(ds); };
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
    connect(&m_qry, &DataSet::stateChanged, this, &TfrmFormAdmin::updateButtons);
    connect(&m_qry, &DataSet::rowsReset, this, &TfrmFormAdmin::updateButtons);
    m_qry.open();
    if (DataSet::Field* f = m_qry.findField(QStringLiteral("isDefault"))) {
        f->readOnly = true;
        f->onGetText = [](const QVariant& v) {
            return v.toInt() == 1 ? QStringLiteral("是") : QStringLiteral("否");
        };
    }
    m_grid->applyColumns();
    updateButtons();
}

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
