/*
 * Builds the goods-line grid's context menu once and pops it up on the grid's custom context-menu
 * request. Every entry is made by addEntry, which names the action and runs its handler inside
 * RunGuarded. Entries kept in m_lineEntries are enabled or disabled by ppMenuDetailPopup, on each
 * aboutToShow, from m_lines.hasLines(); the auto-width mark is read back from the grid then.
 * Print, export and width entries act on m_grid, while delete and copy act on m_lines.
 */
#include "waybills/custom/GoodsDetailMenu.h"

#include "core/ShowAppException.h"
#include "waybills/custom/UserColumnGrid.h"
#include "waybills/logic/GoodsLines.h"
#include "widgets/ExportGrid.h"
#include "widgets/PrintGrid.h"

namespace {
const QString kTitle = QStringLiteral("发货明细");
} // namespace

GoodsDetailMenu::GoodsDetailMenu(UserColumnGrid* grid, GoodsLines& lines, QWidget* parent)
    : QMenu(parent), m_grid(grid), m_lines(lines) {
    setObjectName(QStringLiteral("ppMenuDetail"));
    // Print and preview differ only in the last argument passed to PrintGrid.
    m_lineEntries << addEntry(this, "nPrintDetail", QStringLiteral("打印"),
                              [this] { PrintGrid(m_grid, kTitle, true); });
    m_lineEntries << addEntry(this, "nPreviewDetail", QStringLiteral("预览"),
                              [this] { PrintGrid(m_grid, kTitle, false); });
    addSeparator();
    QMenu* exportMenu = addMenu(QStringLiteral("导出"));
    exportMenu->setObjectName(QStringLiteral("nExportDetail"));
    // The submenu's own action is listed, so with no lines the whole export submenu is disabled,
    // though its entries are not.
    m_lineEntries << exportMenu->menuAction();
    struct Export {
        const char* name;
        QString text;
        ExportType type;
    };
    const Export exports[] = {{"ext1", QStringLiteral("Text文本文件"), ExportType::Text},
                              {"ext2", QStringLiteral("Excel电子表格"), ExportType::Excel},
                              {"ext3", QStringLiteral("Word文档"), ExportType::Rtf},
                              {"ext4", QStringLiteral("Html网页"), ExportType::Html},
                              {"ext5", QStringLiteral("csv文件"), ExportType::Csv}};
    for (const Export& e : exports)
        addEntry(exportMenu, e.name, e.text, [this, type = e.type] {
            // Checked again when triggered, so an export with no lines does nothing.
            if (m_lines.hasLines())
                ExportGrid(m_grid, type, kTitle);
        });
    addSeparator();
    addEntry(this, "nBestColWidthDetail", QStringLiteral("最佳列宽"), [this] {
        m_grid->fitWidths();
        // setChecked emits toggled, not triggered, so only the mark changes here; the next popup
        // sets it again from m_grid->autoFit().
        m_nAutoColWidth->setChecked(false);
    });
    // Assigned after the entry above captures this; that lambda reads m_nAutoColWidth only when
    // triggered, by which time it is set.
    m_nAutoColWidth = addEntry(this, "nAutoColWidthDetail", QStringLiteral("自动列宽"),
                               [this] { m_grid->setAutoFit(m_nAutoColWidth->isChecked()); });
    m_nAutoColWidth->setCheckable(true);
    addSeparator();
    m_lineEntries << addEntry(this, "nDelDetail", QStringLiteral("删除"),
                              [this] { m_lines.removeLine(); });
    m_lineEntries << addEntry(this, "nCopyAndNew", QStringLiteral("以此条记录复制新增"),
                              [this] { m_lines.copyAndNew(); });
    connect(this, &QMenu::aboutToShow, this, &GoodsDetailMenu::ppMenuDetailPopup);
    // With the custom policy, a right-click emits customContextMenuRequested instead of showing a
    // default menu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Without columns the grid offers its first column instead.
        if (m_grid->model())
            popup(m_grid->viewport()->mapToGlobal(pos));
    });
}

// Runs on every aboutToShow, so the enabled state matches the lines present at that moment.
void GoodsDetailMenu::ppMenuDetailPopup() {
    const bool lines = m_lines.hasLines();
    for (QAction* a : std::as_const(m_lineEntries))
        a->setEnabled(lines);
    m_nAutoColWidth->setChecked(m_grid->autoFit());
}

QAction* GoodsDetailMenu::addEntry(QMenu* menu, const char* name, const QString& text,
                                   const std::function<void()>& handler) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    // The handler is copied into the slot; anything it throws is caught by RunGuarded rather than
    // leaving the Qt slot.
    connect(a, &QAction::triggered, this, [handler] { RunGuarded(handler); });
    return a;
}
