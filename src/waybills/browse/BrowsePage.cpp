#include "waybills/browse/BrowsePage.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/ShowAppException.h"
#include "core/ValueText.h"
#include "waybills/browse/FrozenColumns.h"
#include "waybills/logic/WaybillEditor.h"
#include "waybills/logic/WaybillListActions.h"
#include "waybills/logic/WaybillPrinting.h"
#include "widgets/DataSetModel.h"
#include "widgets/ExportGrid.h"
#include "widgets/GridFooter.h"
#include "widgets/SortGridByTitle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kHelp = QStringLiteral(
    "操作说明：为避免速度过慢，以下列表默认只显示最近一周数据。\n"
    "　　　　　1、单击鼠标右键选择[导出]可以把当前表格中所有数据导出成各种文件格式进行保存；\n"
    "　　　　　3、按住鼠标左键并拖动可以选择多行数据，以方便做删除等操作；\n"
    "　　　　　4、按两次[Ctrl+F]组合键，可以对数据进行查找过滤；\n"
    "　　　　　5、在标题栏目上单击鼠标左键，可以对选中列进行快速排序，并会显示出相应的箭头以指标"
    "当前排序方式（此排序方式对批量打印顺序不起作用）。");

// The columns "显示发件人信息" shows: who sends and where from.
const QStringList& senderColumns() {
    static const QStringList columns =
        WaybillColumns::withRole(WaybillColumns::Address, WaybillColumns::Group::Sender);
    return columns;
}

// The list's scroll handler (which loads the editor while the entry page
// is shown) is kept out of walks and re-reads of the list.
class ScrollPause {
public:
    explicit ScrollPause(DataSet& ds) : m_ds(ds), m_handler(std::exchange(ds.afterScroll, {})) {}
    ~ScrollPause() { m_ds.afterScroll = std::move(m_handler); }
    ScrollPause(const ScrollPause&) = delete;
    ScrollPause& operator=(const ScrollPause&) = delete;

private:
    DataSet& m_ds;
    DataSet::Handler m_handler;
};

QString iniFile() {
    return FormIniFileName(QStringLiteral("TfrmBillList"));
}

QDoubleSpinBox* NewRangeEdit(QWidget* parent, const char* name) {
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(-1e12, 1e12);
    e->setDecimals(2);
    e->setMinimumWidth(90);
    return e;
}

QDateEdit* NewDateEdit(QWidget* parent, const char* name) {
    auto* e = new QDateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

// "范围 a 至 b" and "日期 a 至 b".
QWidget* NewPairPanel(QWidget* parent, const char* name, const QString& label, QWidget* from,
                      QWidget* to) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label, panel));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("至"), panel));
    row->addWidget(to);
    return panel;
}

} // namespace

BrowsePage::BrowsePage(DataSet& browse, WaybillEditor& editor, QWidget* parent)
    : QWidget(parent), m_browse(browse), m_editor(editor) {
    setObjectName(QStringLiteral("tsInQuery"));
    if (!OpenUrl)
        OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(3);
    col->addWidget(BuildHelp());
    col->addWidget(BuildFilterPanel());

    gridEhList = new QTableView(this);
    gridEhList->setObjectName(QStringLiteral("gridEhList"));
    gridEhList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridEhList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridEhList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridEhList->setContextMenuPolicy(Qt::CustomContextMenu);
    gridEhList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridEhList->verticalHeader()->setDefaultSectionSize(20);
    QHeaderView* header = gridEhList->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(true);
    // Fitting a column reads only the rows in view, however long the list.
    header->setResizeContentsPrecision(0);
    m_browse.setReadOnly(true);
    m_browse.setKeyField(QStringLiteral("ID"));
    m_browse.afterOpen = [this](DataSet&) { qryBrowseAfterOpen(); };
    m_model = new DataSetModel(&m_browse, gridEhList);
    gridEhList->setModel(m_model);
    m_model->attachView(gridEhList);
    m_frozen = new FrozenColumns(gridEhList);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([&] { SortGridByTitle(gridEhList, column); }); });
    connect(gridEhList, &QTableView::doubleClicked, this, [this] { nEditCurrentBillClick(); });
    connect(&m_browse, &DataSet::rowsReset, this, &BrowsePage::dsBrowseStateChange);
    connect(&m_browse, &DataSet::rowRemoved, this, &BrowsePage::dsBrowseStateChange);
    col->addWidget(gridEhList, 1);
    footer = new GridFooter(gridEhList, this);
    col->addWidget(footer);
    col->addWidget(BuildBottomBar());
    BuildMenu();

    const QSignalBlocker quiet(chkShowFormInf);
    chkShowFormInf->setChecked(ReadIniString(iniFile(), QStringLiteral("gridEhList"),
                                             QStringLiteral("chkShowFormInf"),
                                             QStringLiteral("0")) == QLatin1String("-1"));
    dsBrowseStateChange();
}

BrowsePage::~BrowsePage() {
    m_browse.afterOpen = nullptr;
}

// --- building the page -----------------------------------------------------------------

QWidget* BrowsePage::BuildHelp() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlHelp"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    btnRefresh = new QPushButton(QStringLiteral("刷新(&R)"), panel);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setAutoDefault(false);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    row->addWidget(btnRefresh, 0, Qt::AlignTop);
    labInf = new QLabel(kHelp, panel);
    labInf->setObjectName(QStringLiteral("labInf"));
    labInf->setWordWrap(true);
    labInf->setStyleSheet(QStringLiteral("color: #0000c0;"));
    row->addWidget(labInf, 1);
    return panel;
}

QWidget* BrowsePage::BuildFilterPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlFilter"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QGridLayout();
    left->setVerticalSpacing(3);
    left->addWidget(new QLabel(QStringLiteral("过滤选项"), panel), 0, 0);
    comBoxFilter = new QComboBox(panel);
    comBoxFilter->setObjectName(QStringLiteral("comBoxFilter"));
    comBoxFilter->setMaxVisibleItems(8);
    comBoxFilter->setMinimumWidth(140);
    comBoxFilter->setMaximumWidth(260);
    comBoxFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(comBoxFilter, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { comBoxFilterChange(); }); });
    left->addWidget(comBoxFilter, 0, 1, Qt::AlignLeft);

    // One value input at a time, in the same place.
    auto* inputs = new QHBoxLayout();
    inputs->setContentsMargins(0, 0, 0, 0);
    pnlKeyword = new QWidget(panel);
    auto* kw = new QHBoxLayout(pnlKeyword);
    kw->setContentsMargins(0, 0, 0, 0);
    kw->addWidget(new QLabel(QStringLiteral("关键字"), pnlKeyword));
    editFilterVal = new QLineEdit(pnlKeyword);
    editFilterVal->setObjectName(QStringLiteral("editFilterVal"));
    editFilterVal->setToolTip(QStringLiteral("支持通配符模糊过滤"));
    editFilterVal->setMinimumWidth(160);
    connect(editFilterVal, &QLineEdit::textChanged, this, [this](const QString& text) {
        btnAddFilter->setEnabled(BrowseFilter::keywordUsable(text));
    });
    connect(editFilterVal, &QLineEdit::returnPressed, this, [this] {
        if (btnAddFilter->isEnabled())
            btnAddFilterClick();
    });
    kw->addWidget(editFilterVal, 1);

    calcStart = NewRangeEdit(panel, "calcStart");
    calcEnd = NewRangeEdit(panel, "calcEnd");
    pnlNumeric = NewPairPanel(panel, "pnlNumeric", QStringLiteral("范围"), calcStart, calcEnd);
    for (QDoubleSpinBox* e : {calcStart, calcEnd})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { btnAddFilter->setEnabled(true); });
    dtStart = NewDateEdit(panel, "dtStart");
    dtEnd = NewDateEdit(panel, "dtEnd");
    pnlPeriod = NewPairPanel(panel, "pnlPeriod", QStringLiteral("日期"), dtStart, dtEnd);
    for (QDateEdit* e : {dtStart, dtEnd})
        connect(e, &QDateEdit::dateChanged, this, [this] { btnAddFilter->setEnabled(true); });

    pnlCompany = new QWidget(panel);
    auto* com = new QHBoxLayout(pnlCompany);
    com->setContentsMargins(0, 0, 0, 0);
    com->addWidget(new QLabel(QStringLiteral("快递公司"), pnlCompany));
    comBoxEhFilterVal = new QComboBox(pnlCompany);
    comBoxEhFilterVal->setObjectName(QStringLiteral("comBoxEhFilterVal"));
    comBoxEhFilterVal->setMinimumWidth(140);
    connect(comBoxEhFilterVal, &QComboBox::currentIndexChanged, this, [this] {
        btnAddFilter->setEnabled(!comBoxEhFilterVal->currentText().trimmed().isEmpty() &&
                                 comBoxEhFilterVal->currentIndex() >= 0);
    });
    com->addWidget(comBoxEhFilterVal, 1);
    for (QWidget* w : {pnlKeyword, pnlNumeric, pnlPeriod, pnlCompany}) {
        w->hide();
        inputs->addWidget(w);
    }
    inputs->addStretch(1);
    left->addLayout(inputs, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout();
    const auto button = [&](const char* name, const QString& text, auto handler) {
        auto* b = new QPushButton(text, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, handler] { RunGuarded([&] { handler(); }); });
        buttons->addWidget(b);
        return b;
    };
    btnAddFilter = button("btnAddFilter", QStringLiteral("加入过滤条件并执行过滤"),
                          [this] { btnAddFilterClick(); });
    btnAddFilter->setEnabled(false);
    btnClearFilter =
        button("btnClearFilter", QStringLiteral("清除过滤条件"), [this] { btnClearFilterClick(); });
    btnReFilter =
        button("btnReFilter", QStringLiteral("复位过滤条件"), [this] { btnReFilterClick(); });
    btnReFilter->setEnabled(false);
    chkShowFormInf = new QCheckBox(QStringLiteral("显示发件人信息"), panel);
    chkShowFormInf->setObjectName(QStringLiteral("chkShowFormInf"));
    connect(chkShowFormInf, &QCheckBox::clicked, this,
            [this] { RunGuarded([this] { chkShowFormInfClick(); }); });
    buttons->addWidget(chkShowFormInf);
    buttons->addStretch(1);
    left->addLayout(buttons, 2, 0, 1, 2);
    left->setColumnStretch(1, 1);
    row->addLayout(left, 1);

    valListFilter = new QTreeWidget(panel);
    valListFilter->setObjectName(QStringLiteral("valListFilter"));
    valListFilter->setRootIsDecorated(false);
    valListFilter->setColumnCount(2);
    valListFilter->setHeaderLabels({QStringLiteral("过滤项目"), QStringLiteral("过滤取值")});
    valListFilter->setColumnWidth(0, 84);
    valListFilter->setColumnWidth(1, 216);
    valListFilter->setFixedSize(320, 84);
    row->addWidget(valListFilter);
    return panel;
}

QWidget* BrowsePage::BuildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlBottom"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    btnMultiPrint = new QPushButton(QStringLiteral("批量打印(&B)"), bar);
    btnMultiPrint->setObjectName(QStringLiteral("btnMultiPrint"));
    btnMultiPrint->setAutoDefault(false);
    connect(btnMultiPrint, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            QMenu menu(this);
            TemplateMenu(&menu, true);
            menu.exec(btnMultiPrint->mapToGlobal(QPoint(0, btnMultiPrint->height())));
        });
    });
    row->addWidget(btnMultiPrint);
    auto* group = new QGroupBox(QStringLiteral("批量打印顺序"), bar);
    group->setObjectName(QStringLiteral("RGPrintOrder"));
    RGPrintOrder = group;
    auto* radios = new QHBoxLayout(group);
    radios->setContentsMargins(6, 0, 6, 0);
    rbByShown = new QRadioButton(QStringLiteral("按显示"), group);
    rbByShown->setObjectName(QStringLiteral("rbByShown"));
    rbByNumber = new QRadioButton(QStringLiteral("按单号"), group);
    rbByNumber->setObjectName(QStringLiteral("rbByNumber"));
    rbByShown->setChecked(true);
    radios->addWidget(rbByShown);
    radios->addWidget(rbByNumber);
    row->addWidget(group);
    chkOnlyPrintSelected = new QCheckBox(QStringLiteral("只打印我选中的单据"), bar);
    chkOnlyPrintSelected->setObjectName(QStringLiteral("chkOnlyPrintSelected"));
    row->addWidget(chkOnlyPrintSelected);
    row->addStretch(1);
    return bar;
}

void BrowsePage::BuildMenu() {
    ppMenuExp_B = new QMenu(this);
    ppMenuExp_B->setObjectName(QStringLiteral("ppMenuExp_B"));
    nSinglePrint = ppMenuExp_B->addMenu(QStringLiteral("单张打印"));
    nSinglePrint->setObjectName(QStringLiteral("nSinglePrint"));
    QMenu* exportMenu = ppMenuExp_B->addMenu(QStringLiteral("导出文件为"));
    nExport = exportMenu->menuAction();
    if (ExportForOthers)
        exportMenu->addAction(QStringLiteral("供他人导入"), this, [this] {
            RunGuarded([this] { ExportForOthers(this, listedIds(false)); });
        });
    const std::pair<const char*, ExportType> types[] = {{"Text文本文件", ExportType::Text},
                                                        {"Excel电子表格", ExportType::Excel},
                                                        {"Word文档", ExportType::Rtf},
                                                        {"Html网页", ExportType::Html},
                                                        {"csv文件", ExportType::Csv}};
    for (const auto& [text, type] : types)
        exportMenu->addAction(QString::fromUtf8(text), this, [this, type = type] {
            if (!m_browse.isEmpty())
                RunGuarded([&] { ExportGrid(gridEhList, type, QStringLiteral("单据清单")); });
        });
    if (ImportWaybills) {
        QAction* import = ppMenuExp_B->addAction(QStringLiteral("导入业务数据"), this, [this] {
            RunGuarded([this] {
                ImportWaybills(this, [this] {
                    m_editor.BulkChanged = true;
                    refreshKeepingRow();
                });
            });
        });
        import->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    }
    ppMenuExp_B->addSeparator();
    QAction* best = ppMenuExp_B->addAction(QStringLiteral("最佳列宽"), this, [this] {
        nCalColAutoWidth->setChecked(false);
        gridEhList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        fitColumns();
    });
    best->setVisible(false);
    nCalColAutoWidth = ppMenuExp_B->addAction(QStringLiteral("自动列宽"));
    nCalColAutoWidth->setCheckable(true);
    connect(nCalColAutoWidth, &QAction::toggled, this, [this](bool on) {
        if (m_model->columnCount() > 0)
            gridEhList->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch
                                                                    : QHeaderView::Interactive);
    });
    ppMenuExp_B->addSeparator();
    nEditCurrentBill = ppMenuExp_B->addAction(QStringLiteral("修改当前单据(双击)"), this,
                                              [this] { nEditCurrentBillClick(); });
    ndelSelsList = ppMenuExp_B->addAction(QStringLiteral("删除选中单据"), this,
                                          [this] { RunGuarded([this] { ndelSelsListClick(); }); });
    ndelSelsList->setShortcut(QKeySequence(QStringLiteral("Ctrl+Del")));
    nSelExpressAll =
        ppMenuExp_B->addAction(QStringLiteral("全选"), gridEhList, &QTableView::selectAll);
    nSelExpressAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    QAction* find = ppMenuExp_B->addAction(QStringLiteral("查找"), this,
                                           [this] { RunGuarded([this] { findInList(); }); });
    find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    ppMenuExp_B->addSeparator();
    nTraceExpress = ppMenuExp_B->addAction(
        QStringLiteral("快件跟踪"), this, [this] { RunGuarded([this] { nTraceExpressClick(); }); });
    // The short cuts work in the grid without opening the menu.
    for (QAction* a : ppMenuExp_B->actions())
        if (!a->shortcut().isEmpty()) {
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            gridEhList->addAction(a);
        }
    connect(gridEhList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        RunGuarded([this] { ppMenuExp_BPopup(); });
        ppMenuExp_B->popup(gridEhList->viewport()->mapToGlobal(pos));
    });
}

// Every time it opens: a template list without goods grids; choosing one
// prints the current waybill or, for "批量打印", the list.
QMenu* BrowsePage::TemplateMenu(QMenu* menu, bool batch) {
    menu->clear();
    for (const TemplateEntry& t : WaybillPrinting::listTemplates()) {
        const int id = t.id;
        menu->addAction(t.name, this, [this, id, batch] {
            RunGuarded([&] {
                if (batch)
                    printBatch(id);
                else
                    printCurrent(id);
            });
        });
    }
    return menu;
}

// --- the list ----------------------------------------------------------------------------

void BrowsePage::openList() {
    ScrollPause pause(m_browse);
    m_browse.close();
    m_browse.setSql(m_filter.sql(m_editor.workingColumns()), m_filter.values());
    m_browse.open();
}

void BrowsePage::refreshKeepingRow() {
    ScrollPause pause(m_browse);
    RefreshAndLocate(m_browse, QStringLiteral("ID"));
}

void BrowsePage::qryBrowseAfterOpen() {
    fillFieldCombo();
    WaybillPrinting::labelFields(m_browse, m_editor.userColumns());
    btnAddFilter->setEnabled(false);
    updateFooter();
    applySenderColumns();
    if (nCalColAutoWidth->isChecked()) {
        const QSignalBlocker quiet(nCalColAutoWidth);
        nCalColAutoWidth->setChecked(false);
        gridEhList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    }
    if (m_browse.recordCount() < 1000)
        fitColumns();
    // The company and the number stay in sight while scrolling right.
    const int frozen = m_model->columnCount() > 3 ? 2 : 0;
    m_frozen->setCount(frozen);
    footer->setFrozenCount(frozen);
    dsBrowseStateChange();
}

void BrowsePage::fillFieldCombo() {
    const QString current = comBoxFilter->currentData().toString();
    m_filter.setFields(m_editor.workingColumns(),
                       WaybillColumns::userColumns(WaybillColumns::UserOrder::ByCaption));
    const QSignalBlocker quiet(comBoxFilter);
    comBoxFilter->clear();
    for (const BrowseFilter::Field& f : m_filter.fields())
        comBoxFilter->addItem(f.caption, f.column);
    comBoxFilter->setCurrentIndex(current.isEmpty() ? -1 : comBoxFilter->findData(current));
}

void BrowsePage::updateFooter() {
    QHash<int, QString> texts;
    const int numberColumn = m_model->columnOfField(QStringLiteral("FNo"));
    if (numberColumn >= 0)
        texts.insert(numberColumn, QString::number(m_browse.recordCount()));
    // One pass over the statement for all sums.
    QStringList columns, sums;
    for (const QString& column : m_filter.numericColumns())
        if (m_model->columnOfField(column) >= 0) {
            columns << column;
            sums << QStringLiteral("sum(") + column + u')';
        }
    const QList<double> values = sums.isEmpty() ? QList<double>() : SumsOfQuery(m_browse, sums, 0);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        QString sum = QString::number(values[i], 'f', 2);
        ApplyDisplayFormat(sum, QStringLiteral("#,##0.00"));
        texts.insert(m_model->columnOfField(columns[i]), sum);
    }
    footer->setTexts(texts);
}

void BrowsePage::fitColumns(const QStringList& columns) {
    ScrollPause pause(m_browse);
    if (columns.isEmpty()) {
        gridEhList->resizeColumnsToContents();
        return;
    }
    for (const QString& c : columns)
        if (const int at = m_model->columnOfField(c); at >= 0)
            gridEhList->resizeColumnToContents(at);
}

void BrowsePage::applySenderColumns() {
    ScrollPause pause(m_browse);
    for (const QString& c : senderColumns())
        if (const int at = m_model->columnOfField(c); at >= 0)
            gridEhList->setColumnHidden(at, !chkShowFormInf->isChecked());
}

void BrowsePage::chkShowFormInfClick() {
    applySenderColumns();
    WriteIniStrings(iniFile(), QStringLiteral("gridEhList"), {QStringLiteral("chkShowFormInf")},
                    {chkShowFormInf->isChecked() ? QStringLiteral("-1") : QStringLiteral("0")});
    if (chkShowFormInf->isChecked())
        fitColumns(senderColumns());
}

void BrowsePage::showConditions() {
    valListFilter->clear();
    for (const BrowseFilter::Condition& c : m_filter.conditions())
        valListFilter->addTopLevelItem(new QTreeWidgetItem({c.caption, c.value}));
}

void BrowsePage::dsBrowseStateChange() {
    const bool rows = m_browse.isActive() && !m_browse.isEmpty();
    btnMultiPrint->setEnabled(rows);
    RGPrintOrder->setEnabled(rows);
}

// --- filtering ----------------------------------------------------------------------------

void BrowsePage::comBoxFilterChange() {
    setUpdatesEnabled(false);
    editFilterVal->clear();
    {
        const QSignalBlocker a(calcStart), b(calcEnd);
        calcStart->setValue(0);
        calcEnd->setValue(0);
    }
    for (QWidget* w : {pnlKeyword, pnlNumeric, pnlPeriod, pnlCompany})
        w->hide();
    const int index = m_filter.fieldIndex(comBoxFilter->currentData().toString());
    if (comBoxFilter->currentIndex() >= 0 && index >= 0) {
        switch (m_filter.fields()[index].kind) {
        case BrowseFilter::Kind::Text:
            pnlKeyword->show();
            editFilterVal->setFocus();
            btnAddFilter->setEnabled(false);
            break;
        case BrowseFilter::Kind::Number:
            pnlNumeric->show();
            calcStart->setFocus();
            btnAddFilter->setEnabled(true);
            break;
        case BrowseFilter::Kind::Date:
            pnlPeriod->show();
            btnAddFilter->setEnabled(true);
            break;
        case BrowseFilter::Kind::Company: {
            m_editor.refreshCompaniesIfChanged();
            const QSignalBlocker quiet(comBoxEhFilterVal);
            comBoxEhFilterVal->clear();
            for (const WaybillEditor::Item& c : m_editor.companies())
                comBoxEhFilterVal->addItem(c.text, c.key);
            comBoxEhFilterVal->setCurrentIndex(-1);
            pnlCompany->show();
            comBoxEhFilterVal->setFocus();
            btnAddFilter->setEnabled(false);
            break;
        }
        case BrowseFilter::Kind::Other:
            break;
        }
    }
    setUpdatesEnabled(true);
}

void BrowsePage::btnAddFilterClick() {
    const int field = m_filter.fieldIndex(comBoxFilter->currentData().toString());
    if (comBoxFilter->currentIndex() < 0 || field < 0)
        return;
    if (pnlCompany->isVisibleTo(this)) {
        if (comBoxEhFilterVal->currentIndex() < 0 ||
            !m_filter.addCompany(field, comBoxEhFilterVal->currentData().toString(),
                                 comBoxEhFilterVal->currentText()))
            return;
    } else if (pnlKeyword->isVisibleTo(this)) {
        if (!m_filter.addKeyword(field, editFilterVal->text()))
            return;
        editFilterVal->clear();
    } else if (pnlNumeric->isVisibleTo(this)) {
        double start = calcStart->value(), end = calcEnd->value();
        m_filter.addRange(field, start, end);
        const QSignalBlocker a(calcStart), b(calcEnd);
        calcStart->setValue(0);
        calcEnd->setValue(0);
    } else if (pnlPeriod->isVisibleTo(this)) {
        QDate start = dtStart->date(), end = dtEnd->date();
        m_filter.addPeriod(field, start, end);
        const QSignalBlocker a(dtStart), b(dtEnd);
        dtStart->setDate(start);
        dtEnd->setDate(end);
    } else {
        return;
    }
    showConditions();
    openList();
    btnClearFilter->setEnabled(true);
    btnReFilter->setEnabled(true);
}

void BrowsePage::btnClearFilterClick() {
    m_filter.clear();
    showConditions();
    openList();
    if (comBoxFilter->currentData().toString().compare(QLatin1String("FDate"),
                                                       Qt::CaseInsensitive) == 0)
        btnAddFilter->setEnabled(true);
    btnClearFilter->setEnabled(false);
    btnReFilter->setEnabled(true);
    editFilterVal->clear();
    const QSignalBlocker a(calcStart), b(calcEnd);
    calcStart->setValue(0);
    calcEnd->setValue(0);
}

void BrowsePage::btnReFilterClick() {
    const QDate today = QDate::currentDate();
    const QDate start = m_filter.reset(today);
    {
        const QSignalBlocker a(dtStart), b(dtEnd);
        dtStart->setDate(start);
        dtEnd->setDate(today);
    }
    showConditions();
    openList();
    if (comBoxFilter->count() > 0) {
        const int date = comBoxFilter->findData(QStringLiteral("FDate"));
        if (date >= 0 && comBoxFilter->currentIndex() != date)
            comBoxFilter->setCurrentIndex(date);
        else
            comBoxFilterChange();
    }
    btnClearFilter->setEnabled(true);
    btnReFilter->setEnabled(false);
}

void BrowsePage::btnRefreshClick() {
    const bool addEnabled = btnAddFilter->isEnabled();
    refreshKeepingRow();
    btnAddFilter->setEnabled(addEnabled);
}

// --- the context menu ---------------------------------------------------------------------

void BrowsePage::ppMenuExp_BPopup() {
    TemplateMenu(nSinglePrint, false);
    const bool rows = m_browse.isActive() && !m_browse.isEmpty();
    ndelSelsList->setEnabled(gridEhList->selectionModel()->hasSelection());
    for (QAction* a :
         {nSinglePrint->menuAction(), nExport, nSelExpressAll, nEditCurrentBill, nTraceExpress})
        a->setEnabled(rows);
}

void BrowsePage::nEditCurrentBillClick() {
    if (m_browse.isActive() && !m_browse.isEmpty())
        emit editRequested(m_browse.value("ID").toString());
}

QVariantList BrowsePage::listedIds(bool onlySelected) const {
    QVariantList ids;
    const int id = m_browse.fieldIndex(QStringLiteral("ID"));
    if (onlySelected) {
        QList<int> rows;
        for (const QModelIndex& index : gridEhList->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        for (int row : rows)
            ids << m_browse.value(row, id);
        return ids;
    }
    for (int row = 0; row < m_browse.recordCount(); ++row)
        ids << m_browse.value(row, id);
    return ids;
}

void BrowsePage::ndelSelsListClick() {
    const QVariantList ids = listedIds(true);
    if (ids.isEmpty() ||
        !Prompter::current().ask(QStringLiteral("确认要删除选中的单据吗？删除后将不可恢复。"),
                                 QStringLiteral("询问")))
        return;
    WaybillListActions::deleteWaybills(ids);
    m_editor.BulkChanged = true;
    gridEhList->clearSelection();
    refreshKeepingRow();
}

// Ctrl+F: the next row, after the current one and round again from the
// top, that shows the text in any of its columns.
void BrowsePage::findInList() {
    if (!m_browse.isActive() || m_browse.isEmpty())
        return;
    QString text = m_lastFind;
    if (!Prompter::current().getText(QStringLiteral("查找"), QStringLiteral("请输入要查找的内容："),
                                     text) ||
        text.trimmed().isEmpty())
        return;
    m_lastFind = text;
    const int rows = m_model->rowCount();
    const int start = std::max(0, gridEhList->currentIndex().row());
    for (int step = 1; step <= rows; ++step) {
        const int row = (start + step) % rows;
        for (int column = 0; column < m_model->columnCount(); ++column) {
            if (gridEhList->isColumnHidden(column) ||
                !m_model->index(row, column).data().toString().contains(text, Qt::CaseInsensitive))
                continue;
            gridEhList->setCurrentIndex(m_model->index(row, column));
            gridEhList->scrollTo(gridEhList->currentIndex());
            return;
        }
    }
    Prompter::current().inform(QStringLiteral("没有找到“") + text + QStringLiteral("”。"),
                               QStringLiteral("提示"));
}

void BrowsePage::nTraceExpressClick() {
    if (!m_browse.isActive() || m_browse.isEmpty())
        return;
    OpenUrl(WaybillListActions::trackingUrl(m_browse.value("shipType"),
                                            m_browse.value("FNo").toString()));
}

// --- printing ---------------------------------------------------------------------------------

void BrowsePage::printCurrent(int templateId) {
    if (!m_browse.isActive() || m_browse.isEmpty())
        return;
    WaybillPrinting::printStored(templateId, WaybillPrinting::idsCondition({m_browse.value("ID")}),
                                 rbByNumber->isChecked(), Output);
}

void BrowsePage::printBatch(int templateId) {
    if (!m_browse.isActive() || m_browse.isEmpty())
        return;
    const QVariant number = m_browse.value("FNo");
    ScrollPause pause(m_browse);
    const bool onlySelected = chkOnlyPrintSelected->isChecked();
    const int selected = gridEhList->selectionModel()->selectedRows().size();
    // The whole list is the list's own condition, however many rows it
    // holds; a part of it goes by the IDs chosen.
    if (onlySelected && selected == 0)
        return;
    const SqlCondition which = onlySelected && selected < m_browse.recordCount()
                                   ? WaybillPrinting::idsCondition(listedIds(true))
                                   : m_filter.condition();
    WaybillPrinting::printStored(templateId, which, rbByNumber->isChecked(), Output);
    m_browse.locate(QStringLiteral("FNo"), number);
}
