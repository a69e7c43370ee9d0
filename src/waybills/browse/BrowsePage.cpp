/*
 * Shows the waybill list (expressList) for the shared data set, read with the filter panel's
 * condition plus the print-log condition and sorted by BrowseFilter::order. openList builds the
 * SQL; the data set's afterOpen then runs qryBrowseAfterOpen, which refreshes the filter fields,
 * labels, footer sums, sender columns, widths and frozen columns. A right-click menu offers single
 * printing, export, import, deletion, find and parcel tracking, and the bottom bar prints the list
 * or its selection in batch. ScrollPause keeps the data set's afterScroll handler from firing
 * while the list is walked or re-read.
 */
#include "waybills/browse/BrowsePage.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/ShowAppException.h"
#include "core/ValueText.h"
#include "waybills/browse/BrowseFilterPanel.h"
#include "waybills/browse/FrozenColumns.h"
#include "waybills/logic/WaybillEditor.h"
#include "waybills/logic/WaybillListActions.h"
#include "waybills/logic/WaybillPrinting.h"
#include "waybills/logic/WaybillPrintingLog.h"
#include "widgets/DataSetModel.h"
#include "widgets/ExportGrid.h"
#include "widgets/GridFooter.h"
#include "widgets/SortGridByTitle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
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
    // Built once, on first use, from the sender group of address columns; it is shared by hiding,
    // showing and fitting.
    static const QStringList columns =
        WaybillColumns::withRole(WaybillColumns::Address, WaybillColumns::Group::Sender);
    return columns;
}

// The list's scroll handler (which loads the editor while the entry page
// is shown) is kept out of walks and re-reads of the list.
class ScrollPause {
public:
    // std::exchange leaves the data set with an empty handler. The destructor puts the saved one
    // back on every way out of the scope, and since a pause cannot be copied, the handler is
    // restored exactly once.
    explicit ScrollPause(DataSet& ds) : m_ds(ds), m_handler(std::exchange(ds.afterScroll, {})) {}
    ~ScrollPause() { m_ds.afterScroll = std::move(m_handler); }
    ScrollPause(const ScrollPause&) = delete;
    ScrollPause& operator=(const ScrollPause&) = delete;

private:
    DataSet& m_ds;
    DataSet::Handler m_handler;
};

// This settings file holds the "显示发件人信息" choice under section gridEhList.
QString iniFile() {
    return FormIniFileName(QStringLiteral("TfrmBillList"));
}

} // namespace

BrowsePage::BrowsePage(DataSet& browse, WaybillEditor& editor, QWidget* parent)
    : QWidget(parent), m_browse(browse), m_editor(editor) {
    setObjectName(QStringLiteral("tsInQuery"));
    // A handler assigned before construction is kept; otherwise links open through
    // QDesktopServices.
    if (!OpenUrl)
        OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(3);
    col->addWidget(BuildHelp());
    m_filterPanel = new BrowseFilterPanel(m_filter, m_editor, this);
    connect(m_filterPanel, &BrowseFilterPanel::filterChanged, this, &BrowsePage::openList);
    connect(m_filterPanel, &BrowseFilterPanel::senderColumnsToggled, this,
            [this] { RunGuarded([this] { chkShowFormInfClick(); }); });
    col->addWidget(m_filterPanel);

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
    // The grid only reads the data set. ID is its key, which refreshKeepingRow and listedIds rely
    // on.
    m_browse.setReadOnly(true);
    m_browse.setKeyField(QStringLiteral("ID"));
    // Each open of the shared data set calls back into this page, so the destructor removes the
    // callback.
    m_browse.afterOpen = [this](DataSet&) { qryBrowseAfterOpen(); };
    m_model = new DataSetModel(&m_browse, gridEhList);
    gridEhList->setModel(m_model);
    m_model->attachView(gridEhList);
    m_frozen = new FrozenColumns(gridEhList);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([&] { SortGridByTitle(gridEhList, column); }); });
    connect(gridEhList, &QTableView::doubleClicked, this, [this] { nEditCurrentBillClick(); });
    // A re-read or a removed row can empty the list, and batch printing is enabled only while rows
    // exist.
    connect(&m_browse, &DataSet::rowsReset, this, &BrowsePage::dsBrowseStateChange);
    connect(&m_browse, &DataSet::rowRemoved, this, &BrowsePage::dsBrowseStateChange);
    col->addWidget(gridEhList, 1);
    col->addWidget(BuildFooter());
    col->addWidget(BuildBottomBar());
    BuildMenu();

    // "-1" stands for checked; the default "0" or any other value leaves sender columns hidden.
    // The setter blocks signals, so loading does not write the value back.
    m_filterPanel->setShowsSenders(ReadIniString(iniFile(), QStringLiteral("gridEhList"),
                                                 QStringLiteral("chkShowFormInf"),
                                                 QStringLiteral("0")) == QLatin1String("-1"));
    // The print buttons start disabled because the list is not open yet.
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

// Counts and sums under the grid's columns.
GridFooter* BrowsePage::BuildFooter() {
    footer = new GridFooter(gridEhList, this);
    return footer;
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
            // A fresh menu on the stack is filled with templates for batch printing each time.
            // exec blocks until a template is chosen or the menu closes, and it opens just below
            // the button.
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
    chkOnlyUnprinted = new QCheckBox(QStringLiteral("只打印未打印的单据"), bar);
    chkOnlyUnprinted->setObjectName(QStringLiteral("chkOnlyUnprinted"));
    row->addWidget(chkOnlyUnprinted);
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
    // "供他人导入" is offered only when an ExportForOthers handler exists, and it receives the IDs of
    // every listed row, not only the selected ones.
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
                // After an import, the editor is marked as bulk-changed and the list is re-read on
                // the same row.
                ImportWaybills(this, [this] {
                    m_editor.BulkChanged = true;
                    refreshKeepingRow();
                });
            });
        });
        import->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    }
    ppMenuExp_B->addSeparator();
    // "最佳列宽" is hidden; when triggered it turns auto width off and fits columns once.
    QAction* best = ppMenuExp_B->addAction(QStringLiteral("最佳列宽"), this, [this] {
        nCalColAutoWidth->setChecked(false);
        gridEhList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        fitColumns();
    });
    best->setVisible(false);
    nCalColAutoWidth = ppMenuExp_B->addAction(QStringLiteral("自动列宽"));
    nCalColAutoWidth->setCheckable(true);
    // Auto width stretches columns over the grid; it is applied only when the model has columns.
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
            // Each shortcut is added to the grid with this context, so it fires while the grid or
            // a child has focus, without the menu open.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            gridEhList->addAction(a);
        }
    connect(gridEhList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Enabling is updated before the menu pops up; popup returns at once, unlike exec.
        RunGuarded([this] { ppMenuExp_BPopup(); });
        ppMenuExp_B->popup(gridEhList->viewport()->mapToGlobal(pos));
    });
}

// Every time it opens: a template list without goods grids; choosing one
// prints the current waybill or, for "批量打印", the list.
QMenu* BrowsePage::TemplateMenu(QMenu* menu, bool batch) {
    // The target menu is cleared and refilled, so templates added or removed since the last
    // opening show up. The template id is copied into each action.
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

SqlCondition BrowsePage::listCondition() const {
    // Both parts are joined into one condition; with "全部单据" the printed part is empty and only the
    // filter applies.
    return m_filter.condition() + m_filterPanel->printedCondition();
}

// The waybills with what the print log says of each.
void BrowsePage::openList() {
    // Example of the column order: working columns [ID, FNo, FDate, Name] and log columns [T, L]
    // give [ID, FNo, FDate, T, L, Name]. The last FDate match counts, case-insensitively, and
    // without FDate the log columns go at the end. The "where 1=1" lets the condition text be
    // appended as is, with its values bound separately.
    ScrollPause pause(m_browse);
    m_browse.close();
    const SqlCondition which = listCondition();
    // Beside the date, in sight without scrolling.
    QStringList columns = m_editor.workingColumns();
    qsizetype at = columns.size();
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(QLatin1String("FDate"), Qt::CaseInsensitive) == 0)
            at = i + 1;
    for (const QString& column : WaybillPrintingLog::listColumns())
        columns.insert(at++, column);
    m_browse.setSql(QStringLiteral("select ") + columns.join(u',') +
                        QStringLiteral(" from expressList where 1=1 ") + which.text() +
                        BrowseFilter::order(),
                    which.values());
    m_browse.open();
}

void BrowsePage::labelPrintLogFields() {
    // The fields may be missing from the query, so each is labelled only when found, and the grid
    // is told afterwards. A count of 0 or below shows nothing, 1 shows "√" and 3 shows "√ 3次".
    if (DataSet::Field* times = m_browse.findField(WaybillPrintingLog::TimesColumn)) {
        times->displayLabel = QStringLiteral("已打印");
        // A mark, and how often when more than once: a waybill printed twice
        // is what the log is there to catch.
        times->onGetText = [](const QVariant& v) {
            const int n = v.toInt();
            return n <= 0   ? QString()
                   : n == 1 ? QStringLiteral("√")
                            : QStringLiteral("√ %1次").arg(n);
        };
    }
    if (DataSet::Field* last = m_browse.findField(WaybillPrintingLog::LastColumn))
        last->displayLabel = QStringLiteral("最后打印时间");
    m_browse.notifyFieldsChanged();
}

void BrowsePage::refreshKeepingRow() {
    ScrollPause pause(m_browse);
    // Re-reads the list through RefreshAndLocate keyed on ID, with the scroll handler paused for
    // the re-read.
    RefreshAndLocate(m_browse, QStringLiteral("ID"));
}

void BrowsePage::qryBrowseAfterOpen() {
    // The filter's fields follow the columns just read, so they are set first; labels then precede
    // footer sums and widths, which depend on what is shown.
    m_filterPanel->listOpened();
    WaybillPrinting::labelFields(m_browse, m_editor.userColumns());
    labelPrintLogFields();
    updateFooter();
    applySenderColumns();
    // Auto width is switched off without its toggled signal, and columns go back to Interactive so
    // that fitting below can set widths.
    if (nCalColAutoWidth->isChecked()) {
        const QSignalBlocker quiet(nCalColAutoWidth);
        nCalColAutoWidth->setChecked(false);
        gridEhList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    }
    // Fitting happens only under 1000 rows; at 1000 or more, widths stay as they are.
    if (m_browse.recordCount() < 1000)
        fitColumns();
    // The company and the number stay in sight while scrolling right.
    const int frozen = m_model->columnCount() > 3 ? 2 : 0;
    m_frozen->setCount(frozen);
    footer->setFrozenCount(frozen);
    dsBrowseStateChange();
}

void BrowsePage::updateFooter() {
    QHash<int, QString> texts;
    // The row count goes under FNo, when that column is listed.
    const int numberColumn = m_model->columnOfField(QStringLiteral("FNo"));
    if (numberColumn >= 0)
        texts.insert(numberColumn, QString::number(m_browse.recordCount()));
    // One pass over the statement for all sums.
    QStringList columns, sums;
    // Only numeric filter columns present in the grid are summed. Values come back in the order of
    // sums, so values[i] belongs to columns[i]. For example, 1234.5 becomes "1234.50" before the
    // #,##0.00 display format is applied.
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
    // An empty list fits every column; named columns are fitted only when the model has them.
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
    // Sender columns absent from the model are skipped; the others are hidden whenever the box is
    // unchecked.
    for (const QString& c : senderColumns())
        if (const int at = m_model->columnOfField(c); at >= 0)
            gridEhList->setColumnHidden(at, !m_filterPanel->showsSenders());
}

void BrowsePage::chkShowFormInfClick() {
    applySenderColumns();
    // The choice is stored as "-1" or "0", the same values the constructor reads, and sender
    // columns are fitted only when they become visible.
    WriteIniStrings(iniFile(), QStringLiteral("gridEhList"), {QStringLiteral("chkShowFormInf")},
                    {m_filterPanel->showsSenders() ? QStringLiteral("-1") : QStringLiteral("0")});
    if (m_filterPanel->showsSenders())
        fitColumns(senderColumns());
}

void BrowsePage::dsBrowseStateChange() {
    // An open but empty list counts as no rows, as does a closed one.
    const bool rows = m_browse.isActive() && !m_browse.isEmpty();
    btnMultiPrint->setEnabled(rows);
    RGPrintOrder->setEnabled(rows);
}

// --- filtering ----------------------------------------------------------------------------

void BrowsePage::btnReFilterClick() {
    m_filterPanel->btnReFilterClick();
}

void BrowsePage::btnClearFilterClick() {
    m_filterPanel->btnClearFilterClick();
}

void BrowsePage::btnAddFilterClick() {
    m_filterPanel->btnAddFilterClick();
}

void BrowsePage::btnRefreshClick() {
    // The re-read runs listOpened, which disables adding, so the button's earlier state is saved
    // and restored around it.
    const bool addEnabled = m_filterPanel->addEnabled();
    refreshKeepingRow();
    m_filterPanel->setAddEnabled(addEnabled);
}

// --- the context menu ---------------------------------------------------------------------

void BrowsePage::ppMenuExp_BPopup() {
    // Single printing rebuilds its templates at each popup. Deleting needs a selection; the other
    // entries need rows.
    TemplateMenu(nSinglePrint, false);
    const bool rows = m_browse.isActive() && !m_browse.isEmpty();
    ndelSelsList->setEnabled(gridEhList->selectionModel()->hasSelection());
    for (QAction* a :
         {nSinglePrint->menuAction(), nExport, nSelExpressAll, nEditCurrentBill, nTraceExpress})
        a->setEnabled(rows);
}

void BrowsePage::nEditCurrentBillClick() {
    // The current row's ID is passed as text; with no rows nothing is emitted.
    if (m_browse.isActive() && !m_browse.isEmpty())
        emit editRequested(m_browse.value("ID").toString());
}

QVariantList BrowsePage::listedIds(bool onlySelected) const {
    // Selected rows are sorted ascending, so IDs follow the grid's order rather than the order of
    // clicking; otherwise every row's ID is taken from top to bottom.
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
    // An empty selection or a "no" to the prompt leaves everything as it was; after deleting, the
    // editor is marked bulk-changed and the list re-read.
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
    // The last search text is offered again and kept only when the user confirms non-blank text.
    QString text = m_lastFind;
    if (!Prompter::current().getText(QStringLiteral("查找"), QStringLiteral("请输入要查找的内容："),
                                     text) ||
        text.trimmed().isEmpty())
        return;
    m_lastFind = text;
    const int rows = m_model->rowCount();
    // The search starts after the current row and wraps, ending on the current row itself. With 5
    // rows and row 3 current, the rows checked are 4, 0, 1, 2, 3; with no current row it starts at
    // row 1 and ends at row 0. Hidden columns are skipped, and displayed text is matched
    // case-insensitively.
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
    // The tracking URL is built from the current row's shipType and FNo, then opened through
    // OpenUrl.
    OpenUrl(WaybillListActions::trackingUrl(m_browse.value("shipType"),
                                            m_browse.value("FNo").toString()));
}

// --- printing ---------------------------------------------------------------------------------

void BrowsePage::printCurrent(int templateId) {
    if (!m_browse.isActive() || m_browse.isEmpty())
        return;
    // Only the current waybill is printed, selected by its ID; "按单号" chooses number order. The
    // re-read that follows shows its new print mark and time.
    WaybillPrinting::printStored(templateId, WaybillPrinting::idsCondition({m_browse.value("ID")}),
                                 rbByNumber->isChecked(), Output);
    // The printed mark and time of the waybill.
    refreshKeepingRow();
}

void BrowsePage::printBatch(int templateId) {
    if (!m_browse.isActive() || m_browse.isEmpty())
        return;
    // The current FNo is kept so that the re-read after printing can return to that waybill.
    const QVariant number = m_browse.value("FNo");
    ScrollPause pause(m_browse);
    const bool onlySelected = chkOnlyPrintSelected->isChecked();
    const int selected = gridEhList->selectionModel()->selectedRows().size();
    // The whole list is the list's own condition, however many rows it
    // holds; a part of it goes by the IDs chosen.
    if (onlySelected && selected == 0)
        return;
    // Selecting every row counts as the whole list. For example, with 50 rows all selected, the
    // list condition is used instead of 50 IDs.
    SqlCondition which = onlySelected && selected < m_browse.recordCount()
                             ? WaybillPrinting::idsCondition(listedIds(true))
                             : listCondition();
    if (chkOnlyUnprinted->isChecked()) {
        which += WaybillPrintingLog::unprinted();
        // With "只打印未打印的单据", an empty result is reported before printing and nothing is printed.
        if (IsQueryEmpty(QStringLiteral("select 1 from expressList where 1=1 ") + which.text(),
                         which.values())) {
            Prompter::current().inform(QStringLiteral("所选单据都已打印过。"),
                                       QStringLiteral("提示"));
            return;
        }
    }
    WaybillPrinting::printStored(templateId, which, rbByNumber->isChecked(), Output);
    // The printed marks and times of the list.
    RefreshAndLocate(m_browse, QStringLiteral("FNo"), number);
}
