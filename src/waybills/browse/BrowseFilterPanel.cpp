/*
 * Builds and runs the browse page's filter panel, editing the shared BrowseFilter and emitting
 * filterChanged whenever its conditions or the print-status choice change. Choosing a field in
 * comBoxFilter shows exactly one of four value panels (keyword, numeric range, date period,
 * company), picked by the field's kind. The add button reads whichever panel is visible, and the
 * clear and reset buttons rewrite the filter. listOpened must run after each read of the list so
 * that the field combo matches the list's current columns. valListFilter lists the filter's
 * conditions, plus a print-status row when one is chosen.
 */
#include "waybills/browse/BrowseFilterPanel.h"

#include "core/ShowAppException.h"
#include "waybills/logic/WaybillEditor.h"
#include "waybills/logic/WaybillPrintingLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The range of ±1e12 with two decimals lets a sum or a weight of any realistic size be entered as
// a bound.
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
    // The row has no margins so that the pair lines up with the other value panels, which share
    // the same place in the inputs row.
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

BrowseFilterPanel::BrowseFilterPanel(BrowseFilter& filter, WaybillEditor& editor, QWidget* parent)
    : QWidget(parent), m_filter(filter), m_editor(editor) {
    QWidget* panel = this;
    setObjectName(QStringLiteral("pnlFilter"));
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
    // Only user changes reach comBoxFilterChange this way: listOpened blocks this combo's signals
    // while it refills it.
    connect(comBoxFilter, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { comBoxFilterChange(); }); });
    left->addWidget(comBoxFilter, 0, 1, Qt::AlignLeft);

    left->addLayout(BuildInputs(), 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout();
    // Each button's handler is copied into the clicked lambda and runs through RunGuarded there,
    // and autoDefault is off so Enter in editFilterVal does not press a button.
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
    // Adding and resetting start disabled: nothing has been entered yet, and the conditions are as
    // first loaded.
    btnAddFilter->setEnabled(false);
    btnClearFilter =
        button("btnClearFilter", QStringLiteral("清除过滤条件"), [this] { btnClearFilterClick(); });
    btnReFilter =
        button("btnReFilter", QStringLiteral("复位过滤条件"), [this] { btnReFilterClick(); });
    btnReFilter->setEnabled(false);
    chkShowFormInf = new QCheckBox(QStringLiteral("显示发件人信息"), panel);
    chkShowFormInf->setObjectName(QStringLiteral("chkShowFormInf"));
    connect(chkShowFormInf, &QCheckBox::clicked, this, [this] { emit senderColumnsToggled(); });
    buttons->addWidget(chkShowFormInf);
    comBoxPrinted = new QComboBox(panel);
    comBoxPrinted->setObjectName(QStringLiteral("comBoxPrinted"));
    comBoxPrinted->addItems(
        {QStringLiteral("全部单据"), QStringLiteral("已打印"), QStringLiteral("未打印")});
    comBoxPrinted->setToolTip(QStringLiteral("按打印记录过滤"));
    // A change in print status needs no add step: the condition list is redrawn and the list
    // re-read at once, with printedCondition supplying the new part.
    connect(comBoxPrinted, &QComboBox::currentIndexChanged, this, [this] {
        showConditions();
        emit filterChanged();
    });
    buttons->addWidget(comBoxPrinted);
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
    // The fixed 320×84 size fits the two columns of 84 and 216 pixels plus the frame, and about
    // three or four condition rows before scrolling.
    valListFilter->setFixedSize(320, 84);
    row->addWidget(valListFilter);
}

// One value input at a time, in the same place.
QHBoxLayout* BrowseFilterPanel::BuildInputs() {
    QWidget* panel = this;
    // All four panels start hidden in one row; comBoxFilterChange shows the one that fits the
    // chosen field.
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
    // A keyword can be added only when BrowseFilter::keywordUsable accepts the text. Return adds
    // it only when the button would, so both paths apply the same rule.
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
    // Any edit of a bound enables adding; resets to 0 are made under signal blockers so they do
    // not enable it.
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
    // A company can be added only once one is chosen: index -1 (as set after filling) or a blank
    // entry keeps the button disabled.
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
    return inputs;
}

bool BrowseFilterPanel::showsSenders() const {
    return chkShowFormInf->isChecked();
}

void BrowseFilterPanel::setShowsSenders(bool shown) {
    // Blocking signals keeps a programmatic change from emitting senderColumnsToggled, which would
    // write the setting back.
    const QSignalBlocker quiet(chkShowFormInf);
    chkShowFormInf->setChecked(shown);
}

SqlCondition BrowseFilterPanel::printedCondition() const {
    // Index 0 ("全部单据") and any other index give an empty condition, so no print-log restriction is
    // added to the query.
    switch (comBoxPrinted->currentIndex()) {
    case 1:
        return WaybillPrintingLog::printed();
    case 2:
        return WaybillPrintingLog::unprinted();
    default:
        return {};
    }
}

bool BrowseFilterPanel::addEnabled() const {
    return btnAddFilter->isEnabled();
}

void BrowseFilterPanel::setAddEnabled(bool enabled) {
    btnAddFilter->setEnabled(enabled);
}

void BrowseFilterPanel::listOpened() {
    // The chosen field is remembered by its column key, so it stays selected after refilling when
    // the field is still listed; otherwise findData gives -1 and nothing is selected.
    const QString current = comBoxFilter->currentData().toString();
    m_filter.setFields(m_editor.workingColumns(),
                       WaybillColumns::userColumns(WaybillColumns::UserOrder::ByCaption));
    // With signals blocked, comBoxFilterChange does not run, so the visible value panel stays as
    // it was, while adding is disabled until the user edits a value again.
    const QSignalBlocker quiet(comBoxFilter);
    comBoxFilter->clear();
    for (const BrowseFilter::Field& f : m_filter.fields())
        comBoxFilter->addItem(f.caption, f.column);
    comBoxFilter->setCurrentIndex(current.isEmpty() ? -1 : comBoxFilter->findData(current));
    btnAddFilter->setEnabled(false);
}

void BrowseFilterPanel::showConditions() {
    valListFilter->clear();
    for (const BrowseFilter::Condition& c : m_filter.conditions())
        valListFilter->addTopLevelItem(new QTreeWidgetItem({c.caption, c.value}));
    // Index 0 means every waybill, so it adds no row; "已打印" or "未打印" adds a "打印状态" row so that
    // this choice is listed beside the filter's own conditions.
    if (comBoxPrinted->currentIndex() > 0)
        valListFilter->addTopLevelItem(
            new QTreeWidgetItem({QStringLiteral("打印状态"), comBoxPrinted->currentText()}));
}

void BrowseFilterPanel::comBoxFilterChange() {
    // Updates are off while panels are hidden and shown, so the swap paints only once.
    setUpdatesEnabled(false);
    editFilterVal->clear();
    {
        // The bounds return to 0 silently, so their valueChanged handler does not enable adding
        // before the switch sets the state.
        const QSignalBlocker a(calcStart), b(calcEnd);
        calcStart->setValue(0);
        calcEnd->setValue(0);
    }
    for (QWidget* w : {pnlKeyword, pnlNumeric, pnlPeriod, pnlCompany})
        w->hide();
    const int index = m_filter.fieldIndex(comBoxFilter->currentData().toString());
    // A cleared combo (index -1) or a key that is no longer among the filter's fields leaves every
    // panel hidden.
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
            // Numbers and dates can be added at once, because their inputs always hold a value (0
            // to 0, or the dates last shown); keyword and company need input first.
            btnAddFilter->setEnabled(true);
            break;
        case BrowseFilter::Kind::Date:
            pnlPeriod->show();
            btnAddFilter->setEnabled(true);
            break;
        case BrowseFilter::Kind::Company: {
            // The company list is rebuilt each time the field is chosen, after the editor
            // refreshes it, with each company's key as item data and no entry selected.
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

void BrowseFilterPanel::btnAddFilterClick() {
    const int field = m_filter.fieldIndex(comBoxFilter->currentData().toString());
    // The field is checked again here because Return in editFilterVal reaches this without passing
    // through comBoxFilterChange.
    if (comBoxFilter->currentIndex() < 0 || field < 0)
        return;
    // The kind is read from the visible panel; isVisibleTo asks relative to this panel, so the
    // check holds even when the panel itself is not shown on screen.
    if (pnlCompany->isVisibleTo(this)) {
        // A rejected company or keyword (add returns false) ends the click without redrawing,
        // re-reading the list or touching the other buttons.
        if (comBoxEhFilterVal->currentIndex() < 0 ||
            !m_filter.addCompany(field, comBoxEhFilterVal->currentData().toString(),
                                 comBoxEhFilterVal->currentText()))
            return;
    } else if (pnlKeyword->isVisibleTo(this)) {
        if (!m_filter.addKeyword(field, editFilterVal->text()))
            return;
        editFilterVal->clear();
    } else if (pnlNumeric->isVisibleTo(this)) {
        // Range bounds go in as entered, in whatever order, and the spin boxes return to 0
        // silently.
        double start = calcStart->value(), end = calcEnd->value();
        m_filter.addRange(field, start, end);
        const QSignalBlocker a(calcStart), b(calcEnd);
        calcStart->setValue(0);
        calcEnd->setValue(0);
    } else if (pnlPeriod->isVisibleTo(this)) {
        QDate start = dtStart->date(), end = dtEnd->date();
        m_filter.addPeriod(field, start, end);
        // The dates are set back to what they held, under blockers, so the same period stays ready
        // for the next add.
        const QSignalBlocker a(dtStart), b(dtEnd);
        dtStart->setDate(start);
        dtEnd->setDate(end);
    } else {
        return;
    }
    showConditions();
    emit filterChanged();
    // Once a condition is added, both clearing and resetting have something to undo.
    btnClearFilter->setEnabled(true);
    btnReFilter->setEnabled(true);
}

void BrowseFilterPanel::btnClearFilterClick() {
    m_filter.clear();
    // Print status returns to "全部单据" silently, so only the single filterChanged below re-reads the
    // list.
    showAllPrinted();
    showConditions();
    emit filterChanged();
    // With the date field chosen, the date inputs still hold a period, so adding stays possible
    // right after clearing.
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

void BrowseFilterPanel::btnReFilterClick() {
    const QDate today = QDate::currentDate();
    // BrowseFilter::reset receives today and returns the start date the period inputs show, with
    // today as their end.
    const QDate start = m_filter.reset(today);
    showAllPrinted();
    {
        const QSignalBlocker a(dtStart), b(dtEnd);
        dtStart->setDate(start);
        dtEnd->setDate(today);
    }
    showConditions();
    emit filterChanged();
    // Choosing FDate through the combo runs comBoxFilterChange through its signal. When FDate is
    // already current, or is not listed, it is called directly so that the value panel is still
    // rebuilt.
    if (comBoxFilter->count() > 0) {
        const int date = comBoxFilter->findData(QStringLiteral("FDate"));
        if (date >= 0 && comBoxFilter->currentIndex() != date)
            comBoxFilter->setCurrentIndex(date);
        else
            comBoxFilterChange();
    }
    btnClearFilter->setEnabled(true);
    // Reset stays disabled until a condition is added or cleared, since the conditions now equal
    // the reset state.
    btnReFilter->setEnabled(false);
}

void BrowseFilterPanel::showAllPrinted() {
    const QSignalBlocker quiet(comBoxPrinted);
    comBoxPrinted->setCurrentIndex(0);
}
