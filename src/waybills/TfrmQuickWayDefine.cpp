/*
 * Edits the quick-fill channels held by QuickWayChannels. A combo picks a channel, and its line
 * rules are loaded from QuickWayDefine into a grid ordered by FRow. The data set's hooks hand each
 * new, posted or deleted row to QuickWayChannels, keyed by m_openChannel rather than the combo.
 * comBoxQWChange is where a channel is loaded. It first posts any pending row of the previous
 * channel, then reopens the rows (read-only for built-in channels) and sets which channel buttons
 * apply. Button and combo handlers run inside Guarded, so a thrown error is shown as a message.
 */
#include "waybills/TfrmQuickWayDefine.h"

#include "core/AppError.h"
#include "core/Prompter.h"
#include "core/ShowAppException.h"
#include "waybills/DataNavigator.h"
#include "waybills/quickfill/QuickFillParser.h"
#include "waybills/quickfill/QuickWayChannels.h"
#include "widgets/DataSetModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each \r ends a help line; the constructor turns them into newlines before showing the text.
const char* const kHelp =
    ">“行号”由程序自动顺序生成，不可修改。\r"
    ">“格式定义”采取手动录入的方式：项目号（必须使用左侧提供的标准项目号）必须放在{}内。\r"
    ">程序会自动忽略掉数据中的空白行，所以空白行不要定义；非空白但其数据与收件人信息无关的行请"
    "留空。\r"
    ">窗口底部状态栏会显示当前通道是否默认的自定义通道等相关信息。\r"
    ">系统自带的格式不允许删除和修改，如不能满足要求，请新增通道。";

// The item numbers a definition may use, with what each fills.
QTableWidget* NewItemList(QWidget* parent) {
    // One row more than ItemCount because the items run from -1. Item -1 goes in row 0 and shows
    // {-1}, item 0 in row 1, and so on up to ItemCount - 1.
    auto* list = new QTableWidget(QuickFillResult::ItemCount + 1, 2, parent);
    list->setObjectName(QStringLiteral("vleItems"));
    list->setHorizontalHeaderLabels({QStringLiteral("可用项目名称"), QStringLiteral("编号")});
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(20);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int item = -1; item < QuickFillResult::ItemCount; ++item) {
        list->setItem(item + 1, 0, new QTableWidgetItem(QuickFillResult::caption(item)));
        list->setItem(item + 1, 1, new QTableWidgetItem(QStringLiteral("{%1}").arg(item)));
    }
    list->setColumnWidth(0, 100);
    list->setColumnWidth(1, 44);
    list->setFixedWidth(170);
    return list;
}

// Catches any exception from a handler and shows it through ShowAppException, so a failing click
// does not propagate out of the slot.
template <class F> void Guarded(F&& handler) {
    try {
        handler();
    } catch (...) {
        ShowAppException(std::current_exception());
    }
}

} // namespace

TfrmQuickWayDefine::TfrmQuickWayDefine(const QString& channel, QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("TfrmQuickWayDefine"));
    setWindowTitle(QStringLiteral("自定义快速通道格式设置"));
    resize(800, 480);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(6, 6, 6, 0);
    col->addLayout(BuildChannelRow());

    col->addWidget(BuildRowButtons());

    auto* help = new QLabel(QString::fromUtf8(kHelp).replace(u'\r', u'\n'), this);
    help->setObjectName(QStringLiteral("labHelp"));
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: blue;"));
    col->addWidget(help);

    col->addLayout(BuildBody(), 1);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    col->addWidget(m_status);

    m_rows.onNewRecord = [this](DataSet& ds) { qryQWNewRecord(ds); };
    m_rows.beforePost = [this](DataSet& ds) { qryQWBeforePost(ds); };
    m_rows.beforeDelete = [this](DataSet& ds) { qryQWBeforeDelete(ds); };
    m_rows.afterDelete = [this](DataSet&) { qryQWAfterDelete(); };
    // Connected after the rows' hooks are set. FillChannels then loads the first channel itself by
    // a direct call.
    connect(m_channels, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { comBoxQWChange(); }); });
    FillChannels(channel);
}

// "关闭", the channel combo and the buttons that work on whole channels.
QHBoxLayout* TfrmQuickWayDefine::BuildChannelRow() {
    auto* top = new QHBoxLayout();
    const auto addButton = [this, top](const char* name, const char* text, const char* hint,
                                       auto onClick) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps these buttons from acting as the dialog's default button when Enter is pressed.
        b->setAutoDefault(false);
        if (hint)
            b->setToolTip(QString::fromUtf8(hint));
        connect(b, &QPushButton::clicked, this, [onClick] { Guarded(onClick); });
        top->addWidget(b);
        return b;
    };
    addButton("btnClose", "关闭", nullptr, [this] { close(); });
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("通道名称"), this));
    m_channels = new QComboBox(this);
    m_channels->setObjectName(QStringLiteral("comBoxQW"));
    m_channels->setMinimumWidth(150);
    top->addWidget(m_channels);
    addButton("btnNew", "新增通道", "增加一种新的自定义快速通道格式", [this] { btnNewClick(); });
    m_delete = addButton("btnDel", "删除通道", "删除当前选定的自定义快速通道格式",
                         [this] { btnDelClick(); });
    m_default = addButton("btnDefault", "设为默认", nullptr, [this] { btnDefaultClick(); });
    m_restore =
        addButton("btnBackFormat", "还原默认格式", nullptr, [this] { btnBackFormatClick(); });
    top->addStretch(1);
    return top;
}

// The navigator of the definition rows, with the words of this window.
DataNavigator* TfrmQuickWayDefine::BuildRowButtons() {
    using B = DataNavigator::Button;
    m_buttons =
        new DataNavigator(&m_rows, {B::Insert, B::Delete, B::Edit, B::Post, B::Cancel}, this);
    const struct {
        B button;
        const char* text;
        const char* hint;
    } rowButtons[] = {
        {B::Insert, "增加行", "增加一行格式定义"},
        {B::Delete, "删除行", "删除选中的格式定义行"},
        {B::Edit, "修改行", "修改选中的格式定义行"},
        {B::Post, "保存修改", "保存刚才所做的修改"},
        {B::Cancel, "取消修改", "取消刚才所做的修改"},
    };
    for (const auto& r : rowButtons) {
        m_buttons->button(r.button)->setText(QString::fromUtf8(r.text));
        m_buttons->button(r.button)->setToolTip(QString::fromUtf8(r.hint));
    }
    // A new or edited row is typed at once, without a click on the cell.
    connect(m_buttons, &DataNavigator::actionDone, this, [this](DataNavigator::Button b) {
        if ((b == B::Insert || b == B::Edit) && m_rows.recNo() >= 0) {
            const QModelIndex cell = m_grid->model()->index(
                m_rows.recNo(), static_cast<DataSetModel*>(m_grid->model())
                                    ->columnOfField(QStringLiteral("FDefine")));
            m_grid->setCurrentIndex(cell);
            m_grid->setFocus();
            m_grid->edit(cell);
        }
    });

    return m_buttons;
}

// The list of item numbers beside the grid of definition rows.
QHBoxLayout* TfrmQuickWayDefine::BuildBody() {
    auto* body = new QHBoxLayout();
    body->addWidget(NewItemList(this));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridQW"));
    auto* model = new DataSetModel(&m_rows, m_grid);
    m_grid->setModel(model);
    model->attachView(m_grid);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->setFixedWidth(14);
    // Typing into a cell starts editing, as do the edit key, a click on a selected cell and a
    // double-click.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
    body->addWidget(m_grid, 1);
    return body;
}

TfrmQuickWayDefine::~TfrmQuickWayDefine() {
    // afterDelete renumbers through m_openChannel and requeries m_rows. It is cleared so it cannot
    // run on a window being destroyed.
    m_rows.afterDelete = nullptr;
}

QString TfrmQuickWayDefine::channel() const {
    return m_channels->currentText();
}

void TfrmQuickWayDefine::selectChannel(const QString& name) {
    m_channels->setCurrentIndex(m_channels->findText(name));
}

void TfrmQuickWayDefine::FillChannels(const QString& wanted) {
    QString preselected;
    const QStringList names = QuickWayChannels::Names(&preselected);
    {
        // Signals are blocked while the items change, so clear and addItems don't each trigger a
        // load; comBoxQWChange is called once afterwards. When wanted is not listed, the name
        // Names preselected is used. If that is missing too, indexOf gives -1 and nothing is
        // selected.
        const QSignalBlocker quiet(m_channels);
        m_channels->clear();
        m_channels->addItems(names);
        m_channels->setCurrentIndex(names.indexOf(names.contains(wanted) ? wanted : preselected));
    }
    comBoxQWChange();
}

void TfrmQuickWayDefine::comBoxQWChange() {
    // Posts the previous channel's pending row while m_openChannel still names it, before it moves
    // to the new name.
    postPending();
    m_rows.close();
    const QString name = channel();
    m_openChannel = name;
    // An index of -1 means no channel is selected. The channel buttons other than add and close
    // are then disabled, and no rows are opened.
    const bool any = m_channels->currentIndex() >= 0;
    const bool builtIn = any && QuickWayChannels::IsBuiltIn(name);
    // Built-in channels can be restored but not deleted, user channels the reverse, and any
    // channel can be made the default.
    m_delete->setEnabled(any && !builtIn);
    m_restore->setEnabled(any && builtIn);
    m_default->setEnabled(any);
    if (!any) {
        m_status->clearMessage();
        return;
    }
    m_rows.setReadOnly(builtIn);
    m_rows.setSql(QStringLiteral("select FRow,FDefine from QuickWayDefine where FName=? "
                                 "order by FRow"),
                  {name});
    m_rows.open();
    const struct {
        const char* name;
        const char* caption;
        int width;
        bool readOnly;
    } columns[] = {{"FRow", "行号", 30, true}, {"FDefine", "格式定义", 520, false}};
    // Labels and read-only flags are set after open, when the fields exist, and
    // notifyFieldsChanged makes the grid show them. FRow stays read-only because the program
    // numbers it.
    for (const auto& c : columns)
        if (DataSet::Field* f = m_rows.findField(QString::fromLatin1(c.name))) {
            f->displayLabel = QString::fromUtf8(c.caption);
            f->readOnly = c.readOnly;
        }
    m_rows.notifyFieldsChanged();
    for (int i = 0; i < 2; ++i)
        m_grid->setColumnWidth(i, columns[i].width);
    m_status->showMessage(QStringLiteral("当前自定义通道：[%1]，是否默认：[%2]。")
                              .arg(name, QuickWayChannels::IsDefault(name) ? QStringLiteral("是")
                                                                           : QStringLiteral("否")));
}

void TfrmQuickWayDefine::postPending() {
    // Text in an open cell editor is committed to the row first; otherwise the post would miss it.
    m_buttons->commitOpenCells();
    if (m_rows.isActive())
        m_rows.post();
}

// If the pending row cannot be written, the error is shown and the dialog stays open.
void TfrmQuickWayDefine::done(int result) {
    try {
        postPending();
    } catch (...) {
        ShowAppException(std::current_exception());
        return;
    }
    TfrmBase::done(result);
}

void TfrmQuickWayDefine::btnNewClick() {
    QString name = QStringLiteral("我的通道");
    if (!Prompter::current().getText(QStringLiteral("新增通道"), QStringLiteral("请输入通道名称："),
                                     name))
        return;
    // The pending row is posted while the old channel is still current. Selecting the new item
    // then loads it through the combo's signal.
    postPending();
    QuickWayChannels::Add(name);
    m_channels->addItem(name);
    selectChannel(name);
}

void TfrmQuickWayDefine::btnDelClick() {
    const QString name = channel();
    QuickWayChannels::CheckRemovable(name);
    if (!Prompter::current().ask(
            QStringLiteral("确实要删除名称为[") + name + QStringLiteral("]的自定义快速通道吗？") +
                QStringLiteral("\r") + QStringLiteral("请务必谨慎操作，删除后将不可恢复！"),
            QStringLiteral("询问")))
        return;
    // The rows are closed before the channel is removed. FillChannels with no wanted name then
    // falls back to the channel Names preselects.
    m_rows.close();
    QuickWayChannels::Remove(name);
    FillChannels(QString());
}

void TfrmQuickWayDefine::btnDefaultClick() {
    const QString name = channel();
    // The pending row is posted before the default moves. comBoxQWChange then reloads the channel
    // and redraws the status line with the new default flag.
    postPending();
    QuickWayChannels::SetDefault(name);
    comBoxQWChange();
    Prompter::current().inform(QStringLiteral("成功将[") + name +
                                   QStringLiteral("]设为默认的自定义快速通道！"),
                               QStringLiteral("提示"));
}

void TfrmQuickWayDefine::btnBackFormatClick() {
    const QString name = channel();
    if (!Prompter::current().ask(QStringLiteral("是否确实要把“") + name +
                                     QStringLiteral("”快速通道还原为默认的格式？"),
                                 QStringLiteral("询问")))
        return;
    // The restore button is enabled only for built-in channels. The rows are reloaded after
    // restoring so the grid shows the restored format.
    QuickWayChannels::RestoreBuiltIn(name);
    comBoxQWChange();
}

void TfrmQuickWayDefine::qryQWNewRecord(DataSet& ds) {
    // The row number comes from QuickWayChannels for the open channel, so it follows the stored
    // rows rather than the grid.
    ds.setValue("FRow", QuickWayChannels::NextRow(m_openChannel));
    ds.setValue("FDefine", QString());
}

void TfrmQuickWayDefine::qryQWBeforePost(DataSet& ds) {
    // Every post goes through SaveRow, which is told whether the row is new or an edit of an
    // existing FRow.
    QuickWayChannels::SaveRow(m_openChannel, ds.value("FRow").toInt(),
                              ds.value("FDefine").toString(), ds.state() == DataSet::State::Insert);
}

void TfrmQuickWayDefine::qryQWBeforeDelete(DataSet& ds) {
    // The last row of a channel cannot be deleted. This is checked before the question, so a
    // refused delete asks nothing.
    if (QuickWayChannels::RowCount(m_openChannel) <= 1)
        throw AppError(QStringLiteral("每个自定义通道至少应该有一行格式定义。\r"
                                      "现在只剩下一行，不允许再删除！"));
    if (!Prompter::current().ask(QStringLiteral("确实要删除该行格式定义吗？"),
                                 QStringLiteral("询问")))
        throw Abort();
    // The stored row is removed here, in the hook that runs before the data set drops it.
    QuickWayChannels::RemoveRow(m_openChannel, ds.value("FRow").toInt());
}

void TfrmQuickWayDefine::qryQWAfterDelete() {
    // Renumber runs first, then requery reloads the rows so the grid shows the numbers Renumber
    // stored.
    QuickWayChannels::Renumber(m_openChannel);
    m_rows.requery();
}
