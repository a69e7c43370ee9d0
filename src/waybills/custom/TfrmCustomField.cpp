/*
 * Lets the user define or redefine one user-defined column and stores it as a row of customField
 * keyed by table and column name. The constructor builds the widgets, fills them from the stored
 * row or prepares a new column name, then sizes the window for the chosen input kind. The
 * expression panel is shown only for calculated items; the expression is edited with captions in
 * brackets and stored with column names, and ReplaceBracketed converts between the two. Saving
 * checks the caption, then updates or inserts. After anything has been stored, closing the dialog
 * offers a restart once.
 */
#include "waybills/custom/TfrmCustomField.h"

#include "core/AppError.h"
#include "core/DataRoutines.h"
#include "core/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The "数据类型" choices with the dataType each stores; the schema step
// turns the dataType into the column's type.
const QList<std::pair<QString, QString>>& DataTypes() {
    // Each caption is the combo text and each type string is its item data, which ShowItem looks
    // up and btnOkClick stores.
    static const QList<std::pair<QString, QString>> list{
        {QStringLiteral("文本"), QStringLiteral("VarChar")},
        {QStringLiteral("整数"), QStringLiteral("Integer")},
        {QStringLiteral("小数/金额"), QStringLiteral("Money")},
        {QStringLiteral("日期/时间"), QStringLiteral("DateTime")},
        {QStringLiteral("备注"), QStringLiteral("Memo")},
    };
    return list;
}

// "录入方式" items in the order of their fieldType values 0..3.
const QStringList& InputKinds() {
    // The index in this list is the stored fieldType value, so kCalculated (3) is the expression
    // kind.
    static const QStringList list{QStringLiteral("直接输入"), QStringLiteral("下拉列表选择"),
                                  QStringLiteral("弹出窗口选择"), QStringLiteral("运算表达式")};
    return list;
}

constexpr int kCalculated = 3;
constexpr int kMaxItems = 80;
// CheckCaption enforces this limit; the caption edit itself allows up to 30 characters.
constexpr int kMaxCaptionLength = 20; // width of customField.fieldCaption
constexpr int kNarrowWidth = 360;
constexpr int kWideWidth = 780;
constexpr int kHeight = 290;

} // namespace

TfrmCustomField::TfrmCustomField(const QString& table, const QString& field, const QString& title,
                                 const QList<UsableField>& usable, QWidget* parent)
    : TfrmBase(parent), m_table(table), m_field(field), m_usable(usable) {
    setObjectName(QStringLiteral("frmCustomField"));
    BuildLayout(title);
    // ShowItem runs after BuildLayout, so every widget it fills already exists.
    ShowItem();
    // Called directly because ShowItem changes the kind only when the index differs from 0, and
    // only a change fires the connected signal; without this a new item would keep the default
    // size.
    LBEFieldTypeChange();
    m_edtCaption->setFocus();
}

TfrmCustomField* TfrmCustomField::Open(QWidget* parent, const QString& table, const QString& field,
                                       bool modal, const QString& title,
                                       const QList<UsableField>& usable) {
    // The non-modal dialog that is returned is deleted when it closes, so callers must not keep
    // the pointer past that.
    auto* dlg = new TfrmCustomField(table, field, title, usable, parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        dlg->exec();
        return nullptr;
    }
    dlg->show();
    return dlg;
}

void TfrmCustomField::BuildLayout(const QString& title) {
    setWindowTitle(title);
    auto* root = new QVBoxLayout(this);
    m_pnlTitle = new QLabel(title, this);
    m_pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    // The house font is sized in pixels.
    QFont big = TfrmBase::BaseFont(18);
    big.setBold(true);
    m_pnlTitle->setFont(big);
    m_pnlTitle->setAlignment(Qt::AlignCenter);
    root->addWidget(m_pnlTitle);

    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);
    body->addWidget(BuildItemBox());
    body->addWidget(BuildExpressionPanel(), 1);
    // Connected only after both boxes are built: addItems moves the kind box from -1 to 0, and a
    // slot connected earlier would run before m_pnlExpression exists.
    connect(m_lbeFieldType, &QComboBox::currentIndexChanged, this,
            &TfrmCustomField::LBEFieldTypeChange);
}

// The item's table, name, caption and kinds, with 保存 and 关闭.
QWidget* TfrmCustomField::BuildItemBox() {
    auto* left = new QGridLayout;
    auto addRow = [&](int row, const QString& label, QWidget* w) {
        left->addWidget(new QLabel(label, this), row, 0);
        left->addWidget(w, row, 1);
    };
    m_edtTable = new QLineEdit(m_table, this);
    m_edtTable->setObjectName(QStringLiteral("edtTable"));
    m_edtTable->setReadOnly(true);
    m_edtField = new QLineEdit(this);
    m_edtField->setObjectName(QStringLiteral("edtField"));
    m_edtField->setReadOnly(true);
    m_edtCaption = new QLineEdit(this);
    m_edtCaption->setObjectName(QStringLiteral("edtCaption"));
    m_edtCaption->setMaxLength(30);
    m_lbeFieldType = new QComboBox(this);
    m_lbeFieldType->setObjectName(QStringLiteral("LBEFieldType"));
    m_lbeFieldType->addItems(InputKinds());
    m_lbeDataType = new QComboBox(this);
    m_lbeDataType->setObjectName(QStringLiteral("LBEDataType"));
    for (const auto& [caption, type] : DataTypes())
        m_lbeDataType->addItem(caption, type);
    addRow(0, QStringLiteral("数据表"), m_edtTable);
    addRow(1, QStringLiteral("字段名"), m_edtField);
    addRow(2, QStringLiteral("项目名称"), m_edtCaption);
    addRow(3, QStringLiteral("录入方式"), m_lbeFieldType);
    addRow(4, QStringLiteral("数据类型"), m_lbeDataType);
    auto* note = new QLabel(QStringLiteral("确定好以后不可修改"), this);
    note->setStyleSheet(QStringLiteral("color: red"));
    left->addWidget(note, 5, 1);
    auto* buttons = new QHBoxLayout;
    auto* btnOk = new QPushButton(QStringLiteral("保存"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto* btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    left->addLayout(buttons, 6, 0, 1, 2);
    left->setRowStretch(7, 1);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    // Leaves 24 pixels of the narrow window for margins, so the box fills the window when the
    // expression panel is hidden.
    leftBox->setFixedWidth(kNarrowWidth - 24);
    connect(btnOk, &QPushButton::clicked, this, &TfrmCustomField::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    return leftBox;
}

// The expression of a calculated item, put together from the usable items
// and the keys.
QWidget* TfrmCustomField::BuildExpressionPanel() {
    m_pnlExpression = new QWidget(this);
    m_pnlExpression->setObjectName(QStringLiteral("pnlExpression"));
    auto* right = new QVBoxLayout(m_pnlExpression);
    right->setContentsMargins(0, 0, 0, 0);
    auto* useRow = new QHBoxLayout;
    useRow->addWidget(new QLabel(QStringLiteral("可用项目"), m_pnlExpression));
    m_comBoxEhMayUseField = new QComboBox(m_pnlExpression);
    m_comBoxEhMayUseField->setObjectName(QStringLiteral("comBoxEhMayUseField"));
    for (const UsableField& f : m_usable)
        m_comBoxEhMayUseField->addItem(f.caption, f.fieldName);
    useRow->addWidget(m_comBoxEhMayUseField, 1);
    auto* btnAdd = new QPushButton(QStringLiteral("加入表达式"), m_pnlExpression);
    btnAdd->setObjectName(QStringLiteral("btnAddToExpression"));
    auto* btnClear = new QPushButton(QStringLiteral("清除表达式"), m_pnlExpression);
    btnClear->setObjectName(QStringLiteral("btnClearExpression"));
    useRow->addWidget(btnAdd);
    useRow->addWidget(btnClear);
    right->addLayout(useRow);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(2);
    const QStringList keyCaptions{"+", "-", "*", "/", "1", "2", "3", "4", "5",
                                  "6", "7", "8", "9", "0", ".", "(", ")"};
    for (const QString& k : keyCaptions) {
        auto* b = new QPushButton(k, m_pnlExpression);
        b->setObjectName(QStringLiteral("btnKey") + k);
        b->setFixedWidth(22);
        connect(b, &QPushButton::clicked, this, [this, k] { AppendToExpression(k); });
        keys->addWidget(b);
    }
    keys->addStretch();
    right->addLayout(keys);
    m_edtExpression = new QLineEdit(m_pnlExpression);
    m_edtExpression->setObjectName(QStringLiteral("edtExpression"));
    m_edtExpression->setMaxLength(255);
    right->addWidget(m_edtExpression);
    right->addStretch();
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        // Guards the case of no usable fields, where the combo has no current item.
        if (m_comBoxEhMayUseField->currentIndex() >= 0)
            AppendToExpression(QLatin1Char('[') + m_comBoxEhMayUseField->currentText() +
                               QLatin1Char(']'));
    });
    connect(btnClear, &QPushButton::clicked, m_edtExpression, &QLineEdit::clear);
    return m_pnlExpression;
}

// Leaves the form set for a new item when the field name is blank or no customField row matches
// it. Otherwise it shows the stored row and locks the data type.
void TfrmCustomField::ShowItem() {
    if (m_field.trimmed().isEmpty()) {
        ResetForNewItem();
        return;
    }
    QSqlQuery q =
        OpenQuery(QStringLiteral("select * from customField where tableName=? and fieldName=?"),
                  {m_table, m_field});
    if (!q.next()) {
        ResetForNewItem();
        return;
    }
    m_redefining = true;
    m_edtField->setText(m_field);
    m_edtCaption->setText(q.value(QStringLiteral("fieldCaption")).toString());
    // MatchFixedString makes the lookup case-insensitive, so a stored "varchar" still finds
    // VarChar. An unknown type gives -1 and falls back to the first choice, 文本.
    const int typeIndex = m_lbeDataType->findData(q.value(QStringLiteral("dataType")).toString(),
                                                  Qt::UserRole, Qt::MatchFixedString);
    m_lbeDataType->setCurrentIndex(std::max(typeIndex, 0));
    m_lbeDataType->setEnabled(false);
    const int kind = q.value(QStringLiteral("fieldType")).toInt();
    // A stored kind outside 0..3 is shown as 直接输入 instead of leaving the box without a selection.
    m_lbeFieldType->setCurrentIndex(kind >= 0 && kind < InputKinds().size() ? kind : 0);
    m_edtExpression->setText(
        kind == kCalculated
            ? ReplaceBracketed(q.value(QStringLiteral("expression")).toString(), true)
            : QString());
}

void TfrmCustomField::ResetForNewItem() {
    m_redefining = false;
    // A fresh column name is drawn on every reset, so the next item saved in the same session does
    // not reuse the name just inserted.
    m_field = NewUserFieldName(m_table, QStringLiteral("user_"));
    m_edtField->setText(m_field);
    m_edtCaption->clear();
    m_lbeDataType->setCurrentIndex(0);
    m_lbeDataType->setEnabled(true);
    m_lbeFieldType->setCurrentIndex(0);
    m_edtExpression->clear();
    m_edtCaption->setFocus();
}

// Swaps what stands between brackets when it names a usable field: column
// names become captions for display and captions become column names for
// storing. Bracketed text that names no usable field stays as it is.
QString TfrmCustomField::ReplaceBracketed(const QString& text, bool toCaption) const {
    // The lazy match makes "[a]+[b]" two matches rather than one spanning both. "[]" never matches
    // because at least one character is needed.
    static const QRegularExpression bracketed(QStringLiteral("\\[(.+?)\\]"));
    QString out;
    qsizetype last = 0;
    for (auto it = bracketed.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString inner = m.captured(1);
        QString replacement = m.captured(0);
        for (const UsableField& f : m_usable) {
            // Column names are compared ignoring case and captions exactly. For example, with a
            // usable field whose caption is 重量 and whose name is user_1, "[USER_1]*2" becomes
            // "[重量]*2" for display, and "[重量]*2" becomes "[user_1]*2" for storing.
            if (toCaption ? f.fieldName.compare(inner, Qt::CaseInsensitive) == 0
                          : f.caption == inner) {
                replacement =
                    QLatin1Char('[') + (toCaption ? f.caption : f.fieldName) + QLatin1Char(']');
                break;
            }
        }
        // Copies the unmatched text between the previous match and this one, then the replacement.
        // The tail after the last match is added on return.
        out += text.mid(last, m.capturedStart() - last) + replacement;
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

QString TfrmCustomField::StoredExpression() const {
    return ReplaceBracketed(m_edtExpression->text().trimmed(), false);
}

void TfrmCustomField::AppendToExpression(const QString& text) {
    // Any trailing blanks are dropped before each key or field is appended.
    m_edtExpression->setText(m_edtExpression->text().trimmed() + text);
}

void TfrmCustomField::LBEFieldTypeChange() {
    const bool calculated = m_lbeFieldType->currentIndex() == kCalculated;
    m_pnlExpression->setVisible(calculated);
    const int width = calculated ? kWideWidth : kNarrowWidth;
    // The fixed size changes with the kind, 360 or 780 by 290, so the user cannot resize the
    // dialog.
    setFixedSize(width, kHeight);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Recentres only horizontally on the available screen area and keeps the current vertical
        // position.
        move(area.x() + (area.width() - width) / 2, y());
    }
}

bool TfrmCustomField::CheckCaption(const QString& caption) const {
    auto fail = [](const QString& text) {
        Prompter::current().warn(text);
        return false;
    };
    if (caption.trimmed().isEmpty())
        return fail(QStringLiteral("项目名称不能为空！"));
    // The trimmed caption is tested, so " 12 " counts as purely numeric.
    if (IsInteger(caption.trimmed()))
        return fail(QStringLiteral("项目名称不能为纯数字！"));
    if (caption.size() > kMaxCaptionLength)
        return fail(QStringLiteral("项目名称最多只能有%1个字符！").arg(kMaxCaptionLength));
    // Excludes the item's own row through fieldName<>?, so redefining an item with its current
    // caption is not reported as a duplicate.
    if (!IsQueryEmpty(QStringLiteral("select fieldName from customField where fieldCaption=? "
                                     "and tableName=? and fieldName<>?"),
                      {caption, m_table, m_field}))
        return fail(QStringLiteral("项目名称输入重复，请换名！"));
    QSqlQuery count =
        OpenQuery(QStringLiteral("select count(*) from customField where tableName=?"), {m_table});
    // Counts every item of the table, including the one being redefined.
    if (count.next() && count.value(0).toInt() >= kMaxItems)
        return fail(QStringLiteral("自定义项目最多不能超过80个！"));
    return true;
}

void TfrmCustomField::btnOkClick() {
    // Line breaks and both kinds of quote are stripped, and the cleaned text is written back so
    // the user sees what is checked and stored.
    const QString caption =
        RemoveAllOf(m_edtCaption->text(), {QStringLiteral("\n"), QStringLiteral("\r"),
                                           QStringLiteral("'"), QStringLiteral("\"")});
    m_edtCaption->setText(caption);
    if (!CheckCaption(caption))
        return;
    const int kind = m_lbeFieldType->currentIndex();
    // The values are in the placeholder order shared by both statements: caption, data type, kind,
    // expression, then table and field for the key.
    const QVariantList values{caption, m_lbeDataType->currentData().toString(),
                              kind,    kind == kCalculated ? StoredExpression() : QString(),
                              m_table, m_field};
    try {
        ExecSQLParams(
            m_redefining
                ? QStringLiteral("update customField set fieldCaption=?,dataType=?,fieldType=?,"
                                 "expression=? where tableName=? and fieldName=?")
                : QStringLiteral("insert into customField(fieldCaption,dataType,fieldType,"
                                 "expression,tableName,fieldName)values(?,?,?,?,?,?)"),
            values);
    } catch (const AppError& e) {
        Prompter::current().error(e.text());
        return;
    }
    // Set only after a successful statement; a failed one returns above, so done() will not offer
    // a restart for it.
    m_changed = true;
    if (m_redefining)
        accept();
    else
        ResetForNewItem();
}

void TfrmCustomField::done(int result) {
    TfrmBase::done(result);
    // m_restartOffered keeps the restart question to one offer even if done() runs more than once.
    if (m_changed && !m_restartOffered) {
        m_restartOffered = true;
        AskRestart(QString(), false);
    }
}
