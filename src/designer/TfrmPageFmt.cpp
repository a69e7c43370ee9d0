/*
 * Builds the page setup dialog in two tabs: paper (printer, size in 0.1 mm, feed direction) and
 * page (margins in mm, plus two hidden controls). The constructor builds both tabs, wires the
 * signals, then fills the paper list for the chosen printer. page() and settings() read the
 * widgets back over copies of the rows given at construction, so fields without a control pass
 * through unchanged. accept() asks for confirmation when either paper side is below 500, and
 * shopPapers() and startsLaidOut() are static and need no dialog.
 */
#include "designer/TfrmPageFmt.h"

#include "core/Prompter.h"
#include "designer/OptionGroups.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPageSize>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Puts two ideographic spaces in front as a first-line indent and colours the note blue; the label
// belongs to `parent`.
QLabel* note(QWidget* parent, const QString& text) {
    auto* l = new QLabel(QStringLiteral("\u3000\u3000") + text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    return l;
}

} // namespace

// A function-local static, built on the first call; sizes are in 0.1 mm, so 2300 × 1270 is the 230
// × 127 mm of its name.
const QList<TfrmPageFmt::PaperChoice>& TfrmPageFmt::shopPapers() {
    static const QList<PaperChoice> papers = {
        {QStringLiteral("快递单 230×127毫米"), 2300, 1270},
        {QStringLiteral("热敏标签 100×150毫米"), 1000, 1500, true},
        {QStringLiteral("热敏标签 100×180毫米"), 1000, 1800, true},
        {QStringLiteral("A4 210×297毫米"), 2100, 2970},
    };
    return papers;
}

// True only for portrait settings whose size in 0.1 mm equals a thermal entry exactly, e.g. 1000 ×
// 1500; the express sheet and A4 never count, and neither does a landscape 1000 × 1500.
bool TfrmPageFmt::startsLaidOut(const TemplatePageSettings& settings) {
    const QSize size = settings.paperSize01mm();
    return !settings.landscape() &&
           std::any_of(shopPapers().begin(), shopPapers().end(), [&](const PaperChoice& p) {
               return p.thermal && QSize(p.width, p.length) == size;
           });
}

TfrmPageFmt::TfrmPageFmt(const TemplatePage& page, const TemplatePageSettings& settings,
                         const QStringList& printers, QWidget* parent)
    : QDialog(parent), m_page(page), m_settings(settings) {
    setObjectName(QStringLiteral("frmPageFmt"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);

    // Both tabs must exist before the connections below, which use the widgets the builders
    // create.
    m_tabs->addTab(buildPaperTab(settings, printers), QStringLiteral("纸张设置"));
    m_tabs->addTab(buildPageTab(page, settings), QStringLiteral("页面设置"));
    m_tabs->setCurrentIndex(0);

    OptionGroups::addButtons(this, layout, QStringLiteral("btnOk"), QStringLiteral("btnCancel"),
                             QStringLiteral("确认"));

    // While auto margins is on, the four margin edits are disabled; applying the rule once right
    // away matches the starting check state, which toggled never reports.
    const auto autoRule = [this](bool on) {
        for (QDoubleSpinBox* e : {edTop, edBottom, edLeft, edRight})
            e->setEnabled(!on);
    };
    connect(chkAutoMgn, &QCheckBox::toggled, this, autoRule);
    autoRule(chkAutoMgn->isChecked());
    // A new printer rebuilds the paper list, since each printer offers its own page sizes.
    connect(comBoxPrinters, &QComboBox::currentIndexChanged, this, &TfrmPageFmt::fillPapers);
    // activated fires only on a user pick, not on setCurrentIndex in fillPapers, so matching the
    // list to the spin boxes never writes back into them. The first entry carries no data, so its
    // size is invalid and the spin boxes stay as they are.
    connect(comBoxPapers, &QComboBox::activated, this, [this](int index) {
        const QSize s = comBoxPapers->itemData(index).toSize();
        if (s.isValid()) {
            lbePaperWidth->setValue(s.width());
            lbePaperLength->setValue(s.height());
        }
    });
    // The printer was selected in buildPaperTab before this connection existed, so the first fill
    // has to be called directly.
    fillPapers();
    resize(420, 380);
}

// Lists the custom entry first, then the shop papers, then the chosen printer's sizes (the default
// printer's while the blank entry is selected), each with its size in 0.1 mm as item data. It then
// selects the first entry that matches the spin boxes.
void TfrmPageFmt::fillPapers() {
    comBoxPapers->clear();
    comBoxPapers->addItem(QStringLiteral("自定义"));
    for (const PaperChoice& p : shopPapers())
        comBoxPapers->addItem(p.name, QSize(p.width, p.length));
    const QString name = comBoxPrinters->currentText();
    const QPrinterInfo info =
        name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    for (const QPageSize& size : info.supportedPageSizes()) {
        // Millimetres × 10, rounded, gives 0.1 mm: A4 at 210 × 297 mm becomes 2100 × 2970.
        const QSizeF mm = size.size(QPageSize::Millimeter);
        comBoxPapers->addItem(size.name(), QSize(int(std::lround(mm.width() * 10)),
                                                 int(std::lround(mm.height() * 10))));
    }
    // The search starts at 1 to skip the custom entry, and the first match wins, so a shop paper
    // beats the same size from the printer; with no match the custom entry stays current.
    const QSize now(lbePaperWidth->value(), lbePaperLength->value());
    for (int i = 1; i < comBoxPapers->count(); ++i) {
        if (comBoxPapers->itemData(i).toSize() == now) {
            comBoxPapers->setCurrentIndex(i);
            break;
        }
    }
}

// Starts from the page given to the constructor and replaces only the margins, the pages per leaf
// and the pre-printed flag.
TemplatePage TfrmPageFmt::page() const {
    TemplatePage p = m_page;
    // Each margin is rounded to four decimal places, e.g. 12.345678 becomes 12.3457.
    p.marginTop = std::round(edTop->value() * 10000) / 10000;
    p.marginBottom = std::round(edBottom->value() * 10000) / 10000;
    p.marginLeft = std::round(edLeft->value() * 10000) / 10000;
    p.marginRight = std::round(edRight->value() * 10000) / 10000;
    p.pagePerLeaf = edPagePerLeaf->value();
    p.prePrinted = chkbFrm->isChecked();
    return p;
}

// Starts from the constructor's settings; paper sides and orientation are stored as decimal text.
TemplatePageSettings TfrmPageFmt::settings() const {
    TemplatePageSettings s = m_settings;
    s.paperWidth = QString::number(lbePaperWidth->value());
    s.paperLength = QString::number(lbePaperLength->value());
    // checkedId is -1 when no button is checked; max turns that into 0, the same value the
    // constructor checks for portrait settings.
    s.orientation = QString::number(std::max(0, rGrpPaperWay->checkedId()));
    // paperSize is set only when a side exceeds 100; since both spin boxes start at 100, only a
    // 100 × 100 paper keeps the stored value.
    if (lbePaperWidth->value() > 100 || lbePaperLength->value() > 100)
        s.paperSize = QStringLiteral("256");
    s.printerName = comBoxPrinters->currentText();
    s.autoPageMargin = TemplateFlagText(chkAutoMgn->isChecked());
    return s;
}

// Sides are in 0.1 mm, so under 500 means under 50 mm; declining returns early and the dialog
// stays open for editing.
void TfrmPageFmt::accept() {
    if (lbePaperWidth->value() < 500 || lbePaperLength->value() < 500) {
        if (!Prompter::current().ask(
                QStringLiteral("纸张大小的单位是0.1毫米，您的输入值可能过小，是否确定要继续？"),
                QStringLiteral("询问")))
            return;
    }
    QDialog::accept();
}

QWidget* TfrmPageFmt::buildPaperTab(const TemplatePageSettings& settings,
                                    const QStringList& printers) {
    // Every widget is parented to the tab or its group box, so Qt deletes it along with the
    // dialog.
    auto* paperTab = new QWidget(m_tabs);
    auto* paperLayout = new QVBoxLayout(paperTab);
    paperLayout->addWidget(
        note(paperTab, QStringLiteral("如果此处不选择打印机，将使用您电脑中默认的打印机进行打印")));
    auto* printerForm = new QFormLayout;
    comBoxPrinters = new QComboBox(paperTab);
    comBoxPrinters->setObjectName(QStringLiteral("comBoxPrinters"));
    // The blank first entry stands for the default printer; fillPapers reads an empty name that
    // way.
    comBoxPrinters->addItem(QString());
    comBoxPrinters->addItems(printers);
    const int printerAt = comBoxPrinters->findText(settings.printerName);
    // An unknown name (findText gives -1) or an empty one (which matches the blank entry at 0)
    // selects the blank entry.
    comBoxPrinters->setCurrentIndex(printerAt > 0 ? printerAt : 0);
    printerForm->addRow(QStringLiteral("打印机"), comBoxPrinters);
    paperLayout->addLayout(printerForm);

    auto* size = new QGroupBox(QStringLiteral("纸张大小（单位：0.1毫米）"), paperTab);
    auto* sizeForm = new QFormLayout(size);
    comBoxPapers = new QComboBox(size);
    comBoxPapers->setObjectName(QStringLiteral("comBoxPapers"));
    // Each side is limited to 100..32767 in 0.1 mm, and QSpinBox clamps a stored value outside
    // that range; the group separator is off, so 2100 shows without a separator.
    const auto spin = [&](const QString& name, const QString& value) {
        auto* s = new QSpinBox(size);
        s->setObjectName(name);
        s->setRange(100, 32767);
        s->setGroupSeparatorShown(false);
        s->setValue(TemplatePageSettings::intValue(value));
        return s;
    };
    lbePaperWidth = spin(QStringLiteral("lbePaperWidth"), settings.paperWidth);
    lbePaperLength = spin(QStringLiteral("lbePaperLength"), settings.paperLength);
    sizeForm->addRow(QStringLiteral("常用纸张"), comBoxPapers);
    sizeForm->addRow(QStringLiteral("宽度"), lbePaperWidth);
    sizeForm->addRow(QStringLiteral("高度"), lbePaperLength);
    paperLayout->addWidget(size);
    paperLayout->addWidget(
        OptionGroups::make(paperTab, QStringLiteral("rGrpPaperWay"), QStringLiteral("进纸方向"),
                           {QStringLiteral("纵向"), QStringLiteral("横向")}, rGrpPaperWay));
    // Checks the second button (landscape) for landscape settings and the first otherwise;
    // settings() writes the checked id back.
    OptionGroups::check(rGrpPaperWay, settings.landscape() ? 1 : 0);
    paperLayout->addStretch();
    return paperTab;
}

QWidget* TfrmPageFmt::buildPageTab(const TemplatePage& page, const TemplatePageSettings& settings) {
    auto* pageTab = new QWidget(m_tabs);
    auto* pageLayout = new QVBoxLayout(pageTab);
    auto* margins = new QGroupBox(QStringLiteral("页边距（单位：毫米）"), pageTab);
    auto* marginLayout = new QVBoxLayout(margins);
    marginLayout->addWidget(
        note(margins,
             QStringLiteral("系统将自动检测您当前打印机(上和左)不可打印区域并填入页边距值，如果您"
                            "要自己设置，请去掉“自动页边距”选项前的勾。")));
    chkAutoMgn = new QCheckBox(QStringLiteral("自动页边距"), margins);
    chkAutoMgn->setObjectName(QStringLiteral("chkAutoMgn"));
    // Checking it here, before the constructor connects the toggle rule, is why that rule is also
    // applied once by hand.
    chkAutoMgn->setChecked(settings.autoMargins());
    marginLayout->addWidget(chkAutoMgn);
    auto* marginForm = new QFormLayout;
    edTop = OptionGroups::lengthEdit(margins, QStringLiteral("edTop"), page.marginTop, 1000);
    edBottom =
        OptionGroups::lengthEdit(margins, QStringLiteral("edBottom"), page.marginBottom, 1000);
    edLeft = OptionGroups::lengthEdit(margins, QStringLiteral("edLeft"), page.marginLeft, 1000);
    edRight = OptionGroups::lengthEdit(margins, QStringLiteral("edRight"), page.marginRight, 1000);
    for (QDoubleSpinBox* e : {edTop, edBottom, edLeft, edRight})
        e->setSingleStep(0.01);
    marginForm->addRow(QStringLiteral("上:"), edTop);
    marginForm->addRow(QStringLiteral("下:"), edBottom);
    marginForm->addRow(QStringLiteral("左:"), edLeft);
    marginForm->addRow(QStringLiteral("右:"), edRight);
    marginLayout->addLayout(marginForm);
    pageLayout->addWidget(margins);
    // Copies per sheet and the pre-printed flag stay out of sight, as ever.
    edPagePerLeaf = new QSpinBox(pageTab);
    edPagePerLeaf->setObjectName(QStringLiteral("edPagePerLeaf"));
    edPagePerLeaf->setRange(1, 99);
    edPagePerLeaf->setValue(std::clamp(page.pagePerLeaf, 1, 99));
    edPagePerLeaf->hide();
    // Kept only so page() returns the stored flag as it was read.
    chkbFrm = new QCheckBox(QStringLiteral("套打格式"), pageTab);
    chkbFrm->setObjectName(QStringLiteral("chkbFrm"));
    chkbFrm->setChecked(page.prePrinted);
    chkbFrm->hide();
    pageLayout->addStretch();
    return pageTab;
}
