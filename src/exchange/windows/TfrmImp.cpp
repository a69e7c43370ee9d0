/*
 * The import window: the user opens a file, picks a sheet, edits or skips rows, fills in the
 * column number for each program item, then imports. btnOpenClick creates the SheetReader, and
 * listBoxTabDblClick loads a sheet into m_model and calls mapFromTitles, which chooses a mapping
 * and marks the rows above the titles as skipped. btnImpClick checks and saves the mapping and
 * hands the imported rows to WaybillImport. There are two kinds of mapping: m_plainMapping, kept
 * per file kind, and mappings kept per layout under the title texts in m_layout. An empty m_layout
 * means the current sheet has no titles, and that decides which of the two is saved.
 */
#include "exchange/windows/TfrmImp.h"

#include "core/AppError.h"
#include "core/Prompter.h"
#include "exchange/import/ImportProposal.h"
#include "exchange/import/LayoutMappings.h"
#include "exchange/import/WaybillImport.h"
#include "exchange/readers/SheetReader.h"
#include "exchange/windows/SheetTableModel.h"
#include "widgets/TFrmGaugeBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const char* const HelpLines[] = {
    ">操作方法：先打开一个文件，然后可以双击选择要导入的表单，",
    ">在数据表格区域可以对要导入的数据进行编辑，或删除不需要导入的行（这里编辑或删除行不会影响您原"
    "来的文件）",
    ">在数据表格区域单击鼠标右键可以设置对应列号，也可以在左边直接手动输入。如需对应多列，请以“+"
    "”号连接列号。",
    ">导入完毕并退出本窗口后，需要在单据管理窗口刷新一下或重启本程序才能看到刚导入的数据。",
};
} // namespace

// Every kind other than Excel and Access takes the Paradox caption.
QString TfrmImp::Caption(ImportMapping::Kind kind) {
    switch (kind) {
    case ImportMapping::Kind::Excel:
        return QStringLiteral("导入外部数据-Excel电子表格");
    case ImportMapping::Kind::Access:
        return QStringLiteral("导入外部数据-Access数据库文件");
    default:
        return QStringLiteral("导入外部数据-Paradox数据库文件");
    }
}

// Each filter is a description and a pattern list separated by "|", handed as it is to
// Prompter::openFile.
QString TfrmImp::FileFilter(ImportMapping::Kind kind) {
    switch (kind) {
    case ImportMapping::Kind::Excel:
        return QStringLiteral("Excel电子表格(*.xls;*.xlsx)|*.xls;*.xlsx");
    case ImportMapping::Kind::Access:
        return QStringLiteral("Access数据库(*.mdb;*.accdb)|*.mdb;*.accdb");
    default:
        return QStringLiteral("Paradox数据库(*.db)|*.db");
    }
}

TfrmImp::TfrmImp(ImportMapping::Kind kind, QWidget* parent)
    : TfrmBase(parent), valList(new QTableWidget(this)),
      chkDefaultSender(new QCheckBox(QStringLiteral("寄件人信息从设置好的默认寄件人中获取"), this)),
      listBoxTab(new QListWidget(this)), grid(new QTableView(this)), lblCount(new QLabel(this)),
      lblTitles(new QLabel(this)), btnOpen(new QPushButton(QStringLiteral("打开"), this)),
      btnImp(new QPushButton(QStringLiteral("导入"), this)),
      btnClose(new QPushButton(QStringLiteral("关闭"), this)), popGrid(new QMenu(this)),
      m_kind(kind), m_model(new SheetTableModel(this)), m_plainMapping(ImportMapping::load(kind)) {
    setObjectName(QStringLiteral("frmImp"));
    setWindowTitle(Caption(kind));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto* help = new QLabel(this);
    QStringList lines;
    for (const char* line : HelpLines)
        lines << QString::fromUtf8(line);
    help->setText(lines.join(u'\n'));
    help->setWordWrap(true);

    // buildMapping must come before fillMapping, which writes into the rows it creates;
    // buildGridMenu creates the actions that updateRowState enables.
    buildMapping();
    fillMapping(m_plainMapping);
    chkDefaultSender->setChecked(true);
    listBoxTab->setToolTip(QStringLiteral("双击选择数据表"));
    buildGridMenu();
    layOut(help);

    connect(btnOpen, &QPushButton::clicked, this, &TfrmImp::btnOpenClick);
    connect(btnImp, &QPushButton::clicked, this, &TfrmImp::btnImpClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(listBoxTab, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { listBoxTabDblClick(listBoxTab->row(item)); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmImp::updateRowState);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TfrmImp::updateRowState);
    // Edits refit the columns only while automatic width is switched on.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        if (nAutoFit->isChecked())
            fitColumns();
    });
    updateRowState();
}

TfrmImp::~TfrmImp() = default;

// The list of the program's items beside the sheet's column numbers.
void TfrmImp::buildMapping() {
    valList->setColumnCount(2);
    valList->setHorizontalHeaderLabels(
        {QStringLiteral("Tovenmark标准项目"), QStringLiteral("对应列号")});
    valList->verticalHeader()->hide();
    valList->horizontalHeader()->setStretchLastSection(true);
    valList->setSelectionMode(QAbstractItemView::SingleSelection);
    const QStringList items = ImportMapping::items();
    valList->setRowCount(int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        auto* caption = new QTableWidgetItem(items.at(i));
        // The caption cell is only enabled, so typing goes only into the column-number cell.
        caption->setFlags(Qt::ItemIsEnabled);
        valList->setItem(i, 0, caption);
        // An empty item is set in every row so fillMapping and Mapping can call item(i, 1) without
        // a null check.
        valList->setItem(i, 1, new QTableWidgetItem);
    }
    valList->resizeColumnToContents(0);
    valList->verticalHeader()->setDefaultSectionSize(20);
}

void TfrmImp::buildGridMenu() {
    grid->setModel(m_model);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    nDeleteRow =
        popGrid->addAction(QStringLiteral("删除行(Ctrl+Del)"), this, &TfrmImp::nDeleteRowClick);
    nDeleteRow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The action is also added to the grid, so Ctrl+Del works while the grid or a child of it has
    // focus, not only while the menu is open.
    nDeleteRow->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid->addAction(nDeleteRow);
    nSkipRow = popGrid->addAction(QStringLiteral("不导入该行"), this, &TfrmImp::nSkipRowClick);
    nSkipRow->setCheckable(true);
    nBestFit = popGrid->addAction(QStringLiteral("最佳列宽"), this, &TfrmImp::nBestFitClick);
    nAutoFit = popGrid->addAction(QStringLiteral("自动列宽"));
    nAutoFit->setCheckable(true);
    connect(nAutoFit, &QAction::toggled, this, &TfrmImp::nAutoFitClick);
    popGrid->addSeparator();
    nSetColumn = popGrid->addMenu(QStringLiteral("设置对应列号"));
    for (const QString& item : ImportMapping::items())
        nSetColumn->addAction(item, this, [this, item] { nSetColumnClick(item); });
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The skip entry's check mark is set from the current row each time the menu opens.
        nSkipRow->setChecked(!m_model->isImported(grid->currentIndex().row()));
        popGrid->popup(grid->viewport()->mapToGlobal(at));
    });
}

void TfrmImp::layOut(QLabel* help) {
    auto* left = new QVBoxLayout;
    left->addWidget(valList, 3);
    lblTitles->setWordWrap(true);
    lblTitles->setMaximumWidth(300);
    left->addWidget(lblTitles);
    left->addWidget(chkDefaultSender);
    left->addWidget(new QLabel(QStringLiteral("数据表（双击选择）："), this));
    left->addWidget(listBoxTab, 1);
    listBoxTab->setMaximumHeight(110);
    auto* right = new QVBoxLayout;
    right->addWidget(grid, 1);
    right->addWidget(lblCount);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 0);
    middle->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnOpen, btnImp, btnClose}) {
        b->setMinimumWidth(75);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    valList->setMinimumWidth(260);
    valList->setMaximumWidth(300);
    resize(960, 700);
}

void TfrmImp::fillMapping(const ImportMapping& mapping) {
    for (int i = 0; i < valList->rowCount(); ++i)
        valList->item(i, 1)->setText(mapping.value(valList->item(i, 0)->text()));
}

ImportMapping TfrmImp::Mapping() const {
    ImportMapping mapping;
    for (int i = 0; i < valList->rowCount(); ++i)
        mapping.setValue(valList->item(i, 0)->text(), valList->item(i, 1)->text());
    return mapping;
}

void TfrmImp::closeSheet() {
    // An empty table also leaves no columns, so the import button is disabled.
    m_model->setTable({});
    btnImp->setEnabled(false);
}

void TfrmImp::updateRowState() {
    const int rows = m_model->rowCount();
    lblCount->setText(QStringLiteral("共 %1 行").arg(rows));
    nDeleteRow->setEnabled(rows > 0);
    nSetColumn->setEnabled(rows > 0);
    nSkipRow->setEnabled(rows > 0);
    // Import depends on columns, while the row actions depend on rows.
    btnImp->setEnabled(m_model->columnCount() > 0);
}

void TfrmImp::fitColumns() {
    grid->resizeColumnsToContents();
    // Fitting to contents is capped at 400 pixels so one long cell cannot push the rest of the
    // grid out of sight.
    for (int c = 0; c < m_model->columnCount(); ++c)
        grid->setColumnWidth(c, qMin(grid->columnWidth(c), 400));
}

void TfrmImp::btnOpenClick() {
    const QString file = Prompter::current().openFile(QStringLiteral("打开"), FileFilter(m_kind));
    if (file.isEmpty())
        return;
    // The previous sheet and reader are dropped before the new file is checked, so an unknown file
    // leaves the window empty.
    closeSheet();
    listBoxTab->clear();
    m_reader.reset();
    if (!SheetReader::isKnownFile(file))
        return;
    m_reader = SheetReader::open(file);
    const QStringList names = m_reader->sheetNames();
    listBoxTab->addItems(names);
    // A hidden sheet is listed but not taken unasked: the one sheet shown
    // opens at once.
    const int first = int(names.indexOf(m_reader->defaultSheet()));
    // A default sheet missing from the list leaves nothing selected and nothing opened.
    if (first < 0)
        return;
    listBoxTab->setCurrentRow(first);
    if (names.size() - m_reader->hiddenSheets().size() <= 1)
        listBoxTabDblClick(first);
}

void TfrmImp::listBoxTabDblClick(int row) {
    if (!m_reader || row < 0 || row >= listBoxTab->count())
        return;
    // The old sheet is cleared before reading, so a read that throws does not leave the previous
    // sheet's rows on screen.
    closeSheet();
    SheetTable table = m_reader->read(listBoxTab->item(row)->text());
    // The notes are copied before the table is moved into the model, and they are shown only after
    // the grid is filled.
    const QStringList notes = table.notes;
    m_model->setTable(std::move(table));
    mapFromTitles();
    fitColumns();
    updateRowState();
    for (const QString& note : notes)
        Prompter::current().warn(note, QStringLiteral("警告"));
}

void TfrmImp::btnImpClick() {
    if (m_model->rowCount() == 0)
        return;
    if (!Prompter::current().ask(QStringLiteral("确认要将这些数据导入Tovenmark吗？")))
        return;
    // Order: confirm, check, save, then import. A mapping that fails the check is neither saved
    // nor used.
    const ImportMapping mapping = Mapping();
    try {
        mapping.check();
    } catch (const AppError& e) {
        Prompter::current().error(e.text(), QStringLiteral("错误"));
        return;
    }
    // With no titles the mapping is kept for the file kind and becomes the new plain mapping;
    // otherwise it is kept for this title layout.
    if (m_layout.isEmpty()) {
        mapping.save(m_kind);
        m_plainMapping = mapping;
    } else {
        LayoutMappings::save(m_layout, mapping);
    }
    TFrmGaugeBar gauge(this);
    gauge.Start(0, QStringLiteral("正在准备数据，请稍候..."), false);
    // Lets the progress bar paint before the import starts.
    QApplication::processEvents();
    WaybillImport::run(m_model->importedRows(), mapping, chkDefaultSender->isChecked(),
                       gauge.Follow(QStringLiteral("正在从外部文件导入数据…")));
    gauge.hide();
    Prompter::current().inform(QStringLiteral("导 入 完 毕 ！"), QStringLiteral("提示"));
    grid->scrollToTop();
    grid->setCurrentIndex(m_model->index(0, 0));
}

void TfrmImp::nDeleteRowClick() {
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return;
    if (!Prompter::current().ask(QStringLiteral("确认要删除该行数据不导入吗？")))
        return;
    m_model->removeRow(current.row());
}

void TfrmImp::nBestFitClick() {
    fitColumns();
}

void TfrmImp::nAutoFitClick(bool on) {
    if (on)
        fitColumns();
}

void TfrmImp::nSetColumnClick(const QString& item) {
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return;
    const int row = int(ImportMapping::items().indexOf(item));
    // The column number is 1-based: a current cell in column index 2 writes "3".
    valList->item(row, 1)->setText(QString::number(current.column() + 1));
}

// A sheet whose titles are found gets the mapping its layout was last
// imported with, else the one its titles propose, and the rows down to the
// titles are left out; a sheet without titles gets the kind's own mapping.
void TfrmImp::mapFromTitles() {
    const ImportProposal::Titles titles = ImportProposal::findTitles(m_model->table());
    // Leaving a sheet without titles remembers what the user typed for it as the plain mapping
    // before the mapping is replaced.
    if (m_layout.isEmpty())
        m_plainMapping = Mapping();
    if (!titles.found()) {
        fillMapping(m_plainMapping);
        m_layout.clear();
        lblTitles->clear();
        return;
    }
    m_layout = titles.texts;
    const std::optional<ImportMapping> kept = LayoutMappings::load(m_layout);
    fillMapping(kept ? *kept : ImportProposal::propose(m_layout));
    // The rows above the titles, and the title row itself, are marked as not imported, but they
    // stay visible.
    for (int r = 0; r < titles.rowsAbove(); ++r)
        m_model->setImported(r, false);
    // A negative titles.row means the titles came from the table's field names, not from a row.
    const QString where = titles.row < 0 ? QStringLiteral("字段名")
                                         : QStringLiteral("第%1行的标题").arg(titles.row + 1);
    lblTitles->setText(kept ? QStringLiteral("已按%1取回上次导入时的对应列号，请核对。").arg(where)
                            : QStringLiteral("已按%1填好对应列号，请核对后导入。").arg(where));
}

void TfrmImp::nSkipRowClick() {
    // Without a current cell the row is -1, and setImported ignores it.
    const int row = grid->currentIndex().row();
    m_model->setImported(row, !m_model->isImported(row));
}

void TfrmImp::closeEvent(QCloseEvent* event) {
    // A mapping the user typed comes back next time even when it was never
    // used; one that fails the check is kept too, for the user to mend. The
    // mapping of a layout is kept only once imported with.
    (m_layout.isEmpty() ? Mapping() : m_plainMapping).save(m_kind);
    TfrmBase::closeEvent(event);
}
