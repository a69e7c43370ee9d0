/*
 * Builds the query-and-statistics window over waybills joined with their goods lines.
 * buildFilterItems lists the fixed items and the usable user columns, and writes the base
 * statement. btnAddClick, btnClearClick and btnResetClick each build a new condition list with
 * withCondition or withPeriod and hand it to apply. apply test-runs the statement, and only on
 * success stores the list, shows it and reopens qryList. afterOpen then sets column labels and
 * formats, rebuilds the footer selectors, fits the columns and enables the row actions. Footer
 * choices persist per field name in the form's ini file.
 */
#include "exchange/windows/TfrmQueryStat.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/DataSet.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/ValueText.h"
#include "waybills/logic/WaybillColumns.h"
#include "widgets/DataSetModel.h"
#include "widgets/ExportGrid.h"
#include "widgets/FillComboFromTable.h"
#include "widgets/GridFooter.h"
#include "widgets/PrintGrid.h"
#include "widgets/SortGridByTitle.h"
#include "widgets/TfrmBase.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Title used both for exported files and for printed or previewed lists.
const QString ListTitle = QStringLiteral("发货明细一览表");
// Ini section holding each column's footer choice, keyed by field name.
const QString FooterSection = QStringLiteral("gridEhList_Footers");
// Columns of expressList that are always offered as filter items and always selected, in this
// order; buildFilterItems splits this list both for the items and for the select list.
const QString FixedKeys = QStringLiteral("shipType,FNo,FDate,toName,clientID");
// The item edited as a period; reset filters on it.
const QString DateKey = QStringLiteral("FDate");
// The item filtered by an ID from comBoxShipType and shown through the company name.
const QString CompanyKey = QStringLiteral("shipType");

// Read in rebuildFooters and written on each selector change, so a column's footer choice outlives
// the window.
QString footersFile() {
    return FormIniFileName(QStringLiteral("TfrmQueryStat"));
}

// Two ISO dates written as ">=start<=end" with no space; used only as the text shown in the
// condition list, never in SQL.
QString periodText(QDate start, QDate end) {
    return QStringLiteral(">=") + start.toString(Qt::ISODate) + QStringLiteral("<=") +
           end.toString(Qt::ISODate);
}

// Keys are stored in the ini file and used as combo data; rebuildFooters offers "1" and "2" only
// on numeric columns, and "0" and "3" on every column.
const struct {
    const char* key;
    const char* caption;
} FooterChoices[] = {{"0", "不显示"}, {"1", "合计数"}, {"2", "平均值"}, {"3", "记录数"}};
} // namespace

TfrmQueryStat::TfrmQueryStat(QWidget* parent)
    : TfrmMDIChildBase(parent), qryList(new DataSet(this)), gridEhList(new QTableView(this)),
      gridFooter(new GridFooter(gridEhList, this)), comBoxFilter(new QComboBox(this)),
      editFilterVal(new QLineEdit(this)), pnlNumeric(new QWidget(this)),
      calcStart(new QDoubleSpinBox(pnlNumeric)), calcEnd(new QDoubleSpinBox(pnlNumeric)),
      pnlDate(new QWidget(this)), dateStart(new QDateEdit(pnlDate)),
      dateEnd(new QDateEdit(pnlDate)), comBoxShipType(new QComboBox(this)),
      btnAdd(new QPushButton(QStringLiteral("加入过滤条件并执行过滤"), this)),
      btnClear(new QPushButton(QStringLiteral("清除过滤条件"), this)),
      btnReset(new QPushButton(QStringLiteral("复位过滤条件"), this)),
      btnList(new QPushButton(QStringLiteral("列表"), this)), valListFilter(new QTableWidget(this)),
      popList(new QMenu(this)), m_model(new DataSetModel(qryList, this)) {
    setObjectName(QStringLiteral("frmQueryStat"));
    setWindowTitle(QStringLiteral("查询统计"));
    TfrmBase::ApplyBaseLook(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildFilterRow());
    auto* middle = new QHBoxLayout;
    middle->addLayout(buildListSide(), 1);
    middle->addWidget(buildConditionList());
    layout->addLayout(middle, 1);
    buildListMenu();
    connectFilter();

    buildFilterItems();
    FillComboFromTable(comBoxShipType, QStringLiteral("shipName"), QStringLiteral("ID"),
                       QStringLiteral("shipType"), {}, -1);
    btnAdd->setEnabled(false);
    // Opens the list at once with the last seven days as the only condition; it must come after
    // buildFilterItems, because apply needs m_baseSql.
    btnResetClick();
}

TfrmQueryStat::~TfrmQueryStat() = default;

// The filter item, the editor of its value (a keyword, a range, a period or
// a company) and the buttons.
QHBoxLayout* TfrmQueryStat::buildFilterRow() {
    editFilterVal->setToolTip(QStringLiteral("支持通配符模糊过滤"));
    for (QDoubleSpinBox* box : {calcStart, calcEnd}) {
        // Wide enough for money and integer columns, with two decimals.
        box->setRange(-1e12, 1e12);
        box->setDecimals(2);
        box->setMinimumWidth(100);
    }
    auto* numeric = new QHBoxLayout(pnlNumeric);
    numeric->setContentsMargins(0, 0, 0, 0);
    numeric->addWidget(new QLabel(QStringLiteral("范围"), pnlNumeric));
    numeric->addWidget(calcStart);
    numeric->addWidget(new QLabel(QStringLiteral("至"), pnlNumeric));
    numeric->addWidget(calcEnd);
    for (QDateEdit* edit : {dateStart, dateEnd}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    auto* period = new QHBoxLayout(pnlDate);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(new QLabel(QStringLiteral("日期"), pnlDate));
    period->addWidget(dateStart);
    period->addWidget(new QLabel(QStringLiteral("至"), pnlDate));
    period->addWidget(dateEnd);
    auto* keyword = new QWidget(this);
    auto* keywordRow = new QHBoxLayout(keyword);
    keywordRow->setContentsMargins(0, 0, 0, 0);
    keywordRow->addWidget(new QLabel(QStringLiteral("关键字"), keyword));
    keywordRow->addWidget(editFilterVal);
    auto* company = new QWidget(this);
    auto* companyRow = new QHBoxLayout(company);
    companyRow->setContentsMargins(0, 0, 0, 0);
    companyRow->addWidget(new QLabel(QStringLiteral("快递公司"), company));
    companyRow->addWidget(comBoxShipType, 1);
    comBoxShipType->setMinimumWidth(140);
    m_editors = new QStackedWidget(this);
    // Pages must be added in the order of the Editor enum (Keyword, Range, Period, Company), since
    // connectFilter selects the page by int(editorOf(item)).
    for (QWidget* w : {keyword, pnlNumeric, pnlDate, company})
        m_editors->addWidget(w);
    m_editors->setObjectName(QStringLiteral("stackEditors"));

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("过滤选项"), this));
    filterRow->addWidget(comBoxFilter);
    comBoxFilter->setMinimumWidth(120);
    comBoxFilter->setMaxVisibleItems(8);
    filterRow->addWidget(m_editors);
    for (QPushButton* b : {btnAdd, btnClear, btnReset})
        filterRow->addWidget(b);
    filterRow->addStretch(1);
    filterRow->addWidget(btnList);
    return filterRow;
}

// Read-only two-column list of caption and shown value; apply rewrites it from m_conditions after
// each successful run.
QTableWidget* TfrmQueryStat::buildConditionList() {
    valListFilter->setColumnCount(2);
    valListFilter->setHorizontalHeaderLabels(
        {QStringLiteral("过滤项目"), QStringLiteral("过滤取值")});
    valListFilter->verticalHeader()->hide();
    valListFilter->horizontalHeader()->setStretchLastSection(true);
    valListFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    valListFilter->setFixedWidth(300);
    valListFilter->horizontalHeader()->resizeSection(0, 90);
    return valListFilter;
}

// The list with the figures chosen under its columns.
QVBoxLayout* TfrmQueryStat::buildListSide() {
    gridEhList->setObjectName(QStringLiteral("gridEhList"));
    gridEhList->setModel(m_model);
    m_model->attachView(gridEhList);
    gridEhList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridEhList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridEhList->verticalHeader()->setDefaultSectionSize(20);
    gridEhList->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    gridEhList->horizontalHeader()->setSectionsClickable(true);
    // A click on a title sorts the rows by that column.
    connect(gridEhList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortGridByTitle(gridEhList, column); });
    auto* listSide = new QVBoxLayout;
    listSide->setSpacing(0);
    listSide->addWidget(gridEhList, 1);
    listSide->addWidget(gridFooter);
    return listSide;
}

// The same popList serves as btnList's drop-down and as the grid's context menu; export, print and
// preview go into m_rowActions so updateListActions can disable them on an empty list.
void TfrmQueryStat::buildListMenu() {
    QMenu* exportMenu = popList->addMenu(QStringLiteral("导出"));
    const std::pair<const char*, ExportType> exports[] = {{"Text文本文件", ExportType::Text},
                                                          {"Excel电子表格", ExportType::Excel},
                                                          {"Word文档", ExportType::Rtf},
                                                          {"Html网页", ExportType::Html},
                                                          {"csv文件", ExportType::Csv}};
    for (const auto& [text, type] : exports) {
        // A structured binding cannot be captured by a lambda before C++20, so the type is copied
        // into t first.
        const ExportType t = type;
        exportMenu->addAction(QString::fromUtf8(text), this, [this, t] {
            // Checked again here because the menu may still be reachable while the list is empty.
            if (qryList->recordCount() > 0)
                ExportGrid(gridEhList, t, ListTitle);
        });
    }
    m_rowActions << exportMenu->menuAction();
    popList->addAction(QStringLiteral("最佳列宽"), this, [this] {
        // Unticking auto width first returns the sections to Interactive; under Stretch the fitted
        // widths would be spread over the view instead.
        m_autoFit->setChecked(false);
        fitColumns();
    });
    m_autoFit = popList->addAction(QStringLiteral("自动列宽"));
    m_autoFit->setCheckable(true);
    // Stretch fills the view width and Interactive lets the user drag; afterOpen skips fitColumns
    // while this is ticked.
    connect(m_autoFit, &QAction::toggled, this, [this](bool on) {
        gridEhList->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch
                                                                : QHeaderView::Interactive);
    });
    popList->addSeparator();
    m_rowActions << popList->addAction(QStringLiteral("打印"), this, [this] {
        PrintGrid(gridEhList, ListTitle, true, printedFooter());
    });
    m_rowActions << popList->addAction(QStringLiteral("预览"), this, [this] {
        PrintGrid(gridEhList, ListTitle, false, printedFooter());
    });
    btnList->setMenu(popList);
    gridEhList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridEhList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popList->popup(gridEhList->viewport()->mapToGlobal(at)); });
}

void TfrmQueryStat::connectFilter() {
    // comBoxFilterChange clears the values and rechecks btnAdd before the matching editor page is
    // shown; the index check covers the -1 a cleared combo reports.
    connect(comBoxFilter, &QComboBox::currentIndexChanged, this, [this] {
        comBoxFilterChange();
        const int i = comBoxFilter->currentIndex();
        if (i >= 0 && i < m_items.size())
            m_editors->setCurrentIndex(int(editorOf(m_items.at(i))));
    });
    // btnAdd follows the keyword text and the company choice as they change.
    connect(editFilterVal, &QLineEdit::textChanged, this, &TfrmQueryStat::updateAddButton);
    connect(comBoxShipType, &QComboBox::currentIndexChanged, this, &TfrmQueryStat::updateAddButton);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmQueryStat::btnAddClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmQueryStat::btnClearClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmQueryStat::btnResetClick);
}

// connectFilter has already run, so clearing and filling comBoxFilter below fires its handlers;
// m_items is filled first so that they see the new list.
void TfrmQueryStat::buildFilterItems() {
    m_items.clear();
    // Fixed items carry no dataType, so editorOf decides on the key: shipType is Company, FDate is
    // Period, the others are Keyword.
    for (const QString& key : FixedKeys.split(u','))
        m_items.append({WaybillColumns::find(key)->caption, key, {}});
    QStringList userFields;
    // Without a customField table only the fixed items are offered.
    if (TableExists(QStringLiteral("customField"))) {
        QSqlQuery q = OpenQuery(QStringLiteral("select tableName,fieldName,fieldCaption,dataType "
                                               "from customField where tableName=? or tableName=? "
                                               "order by fieldCaption"),
                                {QStringLiteral("expressList"), QStringLiteral("expressDetail")});
        while (q.next()) {
            const QString table = q.value(0).toString();
            const QString name = q.value(1).toString();
            // Only a plain name of a column that exists goes into the statement.
            if (!SqlDialect::isPlainIdentifier(name) || !FieldExists(true, table, name) ||
                userFields.contains(name, Qt::CaseInsensitive))
                continue;
            userFields << name;
            m_items.append({q.value(2).toString(), name, q.value(3).toString()});
        }
    }
    comBoxFilter->clear();
    for (const FilterItem& item : m_items)
        comBoxFilter->addItem(item.caption, item.key);
    // For example, with no user columns the statement reads "select
    // a.shipType,a.FNo,a.FDate,a.toName,a.clientID from expressList a left outer join
    // expressDetail b on b.ListID=a.ID where 1=1 ".
    m_baseSql = QStringLiteral("select a.") + FixedKeys.split(u',').join(QStringLiteral(",a."));
    for (const QString& name : userFields)
        m_baseSql += u',' + name;
    m_baseSql += QStringLiteral(
        " from expressList a left outer join expressDetail b on b.ListID=a.ID where 1=1 ");
}

// Fixed keys are checked before the type; the type is compared case-insensitively. For example,
// "Money" gives Range, "DateTime" gives Period, and "VarChar" or an empty type gives Keyword.
TfrmQueryStat::Editor TfrmQueryStat::editorOf(const FilterItem& item) const {
    if (item.key == CompanyKey)
        return Editor::Company;
    if (item.key == DateKey)
        return Editor::Period;
    const QString type = item.dataType.toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("money"))
        return Editor::Range;
    if (type == QLatin1String("datetime"))
        return Editor::Period;
    return Editor::Keyword;
}

// Keyword and range are cleared, but dates and the company choice are kept, so they carry over to
// the next item.
void TfrmQueryStat::comBoxFilterChange() {
    editFilterVal->clear();
    calcStart->setValue(0);
    calcEnd->setValue(0);
    updateAddButton();
}

// A keyword counts only after quotes and line breaks are removed and the rest is trimmed; the same
// cleaning as in btnAddClick keeps button and action in step. Range and Period are always enabled,
// and a keyword of only quotes and spaces disables the button.
void TfrmQueryStat::updateAddButton() {
    const int i = comBoxFilter->currentIndex();
    if (i < 0 || i >= m_items.size()) {
        btnAdd->setEnabled(false);
        return;
    }
    switch (editorOf(m_items.at(i))) {
    case Editor::Company:
        btnAdd->setEnabled(comBoxShipType->currentIndex() >= 0);
        break;
    case Editor::Keyword: {
        QString keyword = editFilterVal->text();
        keyword.remove(u'\'').remove(u'\r').remove(u'\n');
        btnAdd->setEnabled(!keyword.trimmed().isEmpty());
        break;
    }
    default:
        btnAdd->setEnabled(true);
    }
}

// Works on a copy; m_conditions changes only when apply succeeds. Items are matched by caption,
// not by key.
QList<TfrmQueryStat::Condition> TfrmQueryStat::withCondition(const QString& caption,
                                                             const QString& shown,
                                                             const SqlCondition& condition) const {
    QList<Condition> conditions = m_conditions;
    // A later condition for the same item takes the place of the earlier.
    for (Condition& c : conditions) {
        if (c.caption == caption) {
            c = {caption, shown, condition};
            return conditions;
        }
    }
    conditions.append({caption, shown, condition});
    return conditions;
}

QList<TfrmQueryStat::Condition> TfrmQueryStat::withPeriod(const QString& caption,
                                                          const QString& key, QDate start,
                                                          QDate end) const {
    // Reversed dates are swapped, so either order gives the same period.
    if (end < start)
        std::swap(start, end);
    return withCondition(
        caption, periodText(start, end),
        SqlCondition(QStringLiteral("and ") + key + QStringLiteral(">=? and ") + key +
                         QStringLiteral("<=?"),
                     {start.startOfDay().toString(QLatin1String(SqlDialect::StoredDateTimeFormat)),
                      QDateTime(end, QTime(23, 59, 59))
                          .toString(QLatin1String(SqlDialect::StoredDateTimeFormat))}));
}

// m_conditions is emptied before withPeriod reads it, so the result holds only the seven-day
// period rather than adding to the old list.
void TfrmQueryStat::btnResetClick() {
    m_conditions.clear();
    const QDate today = QDate::currentDate();
    dateStart->setDate(today.addDays(-7));
    dateEnd->setDate(today);
    const QString dateCaption = WaybillColumns::find(DateKey)->caption;
    apply(withPeriod(dateCaption, DateKey, today.addDays(-7), today));
    // Shows the date item, whose period editor matches the condition just applied.
    comBoxFilter->setCurrentIndex(comBoxFilter->findData(DateKey));
    btnClear->setEnabled(true);
    // Reset is disabled because the window is already in its reset state.
    btnReset->setEnabled(false);
}

// An empty list selects every row; the editors and buttons change only when the statement
// succeeds.
void TfrmQueryStat::btnClearClick() {
    if (!apply({}))
        return;
    editFilterVal->clear();
    calcStart->setValue(0);
    calcEnd->setValue(0);
    updateAddButton();
    btnClear->setEnabled(false);
    btnReset->setEnabled(true);
}

// Each editor kind builds the new list differently; nothing is stored until apply succeeds.
void TfrmQueryStat::btnAddClick() {
    const int i = comBoxFilter->currentIndex();
    if (i < 0 || i >= m_items.size())
        return;
    const FilterItem item = m_items.at(i);
    QList<Condition> conditions;
    switch (editorOf(item)) {
    case Editor::Company: {
        if (comBoxShipType->currentIndex() < 0)
            return;
        // The ID is shown in the condition list and bound as an integer.
        const QString id = comBoxShipType->currentData().toString();
        conditions = withCondition(
            item.caption, id,
            SqlCondition(QStringLiteral("and ") + item.key + QStringLiteral("=?"), {id.toInt()}));
        break;
    }
    case Editor::Keyword: {
        QString keyword = editFilterVal->text();
        // Cleaned exactly as in updateAddButton. The keyword is wrapped in % for a substring
        // match, so "abc" binds "%abc%"; wildcards the user types pass through.
        keyword.remove(u'\'').remove(u'\r').remove(u'\n');
        if (keyword.trimmed().isEmpty())
            return;
        conditions = withCondition(
            item.caption, keyword,
            SqlCondition(QStringLiteral("and ") + item.key + QStringLiteral(" like ?"),
                         {u'%' + keyword + u'%'}));
        editFilterVal->clear();
        break;
    }
    case Editor::Range: {
        double start = calcStart->value(), end = calcEnd->value();
        if (end < start)
            std::swap(start, end);
        // Bounds are shown to 15 significant digits, so a range from 0 to 12.5 is shown as
        // ">=0<=12.5", and both bounds are bound as doubles.
        conditions = withCondition(item.caption,
                                   QStringLiteral(">=") + QString::number(start, 'g', 15) +
                                       QStringLiteral("<=") + QString::number(end, 'g', 15),
                                   SqlCondition(QStringLiteral("and ") + item.key +
                                                    QStringLiteral(">=? and ") + item.key +
                                                    QStringLiteral("<=?"),
                                                {start, end}));
        // Unlike dates, the range is zeroed after use.
        calcStart->setValue(0);
        calcEnd->setValue(0);
        break;
    }
    case Editor::Period:
        conditions = withPeriod(item.caption, item.key, dateStart->date(), dateEnd->date());
        break;
    }
    if (!apply(conditions))
        return;
    btnClear->setEnabled(true);
    btnReset->setEnabled(true);
}

bool TfrmQueryStat::apply(const QList<Condition>& conditions) {
    // Every listed condition applies, as on the waybill browse page.
    SqlCondition all;
    for (const Condition& c : conditions)
        all += c.condition;
    // The order follows the fixed FDate and FNo columns, newest first.
    const QString sql = m_baseSql + all.text() + QStringLiteral(" order by FDate desc, FNo desc");
    const QVariantList& values = all.values();
    // The statement is tried before the list is closed, so that a failing
    // one leaves the previous result and its conditions on screen.
    try {
        // The wrapper returns no rows but still makes the database parse the statement and bind
        // its values, so a bad user column or value fails here.
        OpenQuery(QStringLiteral("select * from (") + sql + QStringLiteral(") q where 1=0"),
                  values);
    } catch (const AppError& e) {
        Prompter::current().error(e.text());
        return false;
    }
    // Only from this point on are the conditions stored, the condition list rewritten and the
    // dataset reopened with the same statement and values.
    m_conditions = conditions;
    valListFilter->setRowCount(0);
    for (const Condition& c : m_conditions) {
        const int row = valListFilter->rowCount();
        valListFilter->insertRow(row);
        valListFilter->setItem(row, 0, new QTableWidgetItem(c.caption));
        valListFilter->setItem(row, 1, new QTableWidgetItem(c.shown));
    }
    qryList->close();
    qryList->setSql(sql, values);
    qryList->open();
    afterOpen();
    return true;
}

void TfrmQueryStat::afterOpen() {
    // Company names are read once per open and copied into each onGetText lambda, so the column
    // shows a name instead of the stored ID.
    QHash<int, QString> companies;
    QSqlQuery q = OpenQuery(QStringLiteral("select ID,shipName from shipType"));
    while (q.next())
        companies.insert(q.value(0).toInt(), q.value(1).toString());
    for (int f = 0; f < qryList->fieldCount(); ++f) {
        DataSet::Field& field = qryList->field(f);
        for (const FilterItem& item : m_items) {
            // Labels come from the item captions, matched to field names regardless of case;
            // Period items show the date only.
            if (item.key.compare(field.name, Qt::CaseInsensitive) == 0)
                field.displayLabel = item.caption;
            if (item.key.compare(field.name, Qt::CaseInsensitive) == 0 &&
                editorOf(item) == Editor::Period)
                field.displayFormat = QStringLiteral("yyyy-MM-dd");
        }
        if (field.name.compare(CompanyKey, Qt::CaseInsensitive) == 0)
            field.onGetText = [companies](const QVariant& v) { return companies.value(v.toInt()); };
    }
    // Must precede rebuildFooters and fitColumns, so the model reports the new labels before
    // widths are measured.
    qryList->notifyFieldsChanged();
    rebuildFooters();
    if (!m_autoFit->isChecked())
        fitColumns();
    updateListActions();
}

// One selector per model column, replacing the previous set.
void TfrmQueryStat::rebuildFooters() {
    const int columns = m_model->columnCount();
    const QString file = footersFile();
    QHash<int, QWidget*> selectors;
    QHash<int, QString> names;
    for (int c = 0; c < columns; ++c) {
        const QString name = qryList->field(m_model->fieldOfColumn(c)).name;
        const FilterItem* item = nullptr;
        for (const FilterItem& i : m_items)
            if (i.key.compare(name, Qt::CaseInsensitive) == 0)
                item = &i;
        // Only the company column and Range items count as numeric, so only they are offered sum
        // and average.
        const bool numeric = item && (item->key == CompanyKey || editorOf(*item) == Editor::Range);
        auto* selector = new QComboBox(gridFooter);
        selector->setObjectName(QStringLiteral("comBoxEh_") + name);
        for (const auto& choice : FooterChoices) {
            const QString key = QString::fromLatin1(choice.key);
            if (numeric || key == u'0' || key == u'3')
                selector->addItem(QString::fromUtf8(choice.caption), key);
        }
        const int saved =
            selector->findData(ReadIniString(file, FooterSection, name, QStringLiteral("0")));
        // A stored key the column doesn't offer, or a missing one, gives -1 from findData, and
        // qMax falls back to index 0, which is "0".
        selector->setCurrentIndex(qMax(0, saved));
        selectors.insert(c, selector);
        names.insert(c, name);
    }
    gridFooter->setTexts({});
    gridFooter->setSelectors(selectors);
    // Handlers are connected after the saved choice is set, so restoring it writes nothing back to
    // the ini file.
    for (auto it = selectors.constBegin(); it != selectors.constEnd(); ++it) {
        const int c = it.key();
        // Every value inserted above is a QComboBox.
        auto* selector = static_cast<QComboBox*>(it.value());
        const QString name = names.value(c);
        connect(selector, &QComboBox::currentIndexChanged, this, [this, c, name, selector] {
            WriteIniStrings(footersFile(), FooterSection, {name},
                            {selector->currentData().toString()});
            updateFooter(c);
        });
        updateFooter(c);
    }
}

void TfrmQueryStat::updateFooter(int column) {
    const auto* selector = qobject_cast<const QComboBox*>(gridFooter->selector(column));
    if (!selector)
        return;
    const QString choice = selector->currentData().toString();
    const int field = m_model->fieldOfColumn(column);
    const int rows = qryList->recordCount();
    QString text;
    if (choice == u'3') {
        text = QString::number(rows);
    } else if (choice == u'1' || choice == u'2') {
        double sum = 0;
        for (int r = 0; r < rows; ++r)
            sum += qryList->value(r, field).toDouble();
        const double value = choice == u'1' ? sum : (rows > 0 ? sum / rows : 0);
        text = ValueText::display(QVariant(value), QString());
    }
    gridFooter->setText(column, text);
}

// Walks columns in visual order, skipping hidden ones, with an empty entry where nothing is
// chosen, so names and values line up under the printed columns.
QList<QStringList> TfrmQueryStat::printedFooter() const {
    QStringList names, values;
    bool chosen = false;
    const QHeaderView* header = gridEhList->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (c < 0 || gridEhList->isColumnHidden(c))
            continue;
        const auto* selector = qobject_cast<const QComboBox*>(gridFooter->selector(c));
        const bool shown = selector && selector->currentData().toString() != u'0';
        chosen = chosen || shown;
        names << (shown ? selector->currentText() : QString());
        values << (shown ? gridFooter->text(c) : QString());
    }
    return chosen ? QList<QStringList>{names, values} : QList<QStringList>{};
}

// Empty for a field that has no grid column.
QString TfrmQueryStat::FooterText(const QString& field) const {
    const int column = m_model->columnOfField(field);
    return column < 0 ? QString() : gridFooter->text(column);
}

// Setting the index fires the selector's handler, which saves the choice and recomputes the footer
// as a user change would; a choice the column doesn't offer leaves no current item.
void TfrmQueryStat::SetFooterChoice(const QString& field, const QString& choice) {
    const int column = m_model->columnOfField(field);
    auto* selector = column < 0 ? nullptr : qobject_cast<QComboBox*>(gridFooter->selector(column));
    if (selector)
        selector->setCurrentIndex(selector->findData(choice));
}

// Columns are first sized to their content, then widened to at least the footer selector's size
// hint.
void TfrmQueryStat::fitColumns() {
    // Wide enough for the content and for the footer's selector.
    gridEhList->resizeColumnsToContents();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (const QWidget* selector = gridFooter->selector(c))
            gridEhList->setColumnWidth(
                c, qMax(gridEhList->columnWidth(c), selector->sizeHint().width()));
    }
}

// Export, print and preview are enabled only when the list has rows.
void TfrmQueryStat::updateListActions() {
    const bool rows = qryList->recordCount() > 0;
    for (QAction* a : m_rowActions)
        a->setEnabled(rows);
}
