/*
 * Shows and edits the properties of the elements the controller has selected, in five group boxes:
 * place and size, text, look, barcode, and grid columns. refresh reads the selection and hides the
 * groups that no selected element uses. It fills each control with the value shared by all
 * elements that have it, or with the "多值" marker when they differ. m_filling is raised while
 * refresh fills the controls, so handlers that react to those programmatic changes return early.
 * Each user change goes through editAll as one named controller edit applied to every selected
 * element; editLabels and editBarcodes narrow it to labels or barcodes.
 */
#include "designer/PropertyPanel.h"

#include "designer/DesignController.h"
#include "designer/TZtBtnEdit.h"
#include "designer/TfrmSelect.h"
#include "printing/barcode/BarcodeType.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

using Selection = std::vector<const TemplateElement*>;

// Shown in place of a value when the selected elements disagree: as spin-box special text, as
// line-edit placeholder, and as the colour button's label.
const QString kMixed = QStringLiteral("多值");

// Converts template pixels at 96 per inch to millimetres rounded to one decimal. For example, 100
// px gives 264.58 tenths, rounded to 265, which is 26.5 mm.
double toMm(int px) {
    return std::round(px * 254.0 / 96) / 10;
}

// The inverse, rounded to whole pixels: 26.5 mm gives 100.16, which becomes 100 px.
int toPx(double mm) {
    return int(std::lround(mm * 96 / 25.4));
}

// The height's magnitude is used whatever its sign, so -16 becomes 12 points.
int toPoints(int fontHeight) {
    return int(std::lround(std::abs(fontHeight) * 72.0 / 96));
}

// The value every element that has it shares; nullopt when they differ or
// none has it.
template <class T, class Get> std::optional<T> common(const Selection& sel, Get get) {
    std::optional<T> value;
    for (const TemplateElement* e : sel) {
        const std::optional<T> v = get(*e);
        // Elements lacking the property are skipped rather than counted as a difference. A label
        // with prefix "A" plus a barcode yields "A". Labels with "A" and "B" yield nullopt.
        if (!v)
            continue;
        if (value && *value != *v)
            return std::nullopt;
        value = v;
    }
    return value;
}

// A spin box whose lowest value stands for "the selection differs".
QDoubleSpinBox* lengthBox(QWidget* parent, const char* name, double lowest) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setDecimals(1);
    s->setSingleStep(0.1);
    // The range starts 0.1 below `lowest` so the minimum itself is free for the mixed marker. With
    // lowest 0, -0.1 shows "多值" while 0.0 stays a real value.
    s->setRange(lowest - 0.1, 3000);
    s->setSpecialValueText(kMixed);
    s->setSuffix(QStringLiteral(" 毫米"));
    // One value per Enter or step, not one per typed digit: each is an undo step.
    s->setKeyboardTracking(false);
    return s;
}

void showLength(QDoubleSpinBox* s, std::optional<int> px) {
    // A mixed value is shown as the box's minimum, which the box displays as the special text.
    s->setValue(px ? toMm(*px) : s->minimum());
}

void showCheck(QCheckBox* c, std::optional<bool> on) {
    // The box is tristate only while mixed, so a mixed value shows as partial. A definite value
    // makes the box two-state again, so clicks toggle between checked and unchecked.
    c->setTristate(!on);
    c->setCheckState(!on ? Qt::PartiallyChecked : (*on ? Qt::Checked : Qt::Unchecked));
}

void showLine(QLineEdit* e, std::optional<QString> text) {
    // For a mixed value the edit is left empty with the marker as placeholder, so the marker never
    // becomes text that editingFinished could write back.
    e->setText(text.value_or(QString()));
    e->setPlaceholderText(text ? QString() : kMixed);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

qint32 colorValue(const QColor& c) {
    // Packs red into the low byte, then green, then blue: pure red gives 0x0000FF and pure blue
    // gives 0xFF0000.
    return qint32((c.blue() << 16) | (c.green() << 8) | c.red());
}

} // namespace

PropertyPanel::PropertyPanel(DesignController& controller, QWidget* parent)
    : QWidget(parent), m_ctl(controller) {
    setObjectName(QStringLiteral("pnlProps"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("labPropsCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    // Each group is stored in its member as it is built. The connect calls below need the controls
    // the builders have just created.
    for (QGroupBox* g : {m_place = buildPlace(), m_text = buildText(), m_look = buildLook(),
                        m_barcode = buildBarcode(), m_grid = buildGrid()})
        layout->addWidget(g);
    layout->addStretch();
    connectPlace();
    connectText();
    connectBarcode();
    // As wide as the widest group needs at the least, measured while all of
    // them show: the panel keeps its width whatever the selection shows in
    // it, and leaves the paper the rest.
    setMinimumWidth(std::max(minimumSizeHint().width(), 230));
    // Default chooser for the colour button. It is a replaceable member, and a cancelled dialog's
    // invalid colour becomes nullopt.
    colorChooser = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this, QStringLiteral("颜色"));
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
    // Fills the controls and hides the unused groups for the selection as it stands now.
    refresh();
}

// These item lists are handed to TfrmSelect::pick by the "…" buttons of both formula edits. They
// are kept until set again.
void PropertyPanel::setItems(const QString& mainItems, const QString& detailItems) {
    m_mainItems = mainItems;
    m_detailItems = detailItems;
}

QGroupBox* PropertyPanel::buildPlace() {
    auto* g = new QGroupBox(QStringLiteral("位置和大小"), this);
    auto* form = new QFormLayout(g);
    edLeft = lengthBox(g, "edPropLeft", 0);
    edTop = lengthBox(g, "edPropTop", 0);
    // Width and height pass 1 as their lowest value, so 0.9 mm is their mixed marker and real
    // sizes start at 1.0 mm.
    edWidth = lengthBox(g, "edPropWidth", 1);
    edHeight = lengthBox(g, "edPropHeight", 1);
    form->addRow(QStringLiteral("左边"), edLeft);
    form->addRow(QStringLiteral("顶边"), edTop);
    form->addRow(QStringLiteral("宽度"), edWidth);
    form->addRow(QStringLiteral("高度"), edHeight);
    return g;
}

QGroupBox* PropertyPanel::buildText() {
    auto* g = new QGroupBox(QStringLiteral("文本"), this);
    auto* form = new QFormLayout(g);
    edPrefix = new QLineEdit(g);
    edPrefix->setObjectName(QStringLiteral("edPropPrefix"));
    edFormula = new TZtBtnEdit(g);
    edFormula->setObjectName(QStringLiteral("edPropFormula"));
    edSuffix = new QLineEdit(g);
    edSuffix->setObjectName(QStringLiteral("edPropSuffix"));
    form->addRow(QStringLiteral("前缀"), edPrefix);
    form->addRow(QStringLiteral("数据来源"), edFormula);
    form->addRow(QStringLiteral("后缀"), edSuffix);
    return g;
}

QGroupBox* PropertyPanel::buildLook() {
    auto* g = new QGroupBox(QStringLiteral("外观"), this);
    auto* form = new QFormLayout(g);
    cbFont = new QFontComboBox(g);
    cbFont->setObjectName(QStringLiteral("cbPropFont"));
    cbFont->setMinimumContentsLength(6);
    cbFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    edFontSize = new QSpinBox(g);
    edFontSize->setObjectName(QStringLiteral("edPropFontSize"));
    // 0 is the special value for mixed sizes; real sizes start at 1 point.
    edFontSize->setRange(0, 200);
    edFontSize->setSpecialValueText(kMixed);
    edFontSize->setSuffix(QStringLiteral(" 磅"));
    // As with the length boxes, a value is applied only on Enter or a step, not on every typed
    // digit.
    edFontSize->setKeyboardTracking(false);
    btnColor = new QToolButton(g);
    btnColor->setObjectName(QStringLiteral("btnPropColor"));
    btnColor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnColor->setText(QStringLiteral("选择…"));
    cbAlign = combo(g, "cbPropAlign",
                    {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中")});
    cbLayout = combo(g, "cbPropLayout",
                     {QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    auto* sides = new QWidget(g);
    auto* sidesLayout = new QHBoxLayout(sides);
    sidesLayout->setContentsMargins(0, 0, 0, 0);
    chkTop = check(sides, "chkPropTop", QStringLiteral("上"));
    chkBottom = check(sides, "chkPropBottom", QStringLiteral("下"));
    chkLeft = check(sides, "chkPropLeft", QStringLiteral("左"));
    chkRight = check(sides, "chkPropRight", QStringLiteral("右"));
    for (QCheckBox* c : {chkTop, chkBottom, chkLeft, chkRight})
        sidesLayout->addWidget(c);
    chkTransparent = check(g, "chkPropTransparent", QStringLiteral("透明"));
    form->addRow(QStringLiteral("字体"), cbFont);
    form->addRow(QStringLiteral("字号"), edFontSize);
    form->addRow(QStringLiteral("颜色"), btnColor);
    form->addRow(QStringLiteral("水平"), cbAlign);
    form->addRow(QStringLiteral("垂直"), cbLayout);
    form->addRow(QStringLiteral("边框"), sides);
    form->addRow(QString(), chkTransparent);
    return g;
}

QGroupBox* PropertyPanel::buildBarcode() {
    auto* g = new QGroupBox(QStringLiteral("条形码"), this);
    auto* form = new QFormLayout(g);
    cbBarcodeKind = combo(g, "cbPropBarcodeKind", BarcodeTypeNames());
    edBarcodeFormula = new TZtBtnEdit(g);
    edBarcodeFormula->setObjectName(QStringLiteral("edPropBarcodeFormula"));
    chkCheckChar = check(g, "chkPropCheckChar", QStringLiteral("检验和"));
    chkShowCode = check(g, "chkPropShowCode", QStringLiteral("目读数字"));
    form->addRow(QStringLiteral("类型"), cbBarcodeKind);
    form->addRow(QStringLiteral("数据来源"), edBarcodeFormula);
    form->addRow(QString(), chkCheckChar);
    form->addRow(QString(), chkShowCode);
    return g;
}

QGroupBox* PropertyPanel::buildGrid() {
    auto* g = new QGroupBox(QStringLiteral("表格栏目"), this);
    auto* layout = new QVBoxLayout(g);
    // The table has two columns: the caption, and the width in millimetres with the one decimal
    // that showGrid writes.
    tblColumns = new QTableWidget(0, 2, g);
    tblColumns->setObjectName(QStringLiteral("tblPropColumns"));
    tblColumns->setHorizontalHeaderLabels({QStringLiteral("标题"), QStringLiteral("宽度(毫米)")});
    tblColumns->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tblColumns->verticalHeader()->setVisible(false);
    tblColumns->setMinimumHeight(120);
    layout->addWidget(tblColumns);
    // cellChanged also fires for programmatic setItem calls, which is why showGrid blocks the
    // table's signals while filling.
    connect(tblColumns, &QTableWidget::cellChanged, this, &PropertyPanel::columnEdited);
    return g;
}

void PropertyPanel::connectPlace() {
    // `place` wires one box to one TemplateBox field through a member pointer. `least` is the
    // smallest pixel value written: 0 for position and TStretchHandle::kMinSize for size.
    const auto place = [this](QDoubleSpinBox* s, int TemplateBox::*field, int least) {
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, s, field, least](double mm) {
            // A value at or below the minimum is the mixed marker, or a step down onto it, and
            // changes nothing.
            if (m_filling || mm <= s->minimum())
                return;
            const bool size = field == &TemplateBox::width || field == &TemplateBox::height;
            // Every selected element gets the same value: 10.0 mm becomes 38 px for each, raised
            // to `least` if smaller.
            editAll(QStringLiteral("位置和大小"), [&](TemplateElement& e) {
                // A grid's size follows its columns and rows.
                if (!(size && e.grid()))
                    e.box().*field = std::max(least, toPx(mm));
            });
        });
    };
    place(edLeft, &TemplateBox::left, 0);
    place(edTop, &TemplateBox::top, 0);
    place(edWidth, &TemplateBox::width, TStretchHandle::kMinSize);
    place(edHeight, &TemplateBox::height, TStretchHandle::kMinSize);
}

void PropertyPanel::connectText() {
    // `text` connects one line edit to one QString field of TemplateLabel.
    const auto text = [this](QLineEdit* e, QString TemplateLabel::*field) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
            // editingFinished also fires when focus leaves an untouched edit, and isModified keeps
            // that from making an edit. The flag is cleared first so the next focus change does
            // not repeat the edit.
            if (m_filling || !e->isModified())
                return;
            e->setModified(false);
            editLabels(QStringLiteral("标签属性"), [&](TemplateLabel& l) { l.*field = e->text(); });
        });
    };
    text(edPrefix, &TemplateLabel::prefixText);
    text(edFormula, &TemplateLabel::formula);
    text(edSuffix, &TemplateLabel::suffixText);
    // The "…" button lets TfrmSelect write into edFormula. Marking the edit modified and emitting
    // editingFinished sends the choice down the same path as typing.
    connect(edFormula->addButton(QStringLiteral("…"), QStringLiteral("选择数据来源项")),
            &QAction::triggered, this, [this] {
                if (TfrmSelect::pick(this, QStringLiteral("标签数据项"), m_mainItems, edFormula,
                                     m_detailItems)) {
                    edFormula->setModified(true);
                    emit edFormula->editingFinished();
                }
            });
    // activated fires only on a user choice, not on refresh's setCurrentFont, so no m_filling
    // check is needed here. A blank family is ignored.
    connect(cbFont, &QComboBox::activated, this, [this] {
        const QString family = cbFont->currentText().trimmed();
        if (!family.isEmpty())
            editLabels(QStringLiteral("字体"), [&](TemplateLabel& l) { l.font.name = family; });
    });
    connect(edFontSize, &QSpinBox::valueChanged, this, [this](int pt) {
        // 0 is the mixed marker and never becomes a size.
        if (m_filling || pt <= 0)
            return;
        // Points go back to negative pixels: 12 pt gives -16.
        editLabels(QStringLiteral("字体"),
                   [&](TemplateLabel& l) { l.font.height = -int(std::lround(pt * 96.0 / 72)); });
    });
    connect(btnColor, &QToolButton::clicked, this, &PropertyPanel::pickColor);
    connect(cbAlign, &QComboBox::activated, this, [this](int i) {
        editLabels(QStringLiteral("对齐方式"),
                   [i](TemplateLabel& l) { l.alignment = ClampAlign(i); });
    });
    connect(cbLayout, &QComboBox::activated, this, [this](int i) {
        editLabels(QStringLiteral("对齐方式"),
                   [i](TemplateLabel& l) { l.layout = ClampLayout(i); });
    });
    // clicked fires for user clicks, not for the setCheckState in showCheck. Any state other than
    // Checked, partial included, writes false.
    const auto flag = [this](QCheckBox* c, bool TemplateLabel::*field) {
        connect(c, &QCheckBox::clicked, this, [this, c, field] {
            const bool on = c->checkState() == Qt::Checked;
            editLabels(QStringLiteral("标签属性"), [&](TemplateLabel& l) { l.*field = on; });
        });
    };
    flag(chkTop, &TemplateLabel::drawTop);
    flag(chkBottom, &TemplateLabel::drawBottom);
    flag(chkLeft, &TemplateLabel::drawLeft);
    flag(chkRight, &TemplateLabel::drawRight);
    flag(chkTransparent, &TemplateLabel::transparent);
}

void PropertyPanel::connectBarcode() {
    // activated reacts only to the user, so refresh's setCurrentIndex does not retype the
    // barcodes.
    connect(cbBarcodeKind, &QComboBox::activated, this, [this](int i) {
        editBarcodes(QStringLiteral("条码属性"),
                     [i](TemplateBarcode& b) { b.type = BarcodeTypeFromIndex(i); });
    });
    connect(edBarcodeFormula, &QLineEdit::editingFinished, this, [this] {
        // Same rule as the label text edits: an unmodified edit makes no change, and the flag is
        // cleared before the edit.
        if (m_filling || !edBarcodeFormula->isModified())
            return;
        edBarcodeFormula->setModified(false);
        editBarcodes(QStringLiteral("条码属性"),
                     [this](TemplateBarcode& b) { b.formula = edBarcodeFormula->text(); });
    });
    // As for labels, a choice from TfrmSelect is pushed through the editingFinished handler above.
    connect(edBarcodeFormula->addButton(QStringLiteral("…"), QStringLiteral("设置数据来源")),
            &QAction::triggered, this, [this] {
                if (TfrmSelect::pick(this, QStringLiteral("条码数据项"), m_mainItems,
                                     edBarcodeFormula, m_detailItems)) {
                    edBarcodeFormula->setModified(true);
                    emit edBarcodeFormula->editingFinished();
                }
            });
    // Same as the label flags: only Checked writes true.
    const auto flag = [this](QCheckBox* c, bool TemplateBarcode::*field) {
        connect(c, &QCheckBox::clicked, this, [this, c, field] {
            const bool on = c->checkState() == Qt::Checked;
            editBarcodes(QStringLiteral("条码属性"), [&](TemplateBarcode& b) { b.*field = on; });
        });
    };
    flag(chkCheckChar, &TemplateBarcode::checkChar);
    flag(chkShowCode, &TemplateBarcode::showCode);
}

std::vector<const TemplateElement*> PropertyPanel::selection() const {
    std::vector<const TemplateElement*> sel;
    // Ids that the controller reports but the template no longer finds are dropped.
    for (int id : m_ctl.selectedElements()) {
        if (const TemplateElement* e = m_ctl.tmpl().find(id))
            sel.push_back(e);
    }
    return sel;
}

void PropertyPanel::editAll(const QString& text, const std::function<void(TemplateElement&)>& f) {
    // Ids are taken before the edit starts, and an id the edited template cannot find is skipped.
    // The whole loop is one controller edit named `text`.
    const std::vector<int> ids = m_ctl.selectedElements();
    m_ctl.edit(text, [&](Template& t) {
        for (int id : ids) {
            if (TemplateElement* e = t.find(id))
                f(*e);
        }
    });
}

void PropertyPanel::editLabels(const QString& text, const std::function<void(TemplateLabel&)>& f) {
    // Elements that are not labels are left untouched, so a mixed selection edits only its labels.
    editAll(text, [&](TemplateElement& e) {
        if (TemplateLabel* l = e.label())
            f(*l);
    });
}

void PropertyPanel::editBarcodes(const QString& text,
                                 const std::function<void(TemplateBarcode&)>& f) {
    editAll(text, [&](TemplateElement& e) {
        if (TemplateBarcode* b = e.barcode())
            f(*b);
    });
}

void PropertyPanel::refresh() {
    const Selection sel = selection();
    // Raised for the whole fill. Otherwise every setValue, setCheckState and setCurrentIndex below
    // could reach a handler and become an edit.
    m_filling = true;
    if (sel.empty()) {
        caption->setText(QStringLiteral("未选中对象"));
    } else if (sel.size() > 1) {
        caption->setText(QStringLiteral("已选中%1个对象").arg(sel.size()));
    } else {
        const QString kinds[] = {QStringLiteral("文本标签"), QStringLiteral("数据表格"),
                                 QStringLiteral("条形码"), QStringLiteral("图片")};
        // The caption is chosen by using the element kind's integer value as an index into kinds.
        caption->setText(kinds[int(sel.front()->kind())]);
    }
    showPlace(sel);
    showText(sel);
    showBarcode(sel);
    showGrid(sel);
    m_filling = false;
}

void PropertyPanel::showPlace(const Selection& sel) {
    // The place group is hidden only when nothing is selected; every element has a box.
    m_place->setVisible(!sel.empty());
    const auto field = [&](int TemplateBox::*f, bool size) {
        return common<int>(sel, [&](const TemplateElement& e) -> std::optional<int> {
            // With several elements selected, a grid reports its size as differing. The boxes then
            // show mixed rather than a size the edit would skip for it.
            if (size && e.grid() && sel.size() > 1)
                return std::nullopt;
            return e.box().*f;
        });
    };
    showLength(edLeft, field(&TemplateBox::left, false));
    showLength(edTop, field(&TemplateBox::top, false));
    showLength(edWidth, field(&TemplateBox::width, true));
    showLength(edHeight, field(&TemplateBox::height, true));
    // The size boxes are disabled when every selected element is a grid. A mix of grids and other
    // elements keeps them enabled, and the edit skips the grids.
    const bool onlyGrids =
        std::all_of(sel.begin(), sel.end(), [](const TemplateElement* e) { return e->grid(); });
    edWidth->setEnabled(!onlyGrids);
    edHeight->setEnabled(!onlyGrids);
}

void PropertyPanel::showText(const Selection& sel) {
    // `label` returns the value that all selected labels share for `get`, ignoring other elements.
    // Its type T is whatever `get` returns.
    const auto label = [&](auto get) {
        using T = decltype(get(std::declval<const TemplateLabel&>()));
        return common<T>(sel, [&](const TemplateElement& e) -> std::optional<T> {
            if (const TemplateLabel* l = e.label())
                return get(*l);
            return std::nullopt;
        });
    };
    // A getter that always returns true has a value exactly when at least one label is selected.
    const bool any = label([](const TemplateLabel&) { return true; }).has_value();
    m_text->setVisible(any);
    m_look->setVisible(any);
    if (!any)
        return;
    showLine(edPrefix, label([](const TemplateLabel& l) { return l.prefixText; }));
    showLine(edFormula, label([](const TemplateLabel& l) { return l.formula; }));
    showLine(edSuffix, label([](const TemplateLabel& l) { return l.suffixText; }));
    const auto family = label([](const TemplateLabel& l) { return l.font.name; });
    // The combo's current font is set only for a shared family. The edit text is set either way:
    // to the family, or blank when mixed.
    if (family)
        cbFont->setCurrentFont(QFont(*family));
    cbFont->setEditText(family.value_or(QString()));
    const auto size = label([](const TemplateLabel& l) { return toPoints(l.font.height); });
    edFontSize->setValue(size.value_or(0));
    const auto color = label([](const TemplateLabel& l) { return l.font.qcolor().rgb(); });
    QPixmap swatch(16, 16);
    // A mixed colour shows a transparent swatch, and the marker replaces "选择…".
    swatch.fill(color ? QColor::fromRgb(*color) : QColor(Qt::transparent));
    btnColor->setIcon(QIcon(swatch));
    btnColor->setText(color ? QStringLiteral("选择…") : kMixed);
    const auto align = label([](const TemplateLabel& l) { return int(l.alignment); });
    // -1 leaves the combo with no current item when the labels differ.
    cbAlign->setCurrentIndex(align.value_or(-1));
    const auto layout = label([](const TemplateLabel& l) { return int(l.layout); });
    cbLayout->setCurrentIndex(layout.value_or(-1));
    showCheck(chkTop, label([](const TemplateLabel& l) { return l.drawTop; }));
    showCheck(chkBottom, label([](const TemplateLabel& l) { return l.drawBottom; }));
    showCheck(chkLeft, label([](const TemplateLabel& l) { return l.drawLeft; }));
    showCheck(chkRight, label([](const TemplateLabel& l) { return l.drawRight; }));
    showCheck(chkTransparent, label([](const TemplateLabel& l) { return l.transparent; }));
}

void PropertyPanel::showBarcode(const Selection& sel) {
    const auto barcode = [&](auto get) {
        using T = decltype(get(std::declval<const TemplateBarcode&>()));
        return common<T>(sel, [&](const TemplateElement& e) -> std::optional<T> {
            if (const TemplateBarcode* b = e.barcode())
                return get(*b);
            return std::nullopt;
        });
    };
    // As for labels, this is true exactly when the selection holds at least one barcode.
    const bool any = barcode([](const TemplateBarcode&) { return true; }).has_value();
    m_barcode->setVisible(any);
    if (!any)
        return;
    // -1 leaves no type shown when the barcodes differ.
    cbBarcodeKind->setCurrentIndex(
        barcode([](const TemplateBarcode& b) { return int(b.type); }).value_or(-1));
    showLine(edBarcodeFormula, barcode([](const TemplateBarcode& b) { return b.formula; }));
    showCheck(chkCheckChar, barcode([](const TemplateBarcode& b) { return b.checkChar; }));
    showCheck(chkShowCode, barcode([](const TemplateBarcode& b) { return b.showCode; }));
}

void PropertyPanel::showGrid(const Selection& sel) {
    // Columns are shown only when exactly one grid is the whole selection.
    const TemplateGrid* grid = sel.size() == 1 ? sel.front()->grid() : nullptr;
    m_grid->setVisible(grid != nullptr);
    if (!grid)
        return;
    // Blocks cellChanged while items are set, so filling the table does not call columnEdited.
    const QSignalBlocker block(tblColumns);
    tblColumns->setRowCount(int(grid->columns.size()));
    for (int r = 0; r < int(grid->columns.size()); ++r) {
        const TemplateGridColumn& c = grid->columns[size_t(r)];
        tblColumns->setItem(r, 0, new QTableWidgetItem(c.caption));
        tblColumns->setItem(r, 1, new QTableWidgetItem(QString::number(toMm(c.width), 'f', 1)));
    }
}

void PropertyPanel::columnEdited(int row, int column) {
    if (m_filling)
        return;
    // The caption is stored trimmed, and the width is parsed from the trimmed text.
    const QString text = tblColumns->item(row, column)->text().trimmed();
    bool ok = true;
    // For the width column, text that is not a number leaves ok false. For the caption column, ok
    // stays true and mm is unused.
    const double mm = column == 1 ? text.toDouble(&ok) : 0;
    editAll(QStringLiteral("表格属性"), [&](TemplateElement& e) {
        TemplateGrid* g = e.grid();
        // The edit runs over the whole selection, though showGrid shows the table only for a
        // single grid. A row that the grid does not have is ignored.
        if (!g || row >= int(g->columns.size()))
            return;
        // A width must come to more than 1 px: 0.3 mm gives 1.13, rounds to 1 and is refused,
        // while 0.4 mm gives 2 px and is stored.
        if (column == 0)
            g->columns[size_t(row)].caption = text;
        else if (ok && toPx(mm) > 1)
            g->columns[size_t(row)].width = toPx(mm);
        // This runs after every table edit, caption edits included.
        g->recomputeWidth();
    });
    // A refused width shows the stored one again.
    refresh();
}

void PropertyPanel::pickColor() {
    const Selection sel = selection();
    // The dialog opens at the first selected label's colour, or black when no label is selected.
    QColor initial = Qt::black;
    for (const TemplateElement* e : sel) {
        if (const TemplateLabel* l = e->label()) {
            initial = l->font.qcolor();
            break;
        }
    }
    // An empty colorChooser counts as cancelled.
    const std::optional<QColor> chosen = colorChooser ? colorChooser(initial) : std::nullopt;
    // The chosen colour is packed by colorValue and written to every selected label.
    if (chosen)
        editLabels(QStringLiteral("颜色"),
                   [&](TemplateLabel& l) { l.font.color = colorValue(*chosen); });
}
