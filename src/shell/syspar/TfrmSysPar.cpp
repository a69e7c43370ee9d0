/*
 * Builds and runs the preferences dialog. A three-entry tree on the left picks one of three
 * stacked pages, and a bottom row holds OK, Cancel and Apply. Open constructs the dialog and calls
 * LoadValues to fill the controls from the autostart entry, ComSys and the main window's ini file,
 * then runs it modally. Each input control's change signal enables Apply, and that enabled state
 * is the only changed flag: Changed reads it, Apply stores and disables it, and OK stores only
 * while it is set. LoadValues runs after connectChanges, so it must end by disabling Apply, which
 * its own setters have just enabled.
 */
#include "shell/syspar/TfrmSysPar.h"

#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/RepeatCheckDays.h"
#include "core/Settings.h"
#include "shell/syspar/Autostart.h"
#include "shell/syspar/HotKeyEdit.h"
#include "widgets/ShortcutWord.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// A titled group of radio buttons laid out in `columns` columns; the
// button ids are the item indexes.
QGroupBox* NewRadioGroup(QWidget* parent, const char* name, const QString& title,
                         const QStringList& items, int columns, QButtonGroup** group) {
    // The QButtonGroup is parented to the box and is exclusive by default, so checking one button
    // unchecks the others in the group.
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        // Each button's object name is the group name plus its index, for example "rgpBillNo2" for
        // the third bill-number choice.
        r->setObjectName(QString::fromLatin1(name) + QString::number(i));
        (*group)->addButton(r, i);
        // Buttons fill rows left to right. With 2 columns, index 3 lands at row 1, column 1. With
        // 3 items in 3 columns, all of them share row 0.
        grid->addWidget(r, i / columns, i % columns);
    }
    return box;
}

// Wraps one widget in a titled box. Adding it to the box's layout reparents the widget into the
// box.
QGroupBox* NewGroup(QWidget* parent, const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title, parent);
    auto* l = new QVBoxLayout(box);
    l->addWidget(content);
    return box;
}

// Checks the button whose id is the stored number. A value that is not a number, or an id with no
// button (such as "7" in the four-item bill-number group), leaves every button unchecked.
void SelectIndex(QButtonGroup* group, const QString& value) {
    bool ok = false;
    const int index = value.toInt(&ok);
    if (QAbstractButton* b = ok ? group->button(index) : nullptr) {
        b->setChecked(true);
        return;
    }
    // No item: clear the group, which exclusivity would otherwise forbid.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// Gives a checkbox state in the "1"/"0" form that LoadValues compares against.
QString OneZero(const QCheckBox* c) {
    return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

// connectChanges runs last, so the default shortcut set while building the pages does not enable
// Apply.
TfrmSysPar::TfrmSysPar(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("TfrmSysPar"));
    setWindowTitle(QStringLiteral("首选项"));
    // CustomizeWindowHint drops the default title-bar buttons, leaving only the title, the system
    // menu and the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout;
    root->addLayout(top, 1);

    m_tvLeft = new QTreeWidget(this);
    m_tvLeft->setObjectName(QStringLiteral("tvLeft"));
    m_tvLeft->setHeaderHidden(true);
    m_tvLeft->setRootIsDecorated(false);
    m_tvLeft->setFixedWidth(110);
    m_tvLeft->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tree's row index is used directly as the page index in connectChanges, so these three
    // entries must stay in the same order as the pages added below.
    for (const char* node : {"常用选项", "快捷键", "快递单录入"})
        m_tvLeft->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(node)}));
    top->addWidget(m_tvLeft);

    m_pgCtl = new QStackedWidget(this);
    m_pgCtl->setObjectName(QStringLiteral("pgCtl"));
    top->addWidget(m_pgCtl, 1);

    m_pgCtl->addWidget(buildGeneralPage());
    m_pgCtl->addWidget(buildHotKeyPage());
    m_pgCtl->addWidget(buildEntryPage());
    root->addLayout(buildButtons());

    setFixedSize(455, 353);
    connectChanges();
}

// 常用选项
QWidget* TfrmSysPar::buildGeneralPage() {
    auto* page0 = new QWidget(m_pgCtl);
    auto* l0 = new QVBoxLayout(page0);
    m_chkAutoRun =
        NewCheck(page0, "chk_AutoRun", QStringLiteral("启动计算机时，自动启动Tovenmark"));
    l0->addWidget(NewGroup(page0, QStringLiteral("启动"), m_chkAutoRun));
    m_chkExitAppConfir =
        NewCheck(page0, "chk_ExitAppConfir", QStringLiteral("退出Tovenmark时，弹出确认窗口"));
    l0->addWidget(NewGroup(page0, QStringLiteral("退出"), m_chkExitAppConfir));
    // Three items in three columns make one row. The checked id, 0 to 2, is what StoreValues
    // writes under IAM.
    l0->addWidget(NewRadioGroup(
        page0, "RG_gexin", QStringLiteral("我是*"),
        {QStringLiteral("淘宝卖家"), QStringLiteral("拍拍卖家"), QStringLiteral("都不是")}, 3,
        &m_rgGexin));
    l0->addStretch();
    return page0;
}

// 快捷键
QWidget* TfrmSysPar::buildHotKeyPage() {
    auto* page1 = new QWidget(m_pgCtl);
    auto* l1 = new QVBoxLayout(page1);
    auto* keyRow = new QHBoxLayout;
    auto* keyLabel = new QLabel(QStringLiteral("一键填入"), page1);
    m_hotKey = new HotKeyEdit(page1);
    m_hotKey->setObjectName(QStringLiteral("HotKeyOnKeyIn"));
    // This default shows only until LoadValues replaces it with the stored shortcut word.
    m_hotKey->setKeySequence(WordToShortcut(DefaultQuickFillShortcutWord));
    keyLabel->setBuddy(m_hotKey);
    auto* star = new QLabel(QStringLiteral("*"), page1);
    star->setStyleSheet(QStringLiteral("color: red;"));
    keyRow->addWidget(keyLabel);
    keyRow->addWidget(m_hotKey, 1);
    keyRow->addWidget(star);
    auto* keyDefault = new QPushButton(QStringLiteral("恢复默认"), page1);
    keyDefault->setObjectName(QStringLiteral("btnHotKeyDefault"));
    keyDefault->setToolTip(QStringLiteral("恢复为 Ctrl+Q"));
    // setKeySequence emits keySequenceChanged when the shortcut differs from the current one, and
    // that signal enables Apply.
    connect(keyDefault, &QPushButton::clicked, this,
            [this] { m_hotKey->setKeySequence(WordToShortcut(DefaultQuickFillShortcutWord)); });
    keyRow->addWidget(keyDefault);
    l1->addLayout(keyRow);
    l1->addStretch();
    return page1;
}

// 快递单录入
QWidget* TfrmSysPar::buildEntryPage() {
    auto* page2 = new QWidget(m_pgCtl);
    auto* l2 = new QVBoxLayout(page2);
    m_chkSwitchInAutoNew = NewCheck(page2, "chk_SwitchInAutoNew",
                                    QStringLiteral("从“浏览”页切换到“录入”页时自动新增"));
    m_chkPostedAutoNew = NewCheck(page2, "chk_PostedAutoNew", QStringLiteral("保存后自动新增"));
    l2->addWidget(m_chkSwitchInAutoNew);
    l2->addWidget(m_chkPostedAutoNew);
    auto* nearRow = new QHBoxLayout;
    m_chkNearDayRepeat = NewCheck(page2, "ChkNearDayRepeat", QStringLiteral("最近"));
    m_leNearDayRepeat = new QLineEdit(page2);
    m_leNearDayRepeat->setObjectName(QStringLiteral("LENearDayRepeat"));
    // The validator accepts zero to four digits, so the field holds 0 to 9999 or is empty. An
    // empty field is handled as "no integer" when the values are stored.
    m_leNearDayRepeat->setMaxLength(4);
    m_leNearDayRepeat->setFixedWidth(44);
    m_leNearDayRepeat->setToolTip(QStringLiteral("输入0总是提示"));
    m_leNearDayRepeat->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), page2));
    auto* nearLabel = new QLabel(QStringLiteral("天内存在相同的客户ID或姓名时提示"), page2);
    nearLabel->setBuddy(m_leNearDayRepeat);
    nearRow->addWidget(m_chkNearDayRepeat);
    nearRow->addWidget(m_leNearDayRepeat);
    nearRow->addWidget(nearLabel);
    nearRow->addStretch();
    l2->addLayout(nearRow);
    // Four choices in two columns form a 2×2 grid. The ids 0 to 3 are stored under BILLNONEWTYPE.
    l2->addWidget(
        NewRadioGroup(page2, "rgpBillNo", QStringLiteral("快递单号新增方式"),
                      {QStringLiteral("最大单号+1"), QStringLiteral("上次单号+1"),
                       QStringLiteral("我自己手工录入"), QStringLiteral("由程序随机生成")},
                      2, &m_rgpBillNo));
    l2->addStretch();
    return page2;
}

QHBoxLayout* TfrmSysPar::buildButtons() {
    auto* bottom = new QHBoxLayout;
    // The note refers to the red stars beside the identity group and the quick-fill shortcut.
    auto* note = new QLabel(QStringLiteral("有*部分在重新启动本软件后生效"), this);
    note->setObjectName(QStringLiteral("labNote"));
    note->setStyleSheet(QStringLiteral("color: red;"));
    bottom->addWidget(note, 1);
    m_btnOk = new QPushButton(QStringLiteral("确定"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    // OK is the default button, so Enter confirms the dialog. The other two buttons are not
    // auto-default, so giving them focus does not move the Enter target.
    m_btnOk->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    m_btnApply = new QPushButton(QStringLiteral("应用"), this);
    m_btnApply->setObjectName(QStringLiteral("btnApply"));
    m_btnApply->setAutoDefault(false);
    for (QPushButton* b : {m_btnOk, cancel, m_btnApply})
        bottom->addWidget(b);
    // Cancel closes the dialog without storing anything. Values already stored by Apply remain in
    // place.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return bottom;
}

void TfrmSysPar::connectChanges() {
    // The item can be null when the tree's current item is cleared, so no page switch happens
    // then.
    connect(m_tvLeft, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            ShowPage(m_tvLeft->indexOfTopLevelItem(item));
    });
    for (QCheckBox* c : {m_chkAutoRun, m_chkExitAppConfir, m_chkSwitchInAutoNew, m_chkPostedAutoNew,
                         m_chkNearDayRepeat})
        connect(c, &QCheckBox::toggled, this, [this] { SetChanged(); });
    // This second handler on the same checkbox keeps the days field enabled only while the option
    // is on.
    connect(m_chkNearDayRepeat, &QCheckBox::toggled, this, [this] { ChkNearDayRepeatClick(); });
    for (QButtonGroup* g : {m_rgGexin, m_rgpBillNo})
        connect(g, &QButtonGroup::idToggled, this, [this] { SetChanged(); });
    connect(m_hotKey, &QKeySequenceEdit::keySequenceChanged, this, [this] { SetChanged(); });
    connect(m_leNearDayRepeat, &QLineEdit::textChanged, this, [this] { SetChanged(); });
    connect(m_btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(m_btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
}

// The dialog lives on the stack. exec blocks until it closes, and the dialog is destroyed when
// Open returns.
void TfrmSysPar::Open(QWidget* parent) {
    TfrmSysPar dlg(parent);
    dlg.LoadValues();
    dlg.exec();
}

void TfrmSysPar::LoadValues() {
    // The box is checked when any program is registered for autostart, not only when this
    // executable is.
    m_chkAutoRun->setChecked(!ReadAutostart().trimmed().isEmpty());
    m_chkExitAppConfir->setChecked(
        ReadComSys(QStringLiteral("EXITAPPCONFIR"), QStringLiteral("0")) == QLatin1String("1"));
    SelectIndex(m_rgGexin, ReadComSys(QStringLiteral("IAM"), QStringLiteral("0")));
    m_chkSwitchInAutoNew->setChecked(
        ReadComSys(QStringLiteral("SWITCHINAUTONEW"), QStringLiteral("0")) == QLatin1String("1"));
    m_chkPostedAutoNew->setChecked(
        ReadComSys(QStringLiteral("POSTEDAUTONEW"), QStringLiteral("0")) == QLatin1String("1"));
    SelectIndex(m_rgpBillNo, ReadComSys(QStringLiteral("BILLNONEWTYPE"), QStringLiteral("0")));
    // The stored shortcut word is text. toInt turns a value that is not a number into 0 before
    // WordToShortcut converts it.
    m_hotKey->setKeySequence(WordToShortcut(
        ReadComSys(QStringLiteral("HOTKEYONKEYIN"), QString::number(DefaultQuickFillShortcutWord))
            .toInt()));

    // Both repeat-check values live in the sysPar section of the main window's ini file. The
    // on/off value defaults to "1", so the check is on for a new installation.
    const QString ini = FormIniFileName(QStringLiteral("TfrmMain"));
    m_chkNearDayRepeat->setChecked(ReadIniString(ini, QStringLiteral("sysPar"),
                                                 QStringLiteral("NearDayRepeat"),
                                                 QStringLiteral("1")) == QLatin1String("1"));
    // A new installation has named no days: the field shows the month the
    // repeat question uses then, so that 应用 does not turn it into "0".
    QString days =
        ReadIniString(ini, QStringLiteral("sysPar"), QStringLiteral("NearDayRepeatDays"), {});
    if (m_chkNearDayRepeat->isChecked() && !IsInteger(days.trimmed()))
        days = QString::number(DefaultRepeatCheckDays);
    m_leNearDayRepeat->setText(days);
    // Set explicitly because toggled, and with it ChkNearDayRepeatClick, fires only when
    // setChecked actually changes the state.
    m_leNearDayRepeat->setEnabled(m_chkNearDayRepeat->isChecked());

    // Every setter above has triggered SetChanged through its signal, so disabling Apply here is
    // what makes the freshly loaded dialog count as unchanged.
    m_btnApply->setEnabled(false);
    // Selecting the first item switches pages through currentItemChanged. ShowPage(0) covers the
    // case where that item was already current, when no signal fires.
    m_tvLeft->setCurrentItem(m_tvLeft->topLevelItem(0));
    ShowPage(0);
}

void TfrmSysPar::StoreValues() {
    // This writes the running executable's path. If WriteAutostart throws, the exception leaves
    // StoreValues and none of the writes below happen.
    if (m_chkAutoRun->isChecked())
        WriteAutostart(QCoreApplication::applicationFilePath());
    else
        RemoveAutostart();

    WriteComSys(QStringLiteral("EXITAPPCONFIR"), OneZero(m_chkExitAppConfir), QStringLiteral("0"));
    // checkedId returns -1 when no button is checked, and that number is the value written.
    WriteComSys(QStringLiteral("IAM"), QString::number(m_rgGexin->checkedId()),
                QStringLiteral("0"));
    // The key sequence is stored as the number ShortcutToWord produces, the same form LoadValues
    // reads back.
    WriteComSys(QStringLiteral("HOTKEYONKEYIN"),
                QString::number(ShortcutToWord(m_hotKey->keySequence())),
                QString::number(DefaultQuickFillShortcutWord));
    WriteComSys(QStringLiteral("SWITCHINAUTONEW"), OneZero(m_chkSwitchInAutoNew),
                QStringLiteral("0"));
    WriteComSys(QStringLiteral("POSTEDAUTONEW"), OneZero(m_chkPostedAutoNew), QStringLiteral("0"));
    WriteComSys(QStringLiteral("BILLNONEWTYPE"), QString::number(m_rgpBillNo->checkedId()),
                QStringLiteral("0"));

    // This is the same fallback as in LoadValues. It is applied to the field as well, so the text
    // shown matches what is stored.
    if (m_chkNearDayRepeat->isChecked() && !IsInteger(m_leNearDayRepeat->text().trimmed()))
        m_leNearDayRepeat->setText(QString::number(DefaultRepeatCheckDays));
    // Both keys are written in one call. The days are written as empty while the option is off.
    WriteIniStrings(FormIniFileName(QStringLiteral("TfrmMain")), QStringLiteral("sysPar"),
                    {QStringLiteral("NearDayRepeat"), QStringLiteral("NearDayRepeatDays")},
                    {OneZero(m_chkNearDayRepeat),
                     m_chkNearDayRepeat->isChecked() ? m_leNearDayRepeat->text() : QString()});
}

// Apply's enabled state is the changed flag: SetChanged sets it, and LoadValues and btnApplyClick
// clear it.
bool TfrmSysPar::Changed() const {
    return m_btnApply->isEnabled();
}

void TfrmSysPar::SetChanged() {
    m_btnApply->setEnabled(true);
}

// Out-of-range indexes are ignored, including the -1 that indexOfTopLevelItem returns for an item
// not in the tree.
void TfrmSysPar::ShowPage(int index) {
    if (index >= 0 && index < m_pgCtl->count())
        m_pgCtl->setCurrentIndex(index);
}

void TfrmSysPar::ChkNearDayRepeatClick() {
    const bool on = m_chkNearDayRepeat->isChecked();
    m_leNearDayRepeat->setEnabled(on);
    // Clearing the field emits textChanged, which enables Apply a second time. Turning the option
    // back on leaves the field empty until StoreValues fills in the default.
    if (!on)
        m_leNearDayRepeat->clear();
}

void TfrmSysPar::btnOkClick() {
    // The window closes even when storing failed; the failure is still shown.
    const auto close = qScopeGuard([this] { accept(); });
    // Without a change since the last store, OK only closes the dialog.
    if (Changed())
        StoreValues();
}

void TfrmSysPar::btnApplyClick() {
    // Apply stores without checking Changed. If StoreValues throws, the next line is skipped and
    // Apply stays enabled.
    StoreValues();
    m_btnApply->setEnabled(false);
}
