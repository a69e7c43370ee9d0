/*
 * Dialog over TemplateStore. m_entries mirrors the rows of ListBox index by index; readList reads
 * both again after every change, and selected maps the current row to its entry. Every button
 * handler runs inside guarded, so an AppError or any other exception is shown as a message and the
 * dialog stays open. m_changed is set after each store call that succeeds, and Execute returns it.
 */
#include "waybills/templates/TfrmPrintFormtAdmin.h"

#include "core/AppError.h"
#include "core/Prompter.h"
#include "core/RowsetXml.h"
#include "core/ShowAppException.h"
#include "printing/template/TemplateExchangeFile.h"
#include "printing/template/TemplateStore.h"

#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
const QString FileFilter = QStringLiteral("*.tvf|*.tvf");
const QString Notice = QStringLiteral("系统提示");

// Information message shown when a template has nothing to export or a file gave nothing to
// import.
void tellNoData(const QString& text) {
    Prompter::current().message(Prompter::Icon::Information, QStringLiteral("无数据"), text);
}
} // namespace

TfrmPrintFormtAdmin::TfrmPrintFormtAdmin(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("TfrmPrintFormtAdmin"));
    setWindowTitle(QStringLiteral("打印格式管理"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(10);
    // A window that can be resized gets the window manager's resize bar along
    // its bottom edge, an empty strip under the buttons: it keeps its size.
    root->setSizeConstraint(QLayout::SetFixedSize);
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setMinimumSize(220, 260);
    root->addWidget(ListBox, 1);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    btnNew = addButton("btnNew", QStringLiteral("新建"), QStringLiteral("增加一种新的打印格式"));
    btnReName = addButton("btnReName", QStringLiteral("改名"), QStringLiteral("更改打印格式名称"));
    btnCopy = addButton("btnCopy", QStringLiteral("复制"),
                        QStringLiteral("复制当前格式并产生一个新的格式"));
    btnDel = addButton("btnDel", QStringLiteral("删除"), QStringLiteral("删除选中的打印格式"));
    btnDefault = addButton("btnDefault", QStringLiteral("默认"),
                           QStringLiteral("把选中的打印格式设为默认的打印格式"));
    btnExp = addButton("btnExp", QStringLiteral("导出"), QStringLiteral("把当前打印格式导出保存"));
    btmImp = addButton("btmImp", QStringLiteral("导入"),
                       QStringLiteral("通过外部文件导入一种新的打印格式"));
    BitBtn1 = addButton("BitBtn1", QStringLiteral("关闭"), {});
    // BitBtn1 is added after the stretch, so it sits at the bottom, apart from the other buttons.
    for (QPushButton* b : {btnNew, btnReName, btnCopy, btnDel, btnDefault, btnExp, btmImp})
        column->addWidget(b);
    column->addStretch(1);
    column->addWidget(BitBtn1);
    root->addLayout(column);

    // The tag indexes this same button list again inside btnNewClick, so the order btnNew,
    // btnReName, btnCopy must be the same in both places.
    for (int tag = 0; tag < 3; ++tag)
        connect(QList<QPushButton*>{btnNew, btnReName, btnCopy}[tag], &QPushButton::clicked, this,
                [this, tag] { guarded([this, tag] { btnNewClick(tag); }); });
    const std::pair<QPushButton*, void (TfrmPrintFormtAdmin::*)()> handlers[] = {
        {btnDel, &TfrmPrintFormtAdmin::btnDelClick},
        {btnDefault, &TfrmPrintFormtAdmin::btnDefaultClick},
        {btnExp, &TfrmPrintFormtAdmin::btnExpClick},
        {btmImp, &TfrmPrintFormtAdmin::btmImpClick},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler] { guarded([this, handler] { (this->*handler)(); }); });
    // Execute ignores the result of exec; only m_changed is returned to the caller.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // readList blocks this signal while it refills the list and then calls refreshButtons itself.
    connect(ListBox, &QListWidget::currentRowChanged, this, [this] { refreshButtons(); });
    // Keyboard use: Del removes, F2 renames, Insert adds, as in file lists.
    const std::pair<QKeySequence, QPushButton*> keys[] = {
        {QKeySequence::Delete, btnDel},
        {QKeySequence(Qt::Key_F2), btnReName},
        {QKeySequence(Qt::Key_Insert), btnNew},
    };
    for (const auto& [key, button] : keys) {
        // WidgetShortcut makes the keys act only while the list has focus; QPushButton::click does
        // nothing on a disabled button, so F2 or Del with no row selected has no effect.
        auto* shortcut = new QShortcut(key, ListBox, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    }

    readList();
}

TfrmPrintFormtAdmin::~TfrmPrintFormtAdmin() = default;

bool TfrmPrintFormtAdmin::Execute(QWidget* parent) {
    TfrmPrintFormtAdmin window(parent);
    window.exec();
    // The result is the same whether the window was closed with the button or with Esc.
    return window.changed();
}

QPushButton* TfrmPrintFormtAdmin::addButton(const char* name, const QString& caption,
                                            const QString& hint) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

void TfrmPrintFormtAdmin::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowAppException(std::current_exception());
    }
}

void TfrmPrintFormtAdmin::readList(const QString& name) {
    m_entries = TemplateStore::list();
    const QSignalBlocker block(ListBox);
    ListBox->clear();
    for (const TemplateEntry& e : m_entries)
        ListBox->addItem(e.name);
    // No row is selected unless `name` is found, for example after a delete or when `name` is
    // empty.
    ListBox->setCurrentRow(-1);
    for (int i = 0; i < m_entries.size(); ++i)
        if (!name.isEmpty() && m_entries[i].name == name)
            ListBox->setCurrentRow(i);
    refreshButtons();
}

const TemplateEntry* TfrmPrintFormtAdmin::selected() const {
    const int row = ListBox->currentRow();
    // Row -1, meaning no selection, gives nullptr.
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

bool TfrmPrintFormtAdmin::nameInList(const QString& name) const {
    // Compares exactly, with case, against the list as last read, not against the database.
    for (const TemplateEntry& e : m_entries)
        if (e.name == name)
            return true;
    return false;
}

void TfrmPrintFormtAdmin::refreshButtons() {
    const TemplateEntry* entry = selected();
    // btnNew and btmImp stay enabled, since they need no selection.
    for (QPushButton* b : {btnReName, btnCopy, btnDel, btnDefault, btnExp})
        b->setEnabled(entry != nullptr);
    QFont bold = btnDefault->font();
    // The default button is shown in bold when the selected entry is the default one.
    bold.setBold(entry && entry->isDefault);
    btnDefault->setFont(bold);
}

void TfrmPrintFormtAdmin::btnNewClick(int tag) {
    const TemplateEntry* entry = selected();
    // Renaming and copying need a selected entry; creating a new template does not.
    if (tag != 0 && !entry)
        return;
    // A new template starts with an empty answer; rename and copy start with the current name.
    const QString oldName = tag == 0 ? QString() : entry->name;
    const QPushButton* button = QList<QPushButton*>{btnNew, btnReName, btnCopy}[tag];
    QString answer = oldName;
    if (!Prompter::current().getText(button->toolTip(), QStringLiteral("新格式名称："), answer))
        return;
    const QString name = answer.trimmed();
    // A blank or whitespace-only answer raises AppError, which guarded shows.
    if (name.isEmpty())
        throw AppError(QStringLiteral("请输入相关内容！"));
    // Renaming or copying to the same name is a silent no-op; without this check the duplicate
    // test below would reject the entry as a duplicate of itself.
    if (tag != 0 && name == oldName)
        return;
    // Example: copying "A" as "B" while "B" is listed raises the duplicate error, and nothing is
    // written.
    if (nameInList(name))
        throw AppError(QStringLiteral("格式名称重复！"));
    // `entry` points into m_entries, so it is used here, before readList replaces that list.
    if (tag == 0)
        TemplateStore::create(name);
    else if (tag == 1)
        TemplateStore::rename(entry->id, name);
    else
        TemplateStore::copy(entry->id, name);
    m_changed = true;
    readList(name);
}

void TfrmPrintFormtAdmin::btnDelClick() {
    const TemplateEntry* entry = selected();
    if (!entry ||
        !Prompter::current().ask(QStringLiteral("确认要删除当前打印格式吗？删除后将不可恢复。")))
        return;
    TemplateStore::remove(entry->id);
    m_changed = true;
    // After a delete no row is selected, so the buttons that need a selection are disabled.
    readList();
}

void TfrmPrintFormtAdmin::btnDefaultClick() {
    const TemplateEntry* entry = selected();
    if (!entry)
        return;
    // The name is copied because readList replaces m_entries, which `entry` points into.
    const QString name = entry->name;
    TemplateStore::setDefault(entry->id);
    m_changed = true;
    readList(name);
}

void TfrmPrintFormtAdmin::btnExpClick() {
    const TemplateEntry* entry = selected();
    if (!entry)
        return;
    // A template without element rows is reported before any file dialog opens.
    if (TemplateStore::elementRows(entry->id, {QStringLiteral("FFlag")}).isEmpty()) {
        tellNoData(TemplateExchangeFile::NothingToExport);
        return;
    }
    const QString chosen = Prompter::current().saveFile(btnExp->toolTip(), FileFilter, entry->name);
    if (chosen.isEmpty())
        return;
    // The file is written to the path withExtension returns, and that same path is shown in the
    // message.
    const QString path = TemplateExchangeFile::withExtension(chosen);
    if (!TemplateExchangeFile::write(entry->id, path)) {
        tellNoData(TemplateExchangeFile::NothingToExport);
        return;
    }
    Prompter::current().inform(QStringLiteral("打印格式导出成功，文件保存在：\r") +
                                   QDir::toNativeSeparators(path),
                               Notice);
}

void TfrmPrintFormtAdmin::btmImpClick() {
    const QString path = Prompter::current().openFile(btmImp->toolTip(), FileFilter);
    if (path.isEmpty())
        return;
    // The file's name becomes the template name; the confirmation asks the user to rename a file
    // whose name would clash.
    if (!Prompter::current().ask(
            QStringLiteral("请注意：\r在导入时，会将文件名作为新的格式名称，\r如果与现有格式名称"
                           "重复，请更名后再导入！\r确实要导入选择的打印格式吗？")))
        return;
    const QString name = TemplateExchangeFile::nameFromFile(path);
    int id = 0;
    try {
        id = TemplateExchangeFile::import(path, name);
    } catch (const RowsetXml::Error&) {
        throw AppError(TemplateExchangeFile::Unreadable);
    }
    // An id of 0 means nothing was imported, and the list is left untouched.
    if (id == 0) {
        tellNoData(TemplateExchangeFile::NothingToImport);
        return;
    }
    m_changed = true;
    readList(name);
    Prompter::current().inform(QStringLiteral("打印格式导入成功，请自行更改纸张大小及页边距。"),
                               Notice);
}
