/*
 * Function wizard: a list of the functions in kFunctions. Choosing a row shows that function's
 * help and only the argument edits it takes. result() joins the edits into call text such as
 * "Max(A,B)". attachTo adds an "f" button to a formula edit; the button runs the wizard modally
 * through run() and writes the call into that edit.
 */
#include "designer/TFuncWizFrm.h"

#include "core/Prompter.h"
#include "designer/OptionGroups.h"
#include "designer/TZtBtnEdit.h"
#include "designer/TfrmSelect.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Which edits a function takes: expression, value 1, value 2; and whether
// value 2 is a quoted string.
struct Function {
    const char* name;
    const char* help;
    bool expression, value1, value2;
    // Only Spacer sets this; result() wraps its value 2 in single quotes.
    bool quoteValue2 = false;
};

// A list row indexes this table directly in showFunction and result(), so the list order and the
// table order must stay the same.
const Function kFunctions[] = {
    {"SmallToBig", "函数格式：SmallTiBig(Value)\n数字转换为人民币大写", false, true, false},
    {"SumByPage", "函数格式：SumByPage(Value)\n指定项目本页合计数", false, true, false},
    {"SumByTotal", "函数格式：SumByTotal(Value)\n指定项目至本页累计数", false, true, false},
    {"if", "函数格式：if(Expression,Value1,Value2)\n如表达式为真，则返回值一，否则返回值二", true,
     true, true},
    {"Round", "函数格式：Round(Value)\n四舍五入取整", false, true, false},
    {"Max", "函数格式：Max(Value1,Value2)\n返回最大值", false, true, true},
    {"Min", "函数格式：Min(Value1,Value2)\n返回最小值", false, true, true},
    {"Spacer", "函数格式：Spacer(Value1,Value2)\n在每个字符之间间隔指定字符", false, true, true,
     true},
    {"SubStr",
     "函数格式：SubStr(Expression,Value1,Value2)\n取子串，取字符串\"Expression\"从\"Value1\"位置\""
     "Value2\"长度的子串",
     true, true, true},
    {"DateToChi",
     "函数格式：DateToChi(Expression,Value1)\n把日期转换为汉字大写，把十位长度的日期字符串\""
     "Expression\"按照\"Value1\"的格式\n转换为汉字大写",
     true, true, false},
    {"CountByPage", "函数格式：CountByPage()\n本页数据行数", false, false, false},
    {"CountByTotal", "函数格式：CountByTotal()\n累计数据行数", false, false, false},
};

} // namespace

TFuncWizFrm::TFuncWizFrm(const QString& mainItems, const QString& detailItems, QWidget* parent)
    : QDialog(parent), m_mainItems(mainItems), m_detailItems(detailItems) {
    setObjectName(QStringLiteral("FuncWizFrm"));
    setWindowTitle(QStringLiteral("函数向导"));
    auto* layout = new QHBoxLayout(this);
    auto* listBox = new QGroupBox(QStringLiteral("函数列表"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    m_list = new QListWidget(listBox);
    m_list->setObjectName(QStringLiteral("lstFunc"));
    // Row i shows kFunctions[i].name.
    for (const Function& f : kFunctions)
        m_list->addItem(QString::fromUtf8(f.name));
    listLayout->addWidget(m_list);
    layout->addWidget(listBox);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    const QString captions[3] = {QStringLiteral("表达式"), QStringLiteral("值一"),
                                 QStringLiteral("值二")};
    // Index 0 is the expression, 1 is value 1 and 2 is value 2, matching the order of the flags in
    // Function.
    for (int i = 0; i < 3; ++i) {
        m_edits[i] = new TZtBtnEdit(this);
        m_edits[i]->setObjectName(QStringLiteral("edArg%1").arg(i));
        m_captions[i] = new QLabel(captions[i], this);
        form->addRow(m_captions[i], m_edits[i]);
        // Double-clicking an edit opens the item picker over the main and detail item lists and
        // passes it that edit; i is captured by value so each edit keeps its own index.
        connect(m_edits[i], &TZtBtnEdit::doubleClicked, this, [this, i] {
            TfrmSelect::pick(this, QStringLiteral("函数数据项"), m_mainItems, m_edits[i],
                             m_detailItems);
        });
    }
    right->addLayout(form);
    auto* helpBox = new QGroupBox(QStringLiteral("函数说明"), this);
    auto* helpLayout = new QVBoxLayout(helpBox);
    m_help = new QLabel(helpBox);
    m_help->setObjectName(QStringLiteral("labHelp"));
    m_help->setWordWrap(true);
    m_help->setMinimumHeight(60);
    helpLayout->addWidget(m_help);
    right->addWidget(helpBox, 1);
    OptionGroups::addButtons(this, right, QStringLiteral("btnOk"), QStringLiteral("btnClose"),
                             QStringLiteral("确定"), QStringLiteral("关闭"));
    layout->addLayout(right, 1);
    connect(m_list, &QListWidget::currentRowChanged, this, &TFuncWizFrm::showFunction);
    // Row -1 hides all three edits and blanks the help text until a function is chosen.
    showFunction(-1);
    resize(520, 300);
}

void TFuncWizFrm::showFunction(int row) {
    // row is -1 when the list loses its current row.
    const bool valid = row >= 0 && row < int(std::size(kFunctions));
    const Function* f = valid ? &kFunctions[row] : nullptr;
    m_help->setText(f ? QString::fromUtf8(f->help) : QString());
    const bool shown[3] = {f && f->expression, f && f->value1, f && f->value2};
    for (int i = 0; i < 3; ++i) {
        m_edits[i]->setVisible(shown[i]);
        m_captions[i]->setVisible(shown[i]);
        // A hidden edit must not carry an earlier function's text into this call.
        if (!shown[i])
            m_edits[i]->clear();
    }
}

// Builds the call from the selected function's flags and skips the edits it does not take.
// DateToChi with expression D and value 1 F gives "DateToChi(D,F)", and Spacer with X and - gives
// "Spacer(X,'-')". CountByPage takes no edit and falls to the last branch with the expression
// edit, which showFunction cleared, giving "CountByPage()". An empty edit still leaves its comma,
// as in "Max(A,)".
QString TFuncWizFrm::result() const {
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(std::size(kFunctions)))
        return QString();
    const Function& f = kFunctions[row];
    const QString e = m_edits[0]->text(), v1 = m_edits[1]->text(), v2 = m_edits[2]->text();
    QString args;
    if (f.expression && f.value1 && f.value2)
        args = e + QLatin1Char(',') + v1 + QLatin1Char(',') + v2;
    else if (f.expression && f.value1)
        args = e + QLatin1Char(',') + v1;
    else if (f.value1 && f.value2)
        args = v1 + QLatin1Char(',') +
               (f.quoteValue2 ? QLatin1Char('\'') + v2 + QLatin1Char('\'') : v2);
    else if (f.value1)
        args = v1;
    else
        args = e;
    return QString::fromUtf8(f.name) + QLatin1Char('(') + args + QLatin1Char(')');
}

void TFuncWizFrm::accept() {
    // Without a selection the warning is shown and the dialog stays open, so an accepted dialog
    // always has a row for result().
    if (m_list->currentRow() < 0) {
        Prompter::current().message(Prompter::Icon::Warning, QStringLiteral("Morrowin软件"),
                                    QStringLiteral("请选择一个函数！"));
        return;
    }
    QDialog::accept();
}

// The lambda copies the edit and parent pointers and both item lists, so the wizard offers the
// lists as they were when attached.
void TFuncWizFrm::attachTo(TZtBtnEdit* edit, QWidget* parent, const QString& mainItems,
                           const QString& detailItems) {
    QObject::connect(edit->addButton(QStringLiteral("f"), QStringLiteral("函数向导")),
                     &QAction::triggered, parent, [=] {
                         const QString call = run(parent, mainItems, detailItems);
                         // run() returns an empty string on cancel, and this check leaves the
                         // edit's text unchanged then.
                         if (!call.trimmed().isEmpty())
                             edit->setText(call);
                     });
}

// The dialog lives on the stack and exec() blocks until it closes; the result is read before the
// dialog is destroyed.
QString TFuncWizFrm::run(QWidget* parent, const QString& mainItems, const QString& detailItems) {
    TFuncWizFrm wizard(mainItems, detailItems, parent);
    return wizard.exec() == QDialog::Accepted ? wizard.result() : QString();
}
