/*
 * Builds the quick-fill page: a foldable help column on the left whose text and colour follow the
 * selected channel, and a channel combo and text box on the right. The channel list is read on
 * demand: on first show, after the define button, or when a parse comes before the page was ever
 * shown; m_channelsRead records that it happened. Text reaches parse either by double-clicking the
 * box or by the one-key action, which first puts the clipboard into the box; both go through
 * parseShowingErrors, so an exception becomes a shown message. The placeholder is grey text held
 * in the box itself, and m_showingPlaceholder keeps it from being parsed. Whether the help is
 * folded is saved to an ini file and read back at construction.
 */
#include "waybills/quickfillpane/QuickFillPane.h"

#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/ShowAppException.h"
#include "waybills/quickfill/QuickWayChannels.h"
#include "waybills/quickfillpane/QuickFillTextBox.h"
#include "widgets/ShortcutWord.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Ini section and key of the help column's state: "0" means folded, and any other value, including
// the default "-1", means shown.
const char* const kHelpSection = "quickWay";
const char* const kHelpKey = "labQWHelp";

// The setting is kept in the ini file FormIniFileName gives for "TfrmBillList".
QString settingsFile() {
    return FormIniFileName(QStringLiteral("TfrmBillList"));
}

// One row of the help table: the channel name compared with the combo text, its instructions, and
// the label colour used with them.
struct ChannelHelp {
    const char* channel;
    const char* text;
    Qt::GlobalColor colour;
};

// Every built-in channel tells how to copy its page; a channel of the
// user's own has no instructions to give.
const ChannelHelp kChannelHelp[] = {
    {"淘宝",
     "　　该通道适用于普通淘宝卖家，使用方法：进入淘宝后台页面“卖家中心”——“交易管理”——“已卖出的宝贝"
     "”页"
     "面，点击“详情”会打开交易详情新页面，此时先点击一下“收货和物流信息”，再全选此页面(Ctrl+A)"
     "，然后复制"
     "(Ctrl+C)回到软件在右边空白框中单击鼠标右键选择“一键填入”或按相关快捷键("
     "可在下拉菜单“文件”——“系统设"
     "置”中自定义快捷键)，系统会自动分析并填入收货人信息。",
     Qt::blue},
    {"拍拍",
     "　　该通道适用于拍拍卖家，使用方法：在“等待卖家发货”页面点击“订单详情”，会弹出一个新页面，然"
     "后点击“复"
     "制收货信息”，再在右边框中单击鼠标右键选择“一键填入”或按相关快捷键("
     "可在下拉菜单“文件”——“系统设置”中"
     "自定义快捷键)，系统会自动分析并填入收货人信息。",
     Qt::darkGreen},
    {"有啊", "　　该通道适用于百度有啊卖家", Qt::darkCyan},
    {"淘宝(发货管理)",
     "　　该通道适用于淘宝大卖家，使用方法：进入淘宝后台页面“卖家中心”——“物流管理”——“发货”页面，然"
     "后复制"
     "收货信息，再在回到这里右边空白框中单击鼠标右键选择“一键填入”或按相关快捷键("
     "可在下拉菜单“文件”——“系统"
     "设置”中自定义快捷键)，系统会自动分析并填入收货人信息。",
     Qt::darkRed},
};

// Used when the combo has channels but the selected one matches no row of kChannelHelp.
const char* const kOwnChannelHelp = "　　该快速通道格式可能是您自己定义的，没有相关操作说明。";
// Used when the combo holds no channel at all.
const char* const kNoChannelHelp =
    "　　您还没有定义快速通道，使用方法：首次使用先点击“设置我的快速通道”，定义好您的收件人信息数据"
    "格式，以"
    "后使用时只需选择正确的通道，然后复制收货人信息，再在右边框中单击鼠标右键选择“一键填入”或按相关"
    "快捷键(可"
    "在下拉菜单“文件”——“系统设置”中自定义快捷键)，系统会自动分析并填入收货人信息。";

// Placeholder separates its lines with \r, while the box holds \n after showPlaceholder, so both
// sides drop every line break and are trimmed before they are compared.
QString withoutLineFeeds(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.trimmed();
}

} // namespace

// The \r separators are turned into \n by showPlaceholder before the text goes into the box.
const QString QuickFillPane::Placeholder = QStringLiteral(
    "这里是特别为您准备的快速通道功能，它能帮助您快速填入收件人信息。\r先复制好收件人信息，然后在此"
    "单"
    "击鼠标右键选择“一键填入”或按相应的快捷键即可。\r更多详细操作方法，请看左侧文字说明。");

QuickFillPane::QuickFillPane(QWidget* parent) : QWidget(parent) {
    BuildHelp();
    m_channels = new QComboBox(this);
    m_channels->setObjectName(QStringLiteral("comBoxQW"));
    m_channels->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each selection change rewrites the help; refreshChannels blocks this signal while it refills
    // the combo and then calls refreshHelp once itself.
    connect(m_channels, &QComboBox::currentIndexChanged, this, [this] { refreshHelp(); });

    BuildTextBox();

    auto* define = new QPushButton(QStringLiteral("设置我的快速通道"), this);
    define->setObjectName(QStringLiteral("btnSetQW"));
    define->setAutoDefault(false);
    // The list is read again after the emit returns, so channels added or removed while handling
    // defineRequested appear in the combo.
    connect(define, &QPushButton::clicked, this, [this] {
        emit defineRequested();
        refreshChannels();
    });

    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(new QLabel(QStringLiteral("当前要使用的快速通道："), this));
    channelRow->addWidget(m_channels);
    channelRow->addWidget(define);
    channelRow->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(channelRow);
    right->addWidget(m_text, 1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(m_helpArea);
    row->addWidget(m_toggleHelp);
    row->addLayout(right, 1);

    // setHelpVisible calls refreshHelp, which reads m_channels and m_help, so this must come after
    // BuildHelp and after the combo is created. A missing key gives "-1", which means shown.
    setHelpVisible(ReadIniString(settingsFile(), QLatin1String(kHelpSection),
                                 QLatin1String(kHelpKey),
                                 QStringLiteral("-1")) != QStringLiteral("0"));
    showPlaceholder();
}

// The channel's help left of the box, and the narrow button that folds it.
void QuickFillPane::BuildHelp() {
    m_help = new QLabel;
    m_help->setObjectName(QStringLiteral("labQWHelp"));
    // The label keeps a fixed width of 216; the scroll area is made wider by one vertical scroll
    // bar, so the label keeps those 216 pixels when the bar appears.
    m_help->setFixedWidth(216);
    m_help->setWordWrap(true);
    m_help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // On a small screen the pane is lower than the longest help text.
    m_helpArea = new QScrollArea(this);
    m_helpArea->setWidgetResizable(true);
    m_helpArea->setWidget(m_help);
    m_helpArea->setFrameShape(QFrame::NoFrame);
    m_helpArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_helpArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_helpArea->setFixedWidth(216 + m_helpArea->verticalScrollBar()->sizeHint().width());
    m_helpArea->setBackgroundRole(QPalette::Window);

    m_toggleHelp = new QToolButton(this);
    m_toggleHelp->setObjectName(QStringLiteral("btnShowHideQWHelp"));
    m_toggleHelp->setFixedWidth(16);
    // Fixed at 16 pixels wide; it stretches over the pane's full height.
    m_toggleHelp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(m_toggleHelp, &QToolButton::clicked, this, [this] {
        setHelpVisible(!helpVisible());
        // The new state is written at once, as "-1" when shown and "0" when folded.
        WriteIniStrings(settingsFile(), QLatin1String(kHelpSection), {QLatin1String(kHelpKey)},
                        {helpVisible() ? QStringLiteral("-1") : QStringLiteral("0")});
    });
}

// The box the order is pasted into, with its menu and the one-key action.
void QuickFillPane::BuildTextBox() {
    m_text = new QuickFillTextBox(this);
    m_text->setObjectName(QStringLiteral("memo_QW"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setToolTip(QStringLiteral("把买家提供的收货人信息复制到这里，然后双击"));
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    // Focus events arrive at the edit itself, but mouse double-clicks arrive at its viewport, so
    // the filter is installed on both.
    m_text->installEventFilter(this);
    m_text->viewport()->installEventFilter(this);

    // The shortcut works anywhere in the window, as the shop keeper copies
    // the order in the browser and comes back without clicking the box.
    m_oneKey = new QAction(QStringLiteral("一键填入"), this);
    // The key is stored as a number under HOTKEYONKEYIN and turned into a shortcut by
    // WordToShortcut; when no value is stored, DefaultQuickFillShortcutWord is used.
    m_oneKey->setShortcut(WordToShortcut(
        ReadComSys(QStringLiteral("HOTKEYONKEYIN"), QString::number(DefaultQuickFillShortcutWord))
            .toInt()));
    m_oneKey->setShortcutContext(Qt::WindowShortcut);
    connect(m_oneKey, &QAction::triggered, this, &QuickFillPane::pasteAndParse);
    addAction(m_oneKey);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ppMenuFast"));
    menu->addAction(m_oneKey);
    menu->addSeparator();
    menu->addAction(QStringLiteral("复制(快揵键:Ctrl+C)"), m_text, &QPlainTextEdit::copy);
    menu->addAction(QStringLiteral("粘贴(快揵键:Ctrl+V)"), m_text, &QPlainTextEdit::paste);
    menu->addAction(QStringLiteral("清除"), m_text, &QPlainTextEdit::clear);
    menu->addAction(QStringLiteral("全选(快揵键:Ctrl+A)"), m_text, &QPlainTextEdit::selectAll);
    // The single menu belongs to the pane and is reused; the click point is mapped from the box to
    // screen coordinates.
    connect(m_text, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->exec(m_text->mapToGlobal(at)); });
}

void QuickFillPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show reads the channels; later shows keep the combo as it is.
    if (!m_channelsRead)
        refreshChannels();
}

void QuickFillPane::refreshChannels() {
    m_channelsRead = true;
    QString preselected;
    const QStringList names = QuickWayChannels::Names(&preselected);
    // The blocker keeps clear, addItems and setCurrentIndex from each calling refreshHelp through
    // the combo signal.
    const QSignalBlocker block(m_channels);
    m_channels->clear();
    m_channels->addItems(names);
    // When preselected is not in the list, for example an empty list with an empty preselected,
    // indexOf gives -1 and no item is selected.
    m_channels->setCurrentIndex(names.indexOf(preselected));
    refreshHelp();
}

QString QuickFillPane::channel() const {
    return m_channels->currentText();
}

bool QuickFillPane::helpVisible() const {
    // isHidden reflects the state that was set, even before the pane itself is shown, as during
    // the constructor; isVisible would report false there.
    return !m_helpArea->isHidden();
}

void QuickFillPane::setHelpVisible(bool visible) {
    m_helpArea->setVisible(visible);
    m_toggleHelp->setText(visible ? QStringLiteral("<") : QStringLiteral(">"));
    m_toggleHelp->setToolTip(visible ? QStringLiteral("隐藏帮助信息")
                                     : QStringLiteral("显示帮助信息"));
    refreshHelp();
}

void QuickFillPane::refreshHelp() {
    // While the help is folded it is not updated; setHelpVisible(true) calls this again, so the
    // text catches up when the help is unfolded.
    if (!helpVisible())
        return;
    // Default text: no-channel instructions for an empty combo, otherwise the user-channel note in
    // black; a built-in match below replaces the text and the colour.
    QString text = QString::fromUtf8(m_channels->count() == 0 ? kNoChannelHelp : kOwnChannelHelp);
    Qt::GlobalColor colour = Qt::black;
    for (const ChannelHelp& help : kChannelHelp)
        if (m_channels->count() > 0 && channel() == QString::fromUtf8(help.channel)) {
            text = QString::fromUtf8(help.text);
            colour = help.colour;
        }
    m_help->setText(text);
    QPalette palette = m_help->palette();
    // The colour is set as the label's WindowText in its palette.
    palette.setColor(QPalette::WindowText, colour);
    m_help->setPalette(palette);
}

void QuickFillPane::showPlaceholder() {
    m_showingPlaceholder = true;
    m_text->setPlainText(QString(Placeholder).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    QPalette palette = m_text->palette();
    // Grey marks the placeholder; the focus-in branch of eventFilter gives the box the default
    // palette again.
    palette.setColor(QPalette::Text, Qt::gray);
    m_text->setPalette(palette);
}

bool QuickFillPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::FocusIn) {
        // Only the untouched placeholder is cleared; the flag and the grey colour are reset on
        // every focus-in, so any other text the box holds becomes parseable.
        if (withoutLineFeeds(m_text->toPlainText()) == withoutLineFeeds(Placeholder))
            m_text->clear();
        m_showingPlaceholder = false;
        m_text->setPalette(QPalette());
    } else if (watched == m_text && event->type() == QEvent::FocusOut) {
        // A box left blank or holding only whitespace gets the placeholder back.
        if (m_text->toPlainText().trimmed().isEmpty())
            showPlaceholder();
    } else if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        parseShowingErrors();
        // The event is consumed, so the edit does not also handle the double-click itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QuickFillPane::pasteAndParse() {
    const QString pasted = QApplication::clipboard()->text();
    // An over-long clipboard is refused with the warning from acceptsLength, and the box keeps its
    // content.
    if (!QuickFillTextBox::acceptsLength(pasted))
        return;
    // The placeholder state is cleared before the text is set, because parse does nothing while
    // m_showingPlaceholder is true.
    m_showingPlaceholder = false;
    m_text->setPalette(QPalette());
    m_text->setPlainText(pasted);
    parseShowingErrors();
}

void QuickFillPane::parseShowingErrors() {
    // Any exception from parse, such as one raised by a faulty channel definition, is shown here;
    // parse itself lets exceptions through to its callers.
    try {
        parse();
    } catch (...) {
        ShowAppException(std::current_exception());
    }
}

void QuickFillPane::parse() {
    const QString text = m_text->toPlainText();
    // For the placeholder or blank text it returns without emitting parseStarting.
    if (m_showingPlaceholder || text.trimmed().isEmpty())
        return;
    // The shortcut may come before the page was ever shown.
    if (!m_channelsRead)
        refreshChannels();
    // Emitted before parsing, so the window has already started a waybill even when nothing is
    // recognised.
    emit parseStarting();
    // Without any channel there are no rules to read the text by: nothing is
    // recognised, and the help says how to define one.
    const QuickFillResult result =
        m_channels->count() == 0
            ? QuickFillResult()
            : QuickFillParser::parse(channel(), QuickWayChannels::Definitions(channel()), text);
    if (m_channels->count() > 0)
        m_text->setPlainText(result.lines.join(QLatin1Char('\n')));
    // When nothing is found, the help is unfolded so its instructions show, a warning is given,
    // and recipientParsed is not emitted.
    if (result.isEmpty()) {
        setHelpVisible(true);
        Prompter::current().warn(QuickFillParser::NothingFoundMessage, QStringLiteral("警告"));
        return;
    }
    emit recipientParsed(result);
}
