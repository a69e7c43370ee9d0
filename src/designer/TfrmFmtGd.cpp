/*
 * Edits a working copy of a TemplateGrid: the columns live in m_columns and are mirrored row for
 * row in lstbHead, while heights, row count, place, column sets and grid lines sit in widgets. The
 * add, modify, delete and exchange commands change m_columns and then call refill to rebuild the
 * list and reselect a row. The font buttons write straight into m_grid. result() starts from
 * m_grid, lays the widget values and m_columns over it and recomputes the size. The constructor
 * must build the widgets before it wires their signals and loads the row count.
 */
#include "designer/TfrmFmtGd.h"

#include "core/Prompter.h"
#include "designer/ColumnList.h"
#include "designer/FontConvert.h"
#include "designer/OptionGroups.h"
#include "designer/TfrmFmtClm.h"
#include "designer/Units.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmFmtGd::TfrmFmtGd(const TemplateGrid& grid, const QString& mainItems, const QString& detailItems,
                     QWidget* parent)
    : QDialog(parent), m_grid(grid), m_columns(grid.columns), m_mainItems(mainItems),
      m_detailItems(detailItems) {
    setObjectName(QStringLiteral("frmFmtGd"));
    setWindowTitle(QStringLiteral("表格属性设置"));
    // The default runs the column dialog modally and counts only Accepted as success; it is set
    // before any widget exists, so no command can run without it.
    editColumn = [](TfrmFmtClm& dialog) { return dialog.exec() == QDialog::Accepted; };
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(buildHead(grid), 1);
    layout->addLayout(buildBodyAndPlace(grid));

    auto* bottom = new QHBoxLayout;
    auto* unit = new QLabel(QStringLiteral("度量单位：0.1毫米"), this);
    unit->setStyleSheet(QStringLiteral("color: blue;"));
    bottom->addWidget(unit);
    bottom->addWidget(new QLabel(QStringLiteral("分栏数"), this));
    numEhColCount = new QSpinBox(this);
    numEhColCount->setObjectName(QStringLiteral("numEhColCount"));
    numEhColCount->setRange(1, 32768);
    // A stored count below 1, such as 0, is shown as 1, so result() never writes less than 1.
    numEhColCount->setValue(std::max(1, grid.columnsCount));
    bottom->addWidget(numEhColCount);
    PntGrdLineChkBx = new QCheckBox(QStringLiteral("打印表格线"), this);
    PntGrdLineChkBx->setObjectName(QStringLiteral("PntGrdLineChkBx"));
    PntGrdLineChkBx->setChecked(grid.printGridLine);
    bottom->addWidget(PntGrdLineChkBx);
    bottom->addStretch();
    layout->addLayout(bottom);
    OptionGroups::addButtons(this, layout, QStringLiteral("BtnOk"), QStringLiteral("BitBtn1"),
                             QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));

    // These two links keep the row count and "自动" in step: a count of 0 checks the box, and
    // checking the box disables the spin box and forces it to 0.
    connect(edBodyRowCount, &QSpinBox::valueChanged, this,
            [this](int n) { chkAutoRowCount->setChecked(n == 0); });
    connect(chkAutoRowCount, &QCheckBox::toggled, this, [this](bool on) {
        edBodyRowCount->setEnabled(!on);
        if (on)
            edBodyRowCount->setValue(0);
    });
    // The row count is loaded after the links exist. For a count of 5, valueChanged(5) unchecks
    // the box. For a count of 0, the spin box already holds 0 and emits nothing, so the next two
    // lines set the state explicitly. The count is also clamped to the spin box's range of 0..100.
    edBodyRowCount->setValue(grid.bodyRowCount);
    chkAutoRowCount->setChecked(grid.bodyRowCount == 0);
    edBodyRowCount->setEnabled(grid.bodyRowCount != 0);
    connect(lstbHead, &ColumnList::exchange, this, &TfrmFmtGd::exchange);
    connect(lstbHead, &QListWidget::itemDoubleClicked, this, &TfrmFmtGd::modifyColumn);
    // Selects the first column, or nothing when there are none.
    refill(m_columns.empty() ? -1 : 0);
    resize(520, 460);
}

// Rebuilds every entry as "caption=fml" so that list row i is always m_columns[i]; each command
// uses currentRow() as an index into m_columns. A select of -1 or one past the end leaves no row
// selected.
void TfrmFmtGd::refill(int select) {
    lstbHead->clear();
    for (const TemplateGridColumn& c : m_columns)
        lstbHead->addItem(c.caption + QLatin1Char('=') + c.fml);
    if (select >= 0 && select < lstbHead->count())
        lstbHead->setCurrentRow(select);
}

void TfrmFmtGd::addColumn() {
    // Focus returns to the list so the F4/F5/F6 keys, which act only while the list has focus,
    // keep working after a button click.
    lstbHead->setFocus();
    TfrmFmtClm dialog(m_grid.allowSum, m_mainItems, m_detailItems, this);
    const int at = lstbHead->currentRow();
    if (at >= 0) {
        const ColumnKind kind = m_columns[size_t(at)].clmFlag;
        // Inside a group, whether at its start or on a member, the new column defaults to a group
        // member, so it carries on the group it is inserted after.
        if (kind == ColumnKind::GroupStart || kind == ColumnKind::GroupMember)
            dialog.setKind(ColumnKind::GroupMember);
    }
    if (!editColumn(dialog))
        return;
    // Inserts after the selection, or appends when nothing is selected. With 3 columns and row 1
    // selected, insertAt is 2; with no selection it is 3.
    const int insertAt = at >= 0 ? at + 1 : int(m_columns.size());
    m_columns.insert(m_columns.begin() + insertAt, dialog.column());
    refill(insertAt);
}

void TfrmFmtGd::modifyColumn() {
    const int at = lstbHead->currentRow();
    if (at < 0)
        return;
    TfrmFmtClm dialog(m_grid.allowSum, m_mainItems, m_detailItems, this);
    // The dialog opens with the current column, which is replaced only when the dialog is
    // accepted; cancelling leaves it untouched.
    dialog.fill(m_columns[size_t(at)]);
    if (!editColumn(dialog))
        return;
    m_columns[size_t(at)] = dialog.column();
    refill(at);
}

void TfrmFmtGd::deleteColumn() {
    const int at = lstbHead->currentRow();
    if (at < 0)
        return;
    if (!Prompter::current().ask(QStringLiteral("确认删除本栏目吗?"), QStringLiteral("系统提示")))
        return;
    m_columns.erase(m_columns.begin() + at);
    // Keeps a nearby row selected. Deleting row 2 of 3 gives min(2, 1) = 1, the new last row.
    // Deleting the only column gives min(0, -1) = -1, which leaves no selection.
    refill(std::min(at, int(m_columns.size()) - 1));
}

void TfrmFmtGd::exchange(int from, int to) {
    // An index out of range on either side is ignored, so a stale index from the list cannot touch
    // m_columns.
    if (from < 0 || to < 0 || from >= int(m_columns.size()) || to >= int(m_columns.size()))
        return;
    std::swap(m_columns[size_t(from)], m_columns[size_t(to)]);
    // The selection follows the moved entry to its new row.
    refill(to);
}

void TfrmFmtGd::keyPressEvent(QKeyEvent* event) {
    // F4 adds, F6 modifies and F5 deletes only while the column list has focus. Every other key,
    // and these keys elsewhere, go to QDialog, which keeps Enter and Escape working.
    if (lstbHead->hasFocus()) {
        switch (event->key()) {
        case Qt::Key_F4:
            addColumn();
            return;
        case Qt::Key_F6:
            modifyColumn();
            return;
        case Qt::Key_F5:
            deleteColumn();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

TemplateGrid TfrmFmtGd::result() const {
    // Starting from m_grid carries over the fonts picked in this dialog and every field the dialog
    // does not show.
    TemplateGrid g = m_grid;
    g.titleRowHeight = Units::toPixels(edTitleRowHeight->value());
    g.bodyRowHeight = Units::toPixels(edBodyRowHeight->value());
    g.bodyRowCount = edBodyRowCount->value();
    g.left = Units::toPixels(edLeft->value());
    g.top = Units::toPixels(edTop->value());
    g.columns = m_columns;
    g.printGridLine = PntGrdLineChkBx->isChecked();
    g.columnsCount = numEhColCount->value();
    // Called last so the size is worked out from the columns and heights just written.
    g.recomputeSize();
    return g;
}

QGroupBox* TfrmFmtGd::buildHead(const TemplateGrid& grid) {
    auto* head = new QGroupBox(QStringLiteral("表头部分"), this);
    auto* headLayout = new QHBoxLayout(head);
    // lstbHead is created here, so the constructor can connect its signals only after buildHead
    // has run.
    lstbHead = new ColumnList(head);
    lstbHead->setObjectName(QStringLiteral("lstbHead"));
    headLayout->addWidget(lstbHead, 1);
    auto* headButtons = new QVBoxLayout;
    const auto button = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, head);
        b->setObjectName(name);
        headButtons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("btnAdd"), QStringLiteral("增加(&A)")), &QPushButton::clicked,
            this, &TfrmFmtGd::addColumn);
    connect(button(QStringLiteral("btnMod"), QStringLiteral("修改(&M)")), &QPushButton::clicked,
            this, &TfrmFmtGd::modifyColumn);
    connect(button(QStringLiteral("btnDel"), QStringLiteral("删除(&D)")), &QPushButton::clicked,
            this, &TfrmFmtGd::deleteColumn);
    connect(button(QStringLiteral("btnTitleFont"), QStringLiteral("字体(&F)")),
            &QPushButton::clicked, this, [this] {
                bool ok = false;
                // The title font changes only when the font dialog returns ok; cancelling keeps
                // the old one.
                const QFont f = QFontDialog::getFont(&ok, FontConvert::toQFont(m_grid.titleFont),
                                                     this, QStringLiteral("字体"));
                if (ok)
                    m_grid.titleFont = FontConvert::fromQFont(f, m_grid.titleFont);
            });
    auto* titleForm = new QFormLayout;
    edTitleRowHeight = OptionGroups::lengthEdit(head, QStringLiteral("edTitleRowHeight"),
                                                Units::toTenthMm(grid.titleRowHeight));
    titleForm->addRow(QStringLiteral("行高"), edTitleRowHeight);
    headButtons->addLayout(titleForm);
    headButtons->addStretch();
    headLayout->addLayout(headButtons);
    return head;
}

QHBoxLayout* TfrmFmtGd::buildBodyAndPlace(const TemplateGrid& grid) {
    auto* row = new QHBoxLayout;
    auto* bodyBox = new QGroupBox(QStringLiteral("表体部分"), this);
    auto* bodyForm = new QFormLayout(bodyBox);
    auto* btnBodyFont = new QPushButton(QStringLiteral("字体"), bodyBox);
    btnBodyFont->setObjectName(QStringLiteral("btnBodyFont"));
    // The body font is stored in m_grid only on ok, just like the title font.
    connect(btnBodyFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, FontConvert::toQFont(m_grid.font), this,
                                             QStringLiteral("字体"));
        if (ok)
            m_grid.font = FontConvert::fromQFont(f, m_grid.font);
    });
    edBodyRowHeight = OptionGroups::lengthEdit(bodyBox, QStringLiteral("edBodyRowHeight"),
                                               Units::toTenthMm(grid.bodyRowHeight));
    // edBodyRowCount and chkAutoRowCount are created here without values; the constructor connects
    // them and loads the stored count afterwards.
    edBodyRowCount = new QSpinBox(bodyBox);
    edBodyRowCount->setObjectName(QStringLiteral("edBodyRowCount"));
    edBodyRowCount->setRange(0, 100);
    chkAutoRowCount = new QCheckBox(QStringLiteral("自动"), bodyBox);
    chkAutoRowCount->setObjectName(QStringLiteral("chkAutoRowCount"));
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(edBodyRowCount);
    countRow->addWidget(chkAutoRowCount);
    bodyForm->addRow(btnBodyFont);
    bodyForm->addRow(QStringLiteral("行高"), edBodyRowHeight);
    bodyForm->addRow(QStringLiteral("行数"), countRow);
    row->addWidget(bodyBox);

    auto* placeBox = new QGroupBox(QStringLiteral("位置"), this);
    auto* placeForm = new QFormLayout(placeBox);
    edLeft =
        OptionGroups::lengthEdit(placeBox, QStringLiteral("edLeft"), Units::toTenthMm(grid.left));
    edTop = OptionGroups::lengthEdit(placeBox, QStringLiteral("edTop"), Units::toTenthMm(grid.top));
    placeForm->addRow(QStringLiteral("左"), edLeft);
    placeForm->addRow(QStringLiteral("上"), edTop);
    row->addWidget(placeBox);
    return row;
}
