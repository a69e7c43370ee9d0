/*
 * Edits a single TemplateLabel, or, when no label is given, a "multiple" form that sets only the
 * look shared by several labels through applyCommon. The constructor builds the widgets, copies
 * the label into them with fill, hides or limits fields in restrictForm and only then wires the
 * change signals, so loading never triggers a preview. collect() is the one place that reads the
 * widgets back into a copy of m_label with m_font, and it applies auto-sizing. The preview,
 * result() and applyCommon all take their values from collect(). The font is kept apart in m_font
 * because no widget holds it.
 */
#include "designer/TfrmFmtLbl.h"

#include "designer/ElementPreview.h"
#include "designer/FontConvert.h"
#include "designer/OptionGroups.h"
#include "designer/TFuncWizFrm.h"
#include "designer/TZtBtnEdit.h"
#include "designer/TfrmSelect.h"
#include "designer/Units.h"
#include "printing/render/PrintFonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// A null label turns on multiple mode and edits a default TemplateLabel. m_font is copied from
// m_label.font, so m_label must be initialised first.
TfrmFmtLbl::TfrmFmtLbl(const TemplateLabel* label, const QString& mainItems,
                       const QString& detailItems, QWidget* parent)
    : QDialog(parent), m_multiple(label == nullptr), m_label(label ? *label : TemplateLabel()),
      m_font(m_label.font), m_mainItems(mainItems), m_detailItems(detailItems) {
    setObjectName(QStringLiteral("frmFmtLbl"));
    setWindowTitle(QStringLiteral("标签属性设置"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(buildData(), 1);
    top->addWidget(buildPlace());
    layout->addLayout(top);
    layout->addLayout(buildLook());
    blEffect = new ElementPreview(this);
    blEffect->setObjectName(QStringLiteral("blEffect"));
    layout->addWidget(blEffect, 1);
    OptionGroups::addButtons(this, layout, QStringLiteral("btnOk"), QStringLiteral("btnCancel"));
    // The order matters. restrictForm must run after fill because it overrides filled values in
    // multiple mode. connectPreview comes after both, so the preview is drawn once, by the
    // explicit call that follows.
    fill();
    restrictForm();
    connectPreview();
    updatePreview();
}

QGroupBox* TfrmFmtLbl::buildData() {
    m_dataGroup = new QGroupBox(QStringLiteral("数据信息"), this);
    auto* dataForm = new QFormLayout(m_dataGroup);
    const auto edit = [&](const QString& name) {
        auto* e = new TZtBtnEdit(m_dataGroup);
        e->setObjectName(name);
        return e;
    };
    edCnt = edit(QStringLiteral("edCnt"));
    edFml = edit(QStringLiteral("edFml"));
    edPic = edit(QStringLiteral("edPic"));
    edSuffix = edit(QStringLiteral("edSuffix"));
    m_labCnt = new QLabel(QStringLiteral("前缀文本"), m_dataGroup);
    m_labPic = new QLabel(QStringLiteral("数字格式"), m_dataGroup);
    dataForm->addRow(m_labCnt, edCnt);
    dataForm->addRow(QStringLiteral("数据来源"), edFml);
    dataForm->addRow(m_labPic, edPic);
    dataForm->addRow(QStringLiteral("后缀文本"), edSuffix);
    const auto pickItem = [this] {
        TfrmSelect::pick(this, QStringLiteral("标签数据项"), m_mainItems, edFml, m_detailItems);
    };
    // The "…" button and a double-click both open the same item picker, with edFml as the target,
    // and a function wizard is attached to edFml as well.
    connect(edFml->addButton(QStringLiteral("…"), QStringLiteral("选择数据来源项")),
            &QAction::triggered, this, pickItem);
    TFuncWizFrm::attachTo(edFml, this, m_mainItems, m_detailItems);
    connect(edFml, &TZtBtnEdit::doubleClicked, this, pickItem);
    return m_dataGroup;
}

QGroupBox* TfrmFmtLbl::buildPlace() {
    auto* place = new QGroupBox(QStringLiteral("位置尺寸(单位：0.1毫米)"), this);
    auto* placeForm = new QFormLayout(place);
    chkFollowGrid = new QCheckBox(QStringLiteral("紧随数据表格之后"), place);
    chkFollowGrid->setObjectName(QStringLiteral("chkFollowGrid"));
    // The place fields start at 0; fill loads the real values.
    edLeft = OptionGroups::lengthEdit(place, QStringLiteral("edLeft"), 0);
    edTop = OptionGroups::lengthEdit(place, QStringLiteral("edTop"), 0);
    edWid = OptionGroups::lengthEdit(place, QStringLiteral("edWid"), 0);
    edHgh = OptionGroups::lengthEdit(place, QStringLiteral("edHgh"), 0);
    m_labLeft = new QLabel(QStringLiteral("左"), place);
    m_labTop = new QLabel(QStringLiteral("上"), place);
    placeForm->addRow(chkFollowGrid);
    placeForm->addRow(m_labLeft, edLeft);
    placeForm->addRow(m_labTop, edTop);
    placeForm->addRow(QStringLiteral("宽"), edWid);
    placeForm->addRow(QStringLiteral("高"), edHgh);
    return place;
}

QHBoxLayout* TfrmFmtLbl::buildLook() {
    auto* middle = new QHBoxLayout;
    // The option order must match the values fill passes to OptionGroups::check and collect reads
    // back through checkedId().
    middle->addWidget(OptionGroups::make(
        this, QStringLiteral("rgpAlign"), QStringLiteral("水平对齐"),
        {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中")}, rgpAlign));
    middle->addWidget(OptionGroups::make(
        this, QStringLiteral("rgpLayout"), QStringLiteral("垂直对齐"),
        {QStringLiteral("靠上"), QStringLiteral("居中"), QStringLiteral("靠下")}, rgpLayout));
    auto* lines = new QGroupBox(QStringLiteral("边框线"), this);
    auto* linesLayout = new QGridLayout(lines);
    chkLineTop = new QCheckBox(QStringLiteral("上"), lines);
    chkLineBot = new QCheckBox(QStringLiteral("下"), lines);
    chkLineLeft = new QCheckBox(QStringLiteral("左"), lines);
    chkLineRht = new QCheckBox(QStringLiteral("右"), lines);
    chkLineTop->setObjectName(QStringLiteral("chkLineTop"));
    chkLineBot->setObjectName(QStringLiteral("chkLineBot"));
    chkLineLeft->setObjectName(QStringLiteral("chkLineLeft"));
    chkLineRht->setObjectName(QStringLiteral("chkLineRht"));
    linesLayout->addWidget(chkLineTop, 0, 0);
    linesLayout->addWidget(chkLineBot, 0, 1);
    linesLayout->addWidget(chkLineLeft, 1, 0);
    linesLayout->addWidget(chkLineRht, 1, 1);
    middle->addWidget(lines);
    auto* others = new QVBoxLayout;
    chkTransParent = new QCheckBox(QStringLiteral("透明"), this);
    chkTransParent->setObjectName(QStringLiteral("chkTransParent"));
    chkAutoSize = new QCheckBox(QStringLiteral("自动调整尺寸"), this);
    chkAutoSize->setObjectName(QStringLiteral("chkAutoSize"));
    auto* btnFont = new QPushButton(QStringLiteral("字体"), this);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    others->addWidget(chkTransParent);
    others->addWidget(chkAutoSize);
    others->addWidget(btnFont);
    others->addStretch();
    middle->addLayout(others);
    // The preview is refreshed here by hand, since the font is held in m_font and no widget signal
    // reports its change.
    connect(btnFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f =
            QFontDialog::getFont(&ok, FontConvert::toQFont(m_font), this, QStringLiteral("字体"));
        if (ok) {
            m_font = FontConvert::fromQFont(f, m_font);
            updatePreview();
        }
    });
    return middle;
}

void TfrmFmtLbl::fill() {
    // Fill from the label.
    edCnt->setText(m_label.prefixText);
    edFml->setText(m_label.formula);
    edPic->setText(m_label.numFormat);
    edSuffix->setText(m_label.suffixText);
    edLeft->setValue(Units::toTenthMm(m_label.left));
    edTop->setValue(Units::toTenthMm(m_label.top));
    edWid->setValue(Units::toTenthMm(m_label.width));
    edHgh->setValue(Units::toTenthMm(m_label.height));
    chkFollowGrid->setChecked(m_label.followGrid);
    chkAutoSize->setChecked(m_label.autoSize);
    chkLineTop->setChecked(m_label.drawTop);
    chkLineBot->setChecked(m_label.drawBottom);
    chkLineLeft->setChecked(m_label.drawLeft);
    chkLineRht->setChecked(m_label.drawRight);
    chkTransParent->setChecked(m_label.transparent);
    OptionGroups::check(rgpAlign, int(m_label.alignment));
    OptionGroups::check(rgpLayout, int(m_label.layout));
    // The enabled states are set directly because the toggle links do not exist yet while fill
    // runs.
    edTop->setEnabled(!m_label.followGrid);
    edWid->setEnabled(!m_label.autoSize);
    edHgh->setEnabled(!m_label.autoSize);
}

// The organisation's name and the multiple form leave only some properties
// to the user.
void TfrmFmtLbl::restrictForm() {
    // A label whose numFormat is this marker keeps its data fields locked. Its size is held to at
    // least 200 wide and 10 high, in 0.1 mm units.
    if (m_label.numFormat == QStringLiteral("SYSDWNAME")) {
        // The organisation's name: only its place and look are the user's.
        for (QWidget* w : std::initializer_list<QWidget*>{m_labCnt, edCnt, m_labPic, edPic})
            w->hide();
        edFml->setEnabled(false);
        edSuffix->setEnabled(false);
        edWid->setRange(200, 10000);
        edHgh->setRange(10, 10000);
    }
    // Multiple mode hides the data and position fields, starts every option unchecked or on its
    // first choice, and shows width and height as blank 0 (the special text appears when 0 is the
    // box's minimum). A 0 means "keep each label's size" in collect and applyCommon.
    if (m_multiple) {
        m_dataGroup->hide();
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_labLeft, edLeft, m_labTop, edTop, chkAutoSize})
            w->hide();
        for (QCheckBox* b : {chkFollowGrid, chkLineTop, chkLineBot, chkLineLeft, chkLineRht,
                             chkTransParent, chkAutoSize})
            b->setChecked(false);
        OptionGroups::check(rgpAlign, 0);
        OptionGroups::check(rgpLayout, 0);
        edWid->setEnabled(true);
        edHgh->setEnabled(true);
        edWid->setSpecialValueText(QStringLiteral(" "));
        edHgh->setSpecialValueText(QStringLiteral(" "));
        edWid->setValue(0);
        edHgh->setValue(0);
        // Only the preview uses this sample text and the 160x30 rectangle; collect keeps them in
        // multiple mode because it never reads the text or position fields there.
        m_label.prefixText = QStringLiteral("标签字体预览");
        m_label.setRect(QRect(0, 0, 160, 30));
        m_label.formula.clear();
        m_label.suffixText.clear();
    }
}

void TfrmFmtLbl::connectPreview() {
    // Turning auto-size on locks width and height and writes the measured size back into them.
    // Turning it off leaves the last values in place so they can be edited.
    connect(chkAutoSize, &QCheckBox::toggled, this, [this](bool on) {
        edWid->setEnabled(!on);
        edHgh->setEnabled(!on);
        if (on) {
            const TemplateLabel l = collect();
            edWid->setValue(Units::toTenthMm(l.width));
            edHgh->setValue(Units::toTenthMm(l.height));
        }
        updatePreview();
    });
    connect(chkFollowGrid, &QCheckBox::toggled, this, [this](bool on) { edTop->setEnabled(!on); });
    for (TZtBtnEdit* e : {edCnt, edFml, edSuffix, edPic})
        connect(e, &QLineEdit::textChanged, this, &TfrmFmtLbl::updatePreview);
    for (QDoubleSpinBox* e : {edWid, edHgh})
        connect(e, &QDoubleSpinBox::valueChanged, this, &TfrmFmtLbl::updatePreview);
    for (QCheckBox* b : {chkLineTop, chkLineBot, chkLineLeft, chkLineRht, chkTransParent})
        connect(b, &QCheckBox::toggled, this, &TfrmFmtLbl::updatePreview);
    connect(rgpAlign, &QButtonGroup::idClicked, this, &TfrmFmtLbl::updatePreview);
    connect(rgpLayout, &QButtonGroup::idClicked, this, &TfrmFmtLbl::updatePreview);
}

void TfrmFmtLbl::autoSize(TemplateLabel& label) {
    if (!label.autoSize)
        return;
    // Text is measured on a 1x1 image set to 3780 dots per metre, so the metrics are in 96-dpi
    // pixels whatever the display. The huge rectangle keeps the text from wrapping.
    QImage screen(1, 1, QImage::Format_RGB32);
    screen.setDotsPerMeterX(3780); // 96 dpi
    screen.setDotsPerMeterY(3780);
    const QFont font = PrintFont(label.font.name, label.font.height, label.font.style, 1.0);
    const QRect r = QFontMetrics(font, &screen)
                        .boundingRect(QRect(0, 0, 100000, 100000),
                                      Qt::AlignLeft | Qt::TextExpandTabs, label.shownText(true));
    // The size is padded by 4 pixels in width and 2 in height.
    const int width = r.width() + 4;
    // A right-aligned label keeps its right edge fixed: left 100, width 80 and new width 60 give
    // left 120, so the right edge stays at 180.
    if (label.alignment == TemplateAlign::Right)
        label.left += label.width - width;
    label.width = width;
    label.height = r.height() + 2;
}

TemplateLabel TfrmFmtLbl::collect() const {
    TemplateLabel l = m_label;
    l.font = m_font;
    // In multiple mode the text and position stay as restrictForm set them in m_label.
    if (!m_multiple) {
        l.prefixText = edCnt->text();
        l.formula = edFml->text();
        l.numFormat = edPic->text();
        l.suffixText = edSuffix->text();
        l.left = Units::toPixels(edLeft->value());
        l.top = Units::toPixels(edTop->value());
    }
    // A width or height of 0 keeps the size from m_label instead of setting it to zero.
    if (edWid->value() > 0)
        l.width = Units::toPixels(edWid->value());
    if (edHgh->value() > 0)
        l.height = Units::toPixels(edHgh->value());
    // Auto-size is always off in multiple mode, where the checkbox is hidden and unchecked.
    l.autoSize = !m_multiple && chkAutoSize->isChecked();
    l.drawTop = chkLineTop->isChecked();
    l.drawBottom = chkLineBot->isChecked();
    l.drawLeft = chkLineLeft->isChecked();
    l.drawRight = chkLineRht->isChecked();
    l.transparent = chkTransParent->isChecked();
    l.alignment = ClampAlign(rgpAlign->checkedId());
    l.layout = ClampLayout(rgpLayout->checkedId());
    l.followGrid = chkFollowGrid->isChecked();
    // Applied last, so it measures the final text, font and alignment and can override the typed
    // size.
    autoSize(l);
    return l;
}

void TfrmFmtLbl::updatePreview() {
    // The whole label is rebuilt from the widgets on every change, so the preview shows exactly
    // what result() would return.
    blEffect->setElement(collect());
}

TemplateLabel TfrmFmtLbl::result() const {
    // When auto-size is on, the returned size is the measured one, not the typed one.
    return collect();
}

// Copies only the shared look onto one of several labels. Its text, formula, position and
// followGrid stay as they were; its width and height change only when the box holds a value above
// 0; its auto-size is always cleared.
void TfrmFmtLbl::applyCommon(TemplateLabel& label) const {
    const TemplateLabel l = collect();
    label.font = m_font;
    if (edWid->value() > 0)
        label.width = l.width;
    if (edHgh->value() > 0)
        label.height = l.height;
    label.autoSize = false;
    label.drawTop = l.drawTop;
    label.drawBottom = l.drawBottom;
    label.drawLeft = l.drawLeft;
    label.drawRight = l.drawRight;
    label.transparent = l.transparent;
    label.alignment = l.alignment;
    label.layout = l.layout;
}
