/*
 * A dialog for keeping the option tables of custom fields of type 1 or 2. One radio button per
 * field picks the table, the grid shows its FCode and FName columns, and the button bar browses,
 * adds, deletes, edits, posts and cancels rows of m_qryData. Create reads the field list and
 * builds nothing when it is empty; Open passes no field name, and Choose passes one and returns
 * CurrentID afterwards. Choosing() decides the close caption, whether the items can be switched
 * and whether a double-click accepts. DataSet hooks fill a new row's code, check both columns
 * before a post and re-read after it; pending edits are posted before switching items or closing.
 */
#include "waybills/custom/TfrmCustomData.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "core/ShowAppException.h"
#include "waybills/logic/OptionTable.h"
#include "widgets/DataSetModel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCodeCaption = QStringLiteral("编码");
const QString kNameCaption = QStringLiteral("可选项");

} // namespace

// Shows an error and returns null when no field qualifies, so callers must test the result.
std::unique_ptr<TfrmCustomData> TfrmCustomData::Create(const QString& fieldName, QWidget* parent) {
    QList<Item> items;
    QSqlQuery q =
        OpenQuery(QStringLiteral("select fieldCaption,fieldName from customField "
                                 "where fieldType in (1,2) order by tableName,fieldCaption"));
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString()});
    if (items.isEmpty()) {
        ShowAppException(
            std::make_exception_ptr(AppError(QStringLiteral("没有需要维护的可选项！"))));
        return nullptr;
    }
    return std::unique_ptr<TfrmCustomData>(new TfrmCustomData(fieldName, items, parent));
}

void TfrmCustomData::Open(QWidget* parent) {
    if (auto dlg = Create({}, parent))
        dlg->exec();
}

int TfrmCustomData::Choose(QWidget* parent, const QString& fieldName) {
    auto dlg = Create(fieldName, parent);
    if (!dlg)
        return 0;
    dlg->exec();
    // The ID is returned whichever way the dialog closed, or 0 with no current row.
    return dlg->CurrentID();
}

TfrmCustomData::TfrmCustomData(const QString& fieldName, const QList<Item>& items, QWidget* parent)
    : TfrmBase(parent), m_fieldName(fieldName), m_items(items) {
    setObjectName(QStringLiteral("frmCustomData"));
    m_qryData = new DataSet(this);
    // The hooks are set before the first table opens, so every row added or posted passes through
    // them.
    m_qryData->onNewRecord = [this](DataSet& ds) { NewRecord(ds); };
    m_qryData->beforePost = [this](DataSet& ds) { BeforePost(ds); };
    m_qryData->afterPost = [this](DataSet& ds) { AfterPost(ds); };
    BuildLayout();
    int index = 0;
    // The first item whose field name matches case-insensitively is chosen ("color" matches
    // "Color"). An empty or unknown name keeps index 0, which exists because Create refuses an
    // empty list.
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].fieldName.compare(m_fieldName, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    m_itemButtons->button(index)->setChecked(true);
    // Called directly because setChecked does not emit idClicked.
    ItemChoice(index);
}

TfrmCustomData::~TfrmCustomData() = default;

void TfrmCustomData::BuildLayout() {
    setWindowTitle(QStringLiteral("可选项数据录入/修改/选择"));
    resize(640, 480);
    auto* root = new QVBoxLayout(this);
    root->addLayout(BuildButtonBar());

    auto* body = new QHBoxLayout;
    m_rgItems = new QGroupBox(this);
    m_rgItems->setObjectName(QStringLiteral("rgItems"));
    auto* items = new QVBoxLayout(m_rgItems);
    m_itemButtons = new QButtonGroup(this);
    for (int i = 0; i < m_items.size(); ++i) {
        auto* r = new QRadioButton(m_items[i].caption, m_rgItems);
        // The button's id is the item index, which idClicked hands to ItemChoice.
        m_itemButtons->addButton(r, i);
        items->addWidget(r);
    }
    items->addStretch();
    m_rgItems->setEnabled(!Choosing());
    body->addWidget(m_rgItems);

    auto* gridBox = new QVBoxLayout;
    m_gridData = new QTableView(this);
    m_gridData->setObjectName(QStringLiteral("gridData"));
    m_model = new DataSetModel(m_qryData, this);
    m_gridData->setModel(m_model);
    m_model->attachView(m_gridData);
    m_gridData->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gridData->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gridData->verticalHeader()->hide();
    gridBox->addWidget(m_gridData, 1);
    m_lblFooter = new QLabel(this);
    m_lblFooter->setObjectName(QStringLiteral("lblFooter"));
    gridBox->addWidget(m_lblFooter);
    body->addLayout(gridBox, 1);
    root->addLayout(body, 1);

    connect(m_itemButtons, &QButtonGroup::idClicked, this, &TfrmCustomData::ItemChoice);
    // Accepting goes through done, which first posts any pending edit.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_gridData, &QTableView::doubleClicked, this, [this] {
        if (Choosing())
            accept();
    });
    // The buttons follow state and current row, while the footer follows the row count.
    connect(m_qryData, &DataSet::stateChanged, this, &TfrmCustomData::UpdateButtons);
    connect(m_qryData, &DataSet::currentChanged, this, &TfrmCustomData::UpdateButtons);
    connect(m_qryData, &DataSet::rowsReset, this, &TfrmCustomData::UpdateFooter);
    connect(m_qryData, &DataSet::rowInserted, this, &TfrmCustomData::UpdateFooter);
    connect(m_qryData, &DataSet::rowRemoved, this, &TfrmCustomData::UpdateFooter);
}

// 确定 or 关闭, then the buttons that move through and change the options.
QHBoxLayout* TfrmCustomData::BuildButtonBar() {
    auto* bar = new QHBoxLayout;
    m_btnClose =
        new QPushButton(Choosing() ? QStringLiteral("确定") : QStringLiteral("关闭"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    bar->addWidget(m_btnClose);
    bar->addSpacing(12);
    struct Nav {
        const char* name;
        QString caption;
        std::function<void()> step;
    };
    const QList<Nav> navs{
        {"btnFirst", QStringLiteral("首条"), [this] { m_qryData->first(); }},
        {"btnPrior", QStringLiteral("上条"), [this] { m_qryData->prior(); }},
        {"btnNext", QStringLiteral("下条"), [this] { m_qryData->next(); }},
        {"btnLast", QStringLiteral("末条"), [this] { m_qryData->last(); }},
        {"btnInsert", QStringLiteral("增加"), [this] { m_qryData->append(); }},
        {"btnDelete", QStringLiteral("删除"),
         [this] {
             // Deleting needs a row and the user's confirmation.
             if (!m_qryData->isEmpty() &&
                 AskDeleteConfirm(QStringLiteral("确实要删除当前数据吗？删除后将不可恢复！")))
                 m_qryData->remove();
         }},
        {"btnEdit", QStringLiteral("修改"), [this] { m_qryData->edit(); }},
        {"btnPost", QStringLiteral("保存"), [this] { m_qryData->post(); }},
        {"btnCancel", QStringLiteral("取消"), [this] { m_qryData->cancel(); }},
    };
    for (const Nav& n : navs) {
        auto* b = new QPushButton(n.caption, this);
        b->setObjectName(QString::fromLatin1(n.name));
        connect(b, &QPushButton::clicked, this, [this, step = n.step] { Navigate(step); });
        bar->addWidget(b);
        m_navButtons << b;
    }
    bar->addStretch();
    return bar;
}

// Two items of different tables may share a caption: the first of them wins.
void TfrmCustomData::ItemChoice(int index) {
    if (index < 0 || index >= m_items.size())
        return;
    // A pending row is posted before another table replaces it.
    if (m_qryData->isActive() && m_qryData->state() != DataSet::State::Browse) {
        Navigate([this] { m_qryData->post(); });
        if (m_qryData->state() != DataSet::State::Browse) {
            // The pending row was refused: stay on its item.
            for (int i = 0; i < m_items.size(); ++i)
                if (m_items[i].fieldName == m_table)
                    m_itemButtons->button(i)->setChecked(true);
            return;
        }
    }
    const QString caption = m_items[index].caption;
    m_table.clear();
    // With items (t1, "颜色") and (t2, "颜色"), either button loads t1.
    for (const Item& item : m_items) {
        if (item.caption == caption) {
            m_table = item.fieldName;
            break;
        }
    }
    // Closed before the check, so a field without a table leaves the grid empty and every step
    // button disabled.
    m_qryData->close();
    // A column defined since the last start has no option table yet.
    if (OptionTable::isOptionTable(m_table)) {
        m_qryData->setSql(QStringLiteral("select * from ") + m_table +
                          QStringLiteral(" order by FCode"));
        m_qryData->setTableName(m_table);
        m_qryData->setKeyField(QStringLiteral("ID"));
        m_qryData->open();
        // Only FCode and FName are shown, under the captions 编码 and 可选项.
        for (int i = 0; i < m_qryData->fieldCount(); ++i) {
            DataSet::Field& f = m_qryData->field(i);
            f.visible = f.name.compare(QStringLiteral("FCode"), Qt::CaseInsensitive) == 0 ||
                        f.name.compare(QStringLiteral("FName"), Qt::CaseInsensitive) == 0;
            if (f.name.compare(QStringLiteral("FCode"), Qt::CaseInsensitive) == 0)
                f.displayLabel = kCodeCaption;
            else if (f.name.compare(QStringLiteral("FName"), Qt::CaseInsensitive) == 0)
                f.displayLabel = kNameCaption;
        }
        // Announced once, after every field has its visibility and label.
        m_qryData->notifyFieldsChanged();
        m_gridData->setColumnWidth(m_model->columnOfField(QStringLiteral("FCode")), 100);
        m_gridData->setColumnWidth(m_model->columnOfField(QStringLiteral("FName")), 300);
    }
    UpdateFooter();
    UpdateButtons();
}

void TfrmCustomData::NewRecord(DataSet& ds) {
    // An empty next code on an empty table starts at "001". An empty code on a table with rows
    // leaves FCode blank and puts the cursor there for typing; otherwise the cursor goes to FName.
    QString code = GetNextNo(m_table, QStringLiteral("FCode"), {}, {});
    if (code.isEmpty() && IsQueryEmpty(QStringLiteral("select ID from ") + m_table))
        code = QStringLiteral("001");
    ds.setValue(QStringLiteral("FCode"), code);
    const int column =
        m_model->columnOfField(code.isEmpty() ? QStringLiteral("FCode") : QStringLiteral("FName"));
    m_gridData->setCurrentIndex(m_model->index(ds.recNo(), column));
    m_gridData->setFocus();
}

void TfrmCustomData::BeforePost(DataSet& ds) {
    // Both columns are required after trimming. The throw refuses the post, and RunGuarded in
    // Navigate or done catches it with the row still in edit.
    for (const auto& [field, caption] : {std::pair{QStringLiteral("FCode"), kCodeCaption},
                                         std::pair{QStringLiteral("FName"), kNameCaption}}) {
        if (ds.value(field).toString().trimmed().isEmpty())
            throw AppError(caption + QStringLiteral("不能为空！"));
    }
}

void TfrmCustomData::AfterPost(DataSet& ds) {
    // Re-reads the table and moves back to the posted row by ID, since its place in FCode order
    // may have changed.
    RefreshAndLocate(ds, QStringLiteral("ID"), ds.value(QStringLiteral("ID")));
}

// Database errors and refused rows end the step with the row still in edit.
void TfrmCustomData::Navigate(const std::function<void()>& step) {
    // Does nothing while no table is open.
    if (!m_qryData->isActive())
        return;
    RunGuarded(step);
    UpdateButtons();
}

void TfrmCustomData::UpdateButtons() {
    const bool active = m_qryData->isActive();
    const bool editing = active && m_qryData->state() != DataSet::State::Browse;
    for (QPushButton* b : m_navButtons) {
        const QString name = b->objectName();
        const bool forEdit = name == QLatin1String("btnPost") || name == QLatin1String("btnCancel");
        // Post and Cancel work only during an edit; the other buttons work whenever a table is
        // open, even mid-edit.
        b->setEnabled(active && (forEdit ? editing : true));
    }
}

// Shows 0 while no table is open.
void TfrmCustomData::UpdateFooter() {
    m_lblFooter->setText(
        QStringLiteral("共%1条").arg(m_qryData->isActive() ? m_qryData->recordCount() : 0));
}

int TfrmCustomData::CurrentID() const {
    if (!m_qryData->isActive() || m_qryData->isEmpty())
        return 0;
    return m_qryData->value(QStringLiteral("ID")).toInt();
}

// Accept, reject, Esc and the window's close all pass here; if the pending row is refused, the
// dialog stays open.
void TfrmCustomData::done(int result) {
    if (m_qryData->isActive() && m_qryData->state() != DataSet::State::Browse) {
        RunGuarded([this] { m_qryData->post(); });
        if (m_qryData->state() != DataSet::State::Browse)
            return;
    }
    TfrmBase::done(result);
}
