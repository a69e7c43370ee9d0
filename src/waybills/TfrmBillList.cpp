/*
 * The waybill window: an entry page for one waybill and a browse page for the saved ones, both
 * under a black bar of web links. Each entry control is bound with FieldBinder to the editor's
 * qryEdit data set. Each is also recorded in m_entries under its lowercased column name, so focus
 * requests can find it. Clicks and signal handlers go through guarded, which hands them to
 * RunGuarded; that is where an AppError thrown by printing ends up. The editor's state, navigation
 * and list signals drive the enabling of buttons and the refilling of the company and sender
 * combos. Scrolling the browse list reloads the editor only while the entry page is showing.
 */
#include "waybills/TfrmBillList.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/ListChangeFlags.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/ShowAppException.h"
#include "core/SqlCondition.h"
#include "core/SqlDialect.h"
#include "printing/print/PrintWithTemplate.h"
#include "waybills/LinkLabel.h"
#include "waybills/PopupComboBox.h"
#include "waybills/TfrmAddTotoInfo.h"
#include "waybills/TfrmQuickWayDefine.h"
#include "waybills/TfrmtoInfo.h"
#include "waybills/browse/BrowsePage.h"
#include "waybills/custom/UserColumnGrid.h"
#include "waybills/custom/UserColumnGrids.h"
#include "waybills/logic/WaybillPrinting.h"
#include "waybills/quickfillpane/QuickFillPane.h"
#include "widgets/DataSetModel.h"
#include "widgets/EnterToNext.h"
#include "widgets/FieldBinder.h"
#include "widgets/FillComboFromTable.h"

#include "widgets/DateBox.h"
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One entry of the top bar: the text shown and the page its LinkLabel opens. kLinks is laid out
// left to right in this order.
struct Link {
    const char* text;
    const char* url;
};
const Link kLinks[] = {
    {"新版下载", "http://www.morrowin.com/tovenmark/download/"},
    {"新手教程", "http://www.morrowin.com/tovenmark/tutorial/"},
    {"更新历史", "http://www.morrowin.com/tovenmark/history/"},
    {"体验在线版", "http://www.morrowin.com/tovenmark/online/"},
};

// Right-aligned, so each label sits flush against the control in the grid column to its right.
QLabel* NewLabel(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

TfrmBillList::TfrmBillList(QWidget* parent) : TfrmMDIChildBase(parent) {
    setObjectName(QStringLiteral("TfrmBillList"));
    setWindowTitle(QStringLiteral("单据管理打印"));
    // Runs before any page is built, that is, before any control is bound to qryEdit.
    m_editor.prepare();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(BuildTopBar());

    pgctlMain = new QTabWidget(this);
    pgctlMain->setObjectName(QStringLiteral("pgctlMain"));
    // The entry page is added first, so it is tab 0 and is current when construction finishes.
    tsIn = BuildEntryPage();
    tsInQuery = BuildBrowsePage();
    pgctlMain->addTab(tsIn, QStringLiteral("录入"));
    pgctlMain->addTab(tsInQuery, QStringLiteral("浏览"));

    // A small screen scrolls the pages instead of squeezing them.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(pgctlMain);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A 1366×768 screen keeps the resizable pages. On a 1024×600 screen the height is below 768,
    // so the pages are fixed at 800×690 and the scroll area shows scroll bars.
    if (screen && (screen->size().width() < 1024 || screen->size().height() < 768)) {
        scroll->setWidgetResizable(false);
        pgctlMain->setFixedSize(800, 690);
    }
    outer->addWidget(scroll, 1);

    // A child of the tab widget but in no layout; resizeEvent places it each time the window is
    // resized.
    btnSysSetup = new QPushButton(QStringLiteral("系统设置(&O)"), pgctlMain);
    btnSysSetup->setObjectName(QStringLiteral("btnSysSetup"));
    QFont small = btnSysSetup->font();
    small.setPointSize(9);
    btnSysSetup->setFont(small);
    btnSysSetup->setFixedHeight(22);
    // OpenSysPar is a callable that may be empty. In that case the button stays disabled, and the
    // click handler is never reached.
    btnSysSetup->setEnabled(bool(OpenSysPar));
    connect(btnSysSetup, &QPushButton::clicked, this,
            [this] { guarded([this] { OpenSysPar(this); }); });

    // The data set's state changes, its row resets and the editor's own navigation changes all
    // lead to the same refresh of the buttons.
    connect(&m_editor.qryEdit(), &DataSet::stateChanged, this, &TfrmBillList::dsEditStateChange);
    connect(&m_editor.qryEdit(), &DataSet::rowsReset, this, &TfrmBillList::dsEditStateChange);
    connect(&m_editor, &WaybillEditor::navigationChanged, this, &TfrmBillList::dsEditStateChange);
    connect(&m_editor, &WaybillEditor::focusWanted, this, &TfrmBillList::focusColumn);
    // Hands the editor four callbacks over m_browse, in this order: whether it holds rows, the
    // current row's ID, a move to the first row, and a refresh that finds the same ID again.
    m_editor.setBrowseList({[this] { return m_browse.isActive() && !m_browse.isEmpty(); },
                            [this] { return m_browse.value("ID").toString(); },
                            [this] { m_browse.first(); },
                            [this] { RefreshAndLocate(m_browse, QStringLiteral("ID")); }});

    // Needs m_browsePage and m_customGrids, which BuildBrowsePage and BuildCustom have made by
    // this point.
    ApplyDefaultBrowseFilter();
    m_customGrids->buildItemColumns();
    connect(pgctlMain, &QTabWidget::currentChanged, this, &TfrmBillList::pgctlMainChange);
    // The entry tab is already current, so currentChanged may not fire. The two explicit calls
    // below set up the editor and the buttons for the first time.
    showEntryPage();
    pgctlMainChange(0);
    dsEditStateChange();
}

TfrmBillList::~TfrmBillList() {
    // The layouts are saved first, while the grids still exist.
    m_customGrids->saveLayouts();
    // Cleared so that scrolling during teardown cannot call qryBrowseAfterScroll on a window being
    // destroyed.
    m_browse.afterScroll = nullptr;
    // The grids and the browse page work on the editor and the list, which
    // go before the window's children would.
    delete m_customGrids;
    delete m_browsePage;
}

void TfrmBillList::guarded(const std::function<void()>& handler) {
    // Every button made by AddButton and most signal handlers in this window pass through here.
    RunGuarded(handler);
}

// The window stays open while the program runs: it holds the waybill being
// entered.
void TfrmBillList::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open on every close request, from any source.
    event->ignore();
}

void TfrmBillList::resizeEvent(QResizeEvent* event) {
    TfrmMDIChildBase::resizeEvent(event);
    // "系统设置" sits in the tab row, right of the tabs.
    if (btnSysSetup && pgctlMain)
        btnSysSetup->move(pgctlMain->tabBar()->geometry().right() + 12, 0);
}

QWidget* TfrmBillList::BuildTopBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlTopBar"));
    // Without auto-fill the palette's black window colour would not be painted.
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, Qt::black);
    bar->setPalette(p);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(16);
    // The leading stretch pushes all the links to the right end of the bar.
    row->addStretch(1);
    for (const Link& l : kLinks)
        row->addWidget(new LinkLabel(QString::fromUtf8(l.text), QString::fromLatin1(l.url), bar));
    return bar;
}

// --- the entry page --------------------------------------------------------------

QWidget* TfrmBillList::BuildEntryPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsIn"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(3);
    // BuildNav has to come first, because the Ctrl+S and Ctrl+N shortcuts below connect to the
    // buttons it creates.
    col->addWidget(BuildNav(page));
    col->addWidget(BuildHead(page));
    auto* people = new QHBoxLayout();
    people->addWidget(BuildSender(page), 1);
    people->addWidget(BuildRecipient(page), 1);
    col->addLayout(people);
    col->addWidget(BuildOther(page));
    col->addWidget(BuildCustom(page));
    // Only the bottom tabs take spare height. The boxes above keep their natural size.
    col->addWidget(BuildBottom(page), 1);

    // Lets eventFilter turn Enter on the page into a move to the next field.
    page->installEventFilter(this);
    auto* save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), page);
    // The shortcuts call click(), which does nothing on a disabled button. Ctrl+S is therefore
    // inert unless editing, and Ctrl+N is inert while editing.
    connect(save, &QShortcut::activated, dbBBtnSave, &QPushButton::click);
    auto* add = new QShortcut(QKeySequence(QStringLiteral("Ctrl+N")), page);
    connect(add, &QShortcut::activated, dbBBtnAppend, &QPushButton::click);
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    connect(cancel, &QShortcut::activated, this, &TfrmBillList::escapePressed);
    return page;
}

QPushButton* TfrmBillList::AddButton(QWidget* parent, const char* name, const QString& text,
                                     std::function<void()> onClick) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Stops the button from acting as an auto-default button, so an Enter keypress is never taken
    // as a click on it.
    b->setAutoDefault(false);
    // The handler is moved into the lambda, and each click runs it inside guarded.
    connect(b, &QPushButton::clicked, this,
            [this, onClick = std::move(onClick)] { guarded(onClick); });
    return b;
}

QWidget* TfrmBillList::BuildNav(QWidget* page) {
    auto* nav = new QWidget(page);
    nav->setObjectName(QStringLiteral("pnlNav"));
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    // Both arrows share btnPriorClick; the flag picks the direction handed to the editor's step.
    btnPrior = AddButton(nav, "btnPrior", QStringLiteral("←"), [this] { btnPriorClick(false); });
    btnPrior->setToolTip(QStringLiteral("上一张单据 (PgUp)"));
    btnPrior->setShortcut(QKeySequence(Qt::Key_PageUp));
    btnNext = AddButton(nav, "btnNext", QStringLiteral("→"), [this] { btnPriorClick(true); });
    btnNext->setToolTip(QStringLiteral("下一张单据 (PgDown)"));
    btnNext->setShortcut(QKeySequence(Qt::Key_PageDown));
    for (QPushButton* b : {btnPrior, btnNext})
        b->setFixedWidth(32);
    dbBBtnAppend =
        AddButton(nav, "dbBBtnAppend", QStringLiteral("增加(&A)"), [this] { m_editor.append(); });
    dbBBtnDelete =
        AddButton(nav, "dbBBtnDelete", QStringLiteral("删除(&D)"), [this] { m_editor.remove(); });
    dbBBtnEdit =
        AddButton(nav, "dbBBtnEdit", QStringLiteral("修改(&E)"), [this] { m_editor.edit(); });
    dbBBtnSave =
        AddButton(nav, "dbBBtnSave", QStringLiteral("保存(&S)"), [this] { m_editor.save(); });
    dbBBtnCancel =
        AddButton(nav, "dbBBtnCancel", QStringLiteral("取消(&C)"), [this] { escapePressed(); });
    for (QWidget* w :
         {btnPrior, btnNext, dbBBtnAppend, dbBBtnDelete, dbBBtnEdit, dbBBtnSave, dbBBtnCancel})
        row->addWidget(w);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("打印格式"), nav));
    cbxEhPrintFormat = new QComboBox(nav);
    cbxEhPrintFormat->setObjectName(QStringLiteral("cbxEhPrintFormat"));
    cbxEhPrintFormat->setMinimumWidth(120);
    cbxEhPrintFormat->setMaxVisibleItems(10);
    FillPrintFormatCombo();
    row->addWidget(cbxEhPrintFormat);
    btnPrint = AddButton(nav, "btnPrint", QStringLiteral("打印(&P)"),
                         [this] { btnPrintClick(PrintMode::Print); });
    btnPrint->setToolTip(QStringLiteral("立即打印当前单据"));
    btnPreview = AddButton(nav, "btnPreview", QStringLiteral("预览(&V)"),
                           [this] { btnPrintClick(PrintMode::Preview); });
    btnPreview->setToolTip(QStringLiteral("预览"));
    btnSet = AddButton(nav, "btnSet", QStringLiteral("设置(&G)"),
                       [this] { btnPrintClick(PrintMode::Design); });
    btnSet->setToolTip(QStringLiteral("设置打印格式"));
    btnAdminFmt =
        AddButton(nav, "btnAdminFmt", QStringLiteral("管理(&M)"), [this] { btnAdminFmtClick(); });
    for (QPushButton* b : {btnPrint, btnPreview, btnSet, btnAdminFmt})
        row->addWidget(b);
    // The row must fit beside the side panel on a 1024-pixel screen, where
    // the style's minimum button width would push the page off the right.
    for (QPushButton* b : {dbBBtnAppend, dbBBtnDelete, dbBBtnEdit, dbBBtnSave, dbBBtnCancel,
                           btnPrint, btnPreview, btnSet, btnAdminFmt})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text().remove(u'&')) + 18);
    row->addStretch(1);
    return nav;
}

QLineEdit* TfrmBillList::AddEdit(QWidget* parent, const QString& column, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("dbEdit_") + column);
    // A length of zero or less leaves Qt's default maximum in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    FieldBinder::bind(&m_editor.qryEdit(), column, e);
    // The key is lowercased so that focusColumn finds the control whatever case the column name is
    // given in.
    m_entries.insert(column.toLower(), e);
    return e;
}

QPlainTextEdit* TfrmBillList::AddMemo(QWidget* parent, const QString& column) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QStringLiteral("dbMemo_") + column);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of inserting a tab character.
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(44);
    // The filter catches Enter here so that it leaves the memo. Shift+Enter still reaches the memo
    // as a line break.
    memo->installEventFilter(this);
    FieldBinder::bind(&m_editor.qryEdit(), column, memo);
    m_entries.insert(column.toLower(), memo);
    return memo;
}

// The group's columns at their places, each label left of its control,
// made in the order the keys move through them.
void TfrmBillList::AddBoxEntries(QWidget* box, QGridLayout* grid, WaybillColumns::Group group) {
    for (const WaybillColumns::Column* c : WaybillColumns::inBox(group)) {
        const WaybillColumns::Place& at = c->place;
        // The label takes the column just left of the entry, so each place's column must be at
        // least 1.
        grid->addWidget(NewLabel(box, c->label), at.row, at.column - 1);
        // Only MemoEdit columns become a multi-line memo. Every other entry kind becomes a line
        // edit capped at the column's length.
        QWidget* entry = c->entry == WaybillColumns::Entry::MemoEdit
                             ? static_cast<QWidget*>(AddMemo(box, c->name))
                             : AddEdit(box, c->name, c->length);
        grid->addWidget(entry, at.row, at.column, 1, at.span);
    }
}

QWidget* TfrmBillList::BuildHead(QWidget* page) {
    auto* head = new QWidget(page);
    head->setObjectName(QStringLiteral("pnlHead"));
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("日期"), head));
    dtPic = new DateBox(head);
    dtPic->setObjectName(QStringLiteral("dtPic"));
    connect(dtPic, &DateBox::dateCommitted, this, [this](const QDate& d) {
        // The editor is told only of real changes. A committed date equal to the current one does
        // nothing.
        if (d != m_editor.date())
            guarded([&] { m_editor.setDate(d); });
    });
    connect(&m_editor, &WaybillEditor::dateShown, dtPic, &DateBox::showDate);
    // A date still being typed is committed into the editor before a save reads it.
    connect(&m_editor, &WaybillEditor::aboutToSave, dtPic, &DateBox::commit);
    // The date box has no column binding, so it is registered by hand under the lowercase key
    // focusColumn looks up.
    m_entries.insert(QStringLiteral("fdate"), dtPic);
    row->addWidget(dtPic);

    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("快递公司"), head));
    comBoxEhShipType = new PopupComboBox(head);
    comBoxEhShipType->setObjectName(QStringLiteral("comBoxEhShipType"));
    comBoxEhShipType->setMinimumWidth(110);
    // The combo is filled before its binder exists; FillCompanyCombo checks shipTypeBinder for
    // null for this first call.
    FillCompanyCombo();
    shipTypeBinder =
        FieldBinder::bind(&m_editor.qryEdit(), QStringLiteral("shipType"), comBoxEhShipType);
    connect(shipTypeBinder, &FieldBinder::edited, this,
            [this] { guarded([this] { m_editor.ProposeBillNo(); }); });
    // Each time the list opens, it is refilled from the database if another window changed the
    // companies.
    connect(comBoxEhShipType, &PopupComboBox::aboutToShowPopup, this,
            [this] { guarded([this] { m_editor.refreshCompaniesIfChanged(); }); });
    connect(&m_editor, &WaybillEditor::companiesReset, this, &TfrmBillList::FillCompanyCombo);
    m_entries.insert(QStringLiteral("shiptype"), comBoxEhShipType);
    row->addWidget(comBoxEhShipType);
    btnShipTypeEdit = new QToolButton(head);
    btnShipTypeEdit->setObjectName(QStringLiteral("btnShipTypeEdit"));
    btnShipTypeEdit->setText(QStringLiteral("…"));
    btnShipTypeEdit->setToolTip(QStringLiteral("维护快递公司档案"));
    // No focus, so clicking "…" leaves the keyboard focus where it was in the entry sequence.
    btnShipTypeEdit->setFocusPolicy(Qt::NoFocus);
    connect(btnShipTypeEdit, &QToolButton::clicked, this,
            [this] { guarded([this] { comBoxEhShipTypeEditButtons0Click(); }); });
    row->addWidget(btnShipTypeEdit);

    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("单号"), head));
    dbEditListNo =
        AddEdit(head, QStringLiteral("FNo"), WaybillColumns::find(QStringLiteral("FNo"))->length);
    // Renamed after AddEdit, but m_entries still holds it under "fno".
    dbEditListNo->setObjectName(QStringLiteral("dbEditListNo"));
    dbEditListNo->setToolTip(QStringLiteral("支持条码枪扫描"));
    dbEditListNo->setMinimumWidth(150);
    row->addWidget(dbEditListNo);
    row->addWidget(AddButton(head, "btnCopyExpressNo", QStringLiteral("复制(&Y)"),
                             [this] { btnCopyExpressNoClick(); }));
    // Gives the tooltip to the copy button, which was the last widget added to the row.
    row->itemAt(row->count() - 1)->widget()->setToolTip(QStringLiteral("把单号复制到剪贴板"));
    row->addStretch(1);
    return head;
}

QGroupBox* TfrmBillList::BuildSender(QWidget* page) {
    auto* box = new QGroupBox(QStringLiteral("寄件人信息"), page);
    box->setObjectName(QStringLiteral("gbFrom"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(3);
    grid->addWidget(NewLabel(box, QStringLiteral("选择")), 0, 0);
    cbxEhFromInfo = new PopupComboBox(box);
    cbxEhFromInfo->setObjectName(QStringLiteral("cbxEhFromInfo"));
    cbxEhFromInfo->view()->setMinimumWidth(350);
    FillSenderCombo();
    connect(cbxEhFromInfo, &QComboBox::activated, this,
            [this](int index) { guarded([&] { m_editor.chooseSender(index); }); });
    connect(cbxEhFromInfo, &PopupComboBox::aboutToShowPopup, this,
            [this] { guarded([this] { m_editor.refreshSendersIfChanged(); }); });
    connect(&m_editor, &WaybillEditor::sendersReset, this, &TfrmBillList::FillSenderCombo);
    connect(&m_editor, &WaybillEditor::senderIndexChanged, this, [this](int index) {
        // The blocker keeps the combo's change signals quiet while the editor's index is mirrored.
        const QSignalBlocker quiet(cbxEhFromInfo);
        cbxEhFromInfo->setCurrentIndex(index);
    });
    grid->addWidget(cbxEhFromInfo, 0, 1, 1, 3);
    auto* note = new QLabel(
        QStringLiteral("←选择一个您要用来发货的地址信息，可点击软件左侧的“发件人地址”进行管理"),
        box);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #0000c0;"));
    grid->addWidget(note, 1, 1, 1, 3);
    AddBoxEntries(box, grid, WaybillColumns::Group::Sender);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QGroupBox* TfrmBillList::BuildRecipient(QWidget* page) {
    auto* box = new QGroupBox(QStringLiteral("收件人信息"), page);
    box->setObjectName(QStringLiteral("gbTo"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(3);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(AddButton(box, "btntoInfo", QStringLiteral("从常用收件人列表中选择(&R)"),
                                 [this] { btntoInfoClick(); }));
    buttons->addWidget(AddButton(box, "btnAddtoInfo",
                                 QStringLiteral("把以下信息加入常用收件人列表(&T)"),
                                 [this] { btnAddtoInfoClick(); }));
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 0, 1, 4);
    AddBoxEntries(box, grid, WaybillColumns::Group::Recipient);
    // The Recipient group must contain a clientid column, because the tooltip is set on that
    // entry.
    m_entries.value(QStringLiteral("clientid"))
        ->setToolTip(QStringLiteral("此处可输入客户淘宝ID或QQ号等，方便以后查询"));
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Row 6 takes the box's spare height, keeping the recipient rows packed at the top.
    grid->setRowStretch(6, 1);
    return box;
}

QGroupBox* TfrmBillList::BuildOther(QWidget* page) {
    auto* box = new QGroupBox(QStringLiteral("其他信息"), page);
    box->setObjectName(QStringLiteral("gbOther"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(3);
    AddBoxEntries(box, grid, WaybillColumns::Group::Other);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QGroupBox* TfrmBillList::BuildCustom(QWidget* page) {
    auto* box = new QGroupBox(QStringLiteral("自定义项目(单击标题栏可进行定义)"), page);
    box->setObjectName(QStringLiteral("gbCustom"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(4, 2, 4, 2);
    // objectName was set in the constructor, so the layout file name is taken from "TfrmBillList".
    // The destructor deletes this object itself.
    m_customGrids = new UserColumnGrids(m_editor, this, FormIniFileName(objectName()));
    gridEhcustom = m_customGrids->gridEhcustom();
    // The custom grid is owned by m_customGrids; it is reparented here only to be shown inside
    // this box.
    gridEhcustom->setParent(box);
    gridEhcustom->setFixedHeight(70);
    col->addWidget(gridEhcustom);
    return box;
}

QWidget* TfrmBillList::BuildBottom(QWidget* page) {
    pgCtlBottom = new QTabWidget(page);
    pgCtlBottom->setObjectName(QStringLiteral("pgCtlBottom"));
    pgCtlBottom->setMinimumHeight(90);
    auto* quick = new QuickFillPane(pgCtlBottom);
    quick->setObjectName(QStringLiteral("tsQuickWay"));
    ConnectQuickFill(quick);
    auto* detail = new QWidget(pgCtlBottom);
    detail->setObjectName(QStringLiteral("tsExpressDetail"));
    auto* dcol = new QVBoxLayout(detail);
    dcol->setContentsMargins(2, 2, 2, 2);
    // The note and the line count share a row, leaving the lines the room.
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(
        new QLabel(QStringLiteral(">单击标题栏可进行定义，右键菜单可打印、导出等"), detail));
    noteRow->addStretch();
    noteRow->addWidget(m_customGrids->detailFooter());
    dcol->addLayout(noteRow);
    dcol->addWidget(m_customGrids->gridEhDetail(), 1);
    pgCtlBottom->addTab(quick, QStringLiteral("快速通道"));
    pgCtlBottom->addTab(detail, QStringLiteral("发货明细"));
    // The detail tab opens first if expressDetail already has rows or a custom field is defined
    // for it. Otherwise the quick-fill tab opens first.
    const bool anyDetail =
        !IsQueryEmpty(QStringLiteral("select id from expressDetail")) ||
        !IsQueryEmpty(QStringLiteral("select tableName from customField where tableName=?"),
                      {QStringLiteral("expressDetail")});
    pgCtlBottom->setCurrentIndex(anyDetail ? 1 : 0);
    return pgCtlBottom;
}

// --- the browse page ---------------------------------------------------------------

QWidget* TfrmBillList::BuildBrowsePage() {
    // Set before the browse page is built, so scrolling from the very first fill already reaches
    // qryBrowseAfterScroll.
    m_browse.afterScroll = [this](DataSet&) { qryBrowseAfterScroll(); };
    m_browsePage = new BrowsePage(m_browse, m_editor, this);
    connect(m_browsePage, &BrowsePage::editRequested, this, [this](const QString& id) {
        // The entry page is shown first, so the scroll-driven loading in qryBrowseAfterScroll is
        // active as the record is loaded.
        showEntryPage();
        guarded([&] { m_editor.LoadEditRecord(id); });
    });
    // Found by object name; the pointer is null if the browse page has no grid with that name.
    gridEhList = m_browsePage->findChild<QTableView*>(QStringLiteral("gridEhList"));
    return m_browsePage;
}

void TfrmBillList::ApplyDefaultBrowseFilter() {
    m_browsePage->btnReFilterClick();
}

void TfrmBillList::qryBrowseAfterScroll() {
    // On the browse tab, moving through the list loads nothing into the editor.
    if (pgctlMain && pgctlMain->currentWidget() == tsIn)
        guarded([this] { m_editor.LoadEditRecord(m_browse.value("ID").toString()); });
}

void TfrmBillList::showEntryPage() {
    pgctlMain->setCurrentWidget(tsIn);
}

void TfrmBillList::showBrowsePage() {
    pgctlMain->setCurrentWidget(tsInQuery);
}

void TfrmBillList::pgctlMainChange(int) {
    guarded([this] {
        if (pgctlMain->currentWidget() == tsIn) {
            m_editor.entryPageShown();
        } else if (m_editor.BrowseStale) {
            m_browsePage->refreshKeepingRow();
            m_editor.BrowseStale = false;
        }
    });
}

// --- printing from the entry page ---------------------------------------------------------

void TfrmBillList::FillPrintFormatCombo() {
    // Blocked so that refilling does not report a change of the current format.
    const QSignalBlocker quiet(cbxEhPrintFormat);
    cbxEhPrintFormat->clear();
    int chosen = 0;
    for (const TemplateEntry& t : TemplateStore::list()) {
        // The first template marked default is normally the one selected. Example: A, B (default),
        // C selects index 1. Each item's data is the template id used for printing.
        if (t.isDefault && chosen == 0)
            chosen = cbxEhPrintFormat->count();
        cbxEhPrintFormat->addItem(t.name, t.id);
    }
    // With no templates, nothing is selected (-1).
    cbxEhPrintFormat->setCurrentIndex(cbxEhPrintFormat->count() > 0 ? chosen : -1);
}

void TfrmBillList::btnPrintClick(PrintMode mode) {
    // Two messages: no formats exist at all, or formats exist but none is selected. The thrown
    // AppError ends up in guarded through AddButton.
    if (cbxEhPrintFormat->count() == 0)
        throw AppError(QStringLiteral("请先进入“管理”界面新增一种打印格式后再做此操作！"));
    if (cbxEhPrintFormat->currentIndex() < 0)
        throw AppError(QStringLiteral("请先选择一种打印格式再做此操作！"));
    WaybillPrinting::printEditor(m_editor, cbxEhPrintFormat->currentData().toInt(), mode,
                                 BrowsePage::Output);
}

void TfrmBillList::btnAdminFmtClick() {
    // OpenTemplateAdmin may be empty, which means template management is not installed.
    if (!OpenTemplateAdmin) {
        Prompter::current().inform(QStringLiteral("打印格式管理功能尚未安装，暂时不能使用。"),
                                   QStringLiteral("提示"));
        return;
    }
    // The list is reloaded only when the manager returns true.
    if (OpenTemplateAdmin(this))
        FillPrintFormatCombo();
}

// --- keeping the controls in step ------------------------------------------------------

void TfrmBillList::dsEditStateChange() {
    // Example: on a saved row while not editing, Add, Delete and Edit are on and Save and Cancel
    // are off. During an edit this flips. Print and Preview stay on in both cases.
    const bool editing = m_editor.isEditing();
    const bool hasRow = m_editor.holdsRow();
    btnPrior->setEnabled(m_editor.priorEnabled());
    btnNext->setEnabled(m_editor.nextEnabled());
    dbBBtnAppend->setEnabled(!editing);
    dbBBtnDelete->setEnabled(!editing && hasRow);
    dbBBtnEdit->setEnabled(!editing && hasRow);
    dbBBtnSave->setEnabled(editing);
    dbBBtnCancel->setEnabled(editing);
    btnPrint->setEnabled(editing || hasRow);
    btnPreview->setEnabled(editing || hasRow);
}

void TfrmBillList::FillCompanyCombo() {
    // The binder is suspended so that clearing and refilling the combo is not written into the
    // shipType field. The refresh afterwards shows the field's value again.
    if (shipTypeBinder)
        shipTypeBinder->setSuspended(true);
    {
        const QSignalBlocker quiet(comBoxEhShipType);
        comBoxEhShipType->clear();
        for (const WaybillEditor::Item& c : m_editor.companies())
            comBoxEhShipType->addItem(c.text, c.key);
        // The editor decides which company is current; the combo only mirrors companyIndex.
        comBoxEhShipType->setCurrentIndex(m_editor.companyIndex());
    }
    if (shipTypeBinder) {
        shipTypeBinder->setSuspended(false);
        shipTypeBinder->refresh();
    }
}

void TfrmBillList::FillSenderCombo() {
    const QSignalBlocker quiet(cbxEhFromInfo);
    cbxEhFromInfo->clear();
    for (const WaybillEditor::Item& s : m_editor.senders())
        cbxEhFromInfo->addItem(s.text, s.key);
    // The sender combo has no binder, so its index comes straight from the editor.
    cbxEhFromInfo->setCurrentIndex(m_editor.senderIndex());
}

// --- buttons ---------------------------------------------------------------------------

void TfrmBillList::btnPriorClick(bool forward) {
    m_editor.step(forward);
}

void TfrmBillList::btnCopyExpressNoClick() {
    // Copies whatever the line edit shows at this moment.
    QGuiApplication::clipboard()->setText(dbEditListNo->text());
}

void TfrmBillList::comBoxEhShipTypeEditButtons0Click() {
    if (OpenExpressCompany)
        OpenExpressCompany(this);
    // The lists are reread even when no company window opened, catching changes made elsewhere.
    m_editor.refreshListsIfChanged();
}

// Back from the sender book, the express companies (also opened from the
// main menu) or any other window: what they changed shows at once.
void TfrmBillList::focusEntered() {
    // The refresh runs each time the window gets the focus back.
    guarded([this] { m_editor.refreshListsIfChanged(); });
}

// Asked for while a new waybill is being set up: the focus moves once that
// is over, when the grids have been rebuilt for it.
void TfrmBillList::focusColumn(const QString& column) {
    // The request is queued, so it is handled after the current event, once the editor's setup and
    // the grid rebuild have finished. Hidden or disabled controls, and columns with no registered
    // control, are skipped.
    QMetaObject::invokeMethod(
        this,
        [this, column] {
            QWidget* w = m_entries.value(column.toLower());
            if (w && w->isVisible() && w->isEnabled())
                w->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void TfrmBillList::btntoInfoClick() {
    TfrmtoInfo book(this);
    // Nothing is taken if the book was cancelled or holds no row.
    if (book.exec() != QDialog::Accepted || book.qrytoInfo().isEmpty())
        return;
    DataSet& row = book.qrytoInfo();
    // The editor reads each column it wants from the book's current row through this lookup while
    // the dialog still exists.
    m_editor.takeRecipient([&row](const QString& column) { return row.value(column); });
}

void TfrmBillList::btnAddtoInfoClick() {
    // The editor asks for the group through this callback. Returning false means the user
    // cancelled, and the group is set only when true is returned.
    m_editor.addRecipientToBook([this](QString& group) {
        TfrmAddTotoInfo dialog(QStringLiteral("添加到常用收件人列表"), this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        group = dialog.group();
        return true;
    });
}

// "取消" and Esc alike: nothing typed is dropped without asking.
void TfrmBillList::escapePressed() {
    // The editor decides whether to ask before dropping typed values.
    guarded([this] { m_editor.cancelAsking(); });
}

// Enter moves on to the next field, as shop keepers type waybills with the
// keyboard alone.
// The notes take a line break with Shift+Enter.
bool TfrmBillList::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the page itself or on a memo are inspected. Other controls are not
    // watched by this filter.
    if (event->type() == QEvent::KeyPress &&
        (watched == tsIn || qobject_cast<QPlainTextEdit*>(watched))) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            // The Enter is consumed here: EnterToNext moves the focus along the page, treating the
            // custom grid as part of the sequence.
            EnterToNext(tsIn, gridEhcustom, key->key());
            return true;
        }
    }
    // Every other event, Shift+Enter included, goes on unchanged.
    return TfrmMDIChildBase::eventFilter(watched, event);
}

// --- quick fill ----------------------------------------------------------------------------

// The order is read into the waybill being entered or edited, else into a
// new one; the shortcut works from anywhere in the window and brings the
// pane into view.
void TfrmBillList::ConnectQuickFill(QuickFillPane* pane) {
    // The action is added to the window, so its shortcut works while the focus is anywhere in the
    // window, not only in the pane.
    addAction(pane->oneKeyAction());
    connect(pane, &QuickFillPane::parseStarting, this, [this, pane] {
        showEntryPage();
        pgCtlBottom->setCurrentWidget(pane);
        guarded([this] {
            // Unless a new waybill is already being inserted, an empty record is loaded first.
            if (!m_editor.isInserting())
                m_editor.LoadEditRecord(QString());
        });
    });
    connect(pane, &QuickFillPane::recipientParsed, this, [this](const QuickFillResult& result) {
        guarded(
            [&] { m_editor.setColumnValues(result.waybillValues(m_editor.startUnlessEditing())); });
    });
    connect(pane, &QuickFillPane::defineRequested, this, [this, pane] {
        // The define dialog works on the pane's current channel, and its result is not read.
        TfrmQuickWayDefine dialog(pane->channel(), this);
        dialog.exec();
    });
}
