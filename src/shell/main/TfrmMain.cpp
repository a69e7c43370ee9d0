/*
 * Builds and runs the main window. The constructor creates the menu, the left button panel, the
 * MDI area, the hidden right side bar and the status bar, then loads the skin and sets a minimum
 * size. The menu entries and side buttons go through OpenWindow, which runs a function that
 * another part of the program registered for that window, or tells the user the feature is
 * missing. The first showEvent opens the bill list and decides whether the side bar appears.
 * Window placement is read by ShowAsSaved and written by SavePlacement. LeaveProgram and
 * closeEvent share the m_leaving flag, so the user is asked only once and placement is saved only
 * once.
 */
#include "shell/main/TfrmMain.h"

#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "shell/backup/BackupWindow.h"
#include "shell/main/IdleTrimmer.h"
#include "shell/main/SideBar.h"
#include "shell/main/TFrmSetSkin.h"
#include "shell/main/TfrmAbout.h"
#include "shell/syspar/TfrmSysPar.h"
#include "widgets/TfrmBase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMoveEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

namespace {
// Set by the constructor and cleared by the destructor; Instance returns it.
TfrmMain* g_main = nullptr;

// The map is a function-local static, so it is built on first use and registration works whatever
// order the callers run in.
std::map<TfrmMain::Window, TfrmMain::Opener>& Openers() {
    static std::map<TfrmMain::Window, TfrmMain::Opener> map;
    return map;
}

QString WindowCaption(TfrmMain::Window w) {
    switch (w) {
    case TfrmMain::Window::BillList:
        return QStringLiteral("快递单");
    case TfrmMain::Window::FormAdmin:
        return QStringLiteral("发件人信息");
    case TfrmMain::Window::CustomData:
        return QStringLiteral("自定义数据");
    case TfrmMain::Window::QueryStat:
        return QStringLiteral("查询统计");
    case TfrmMain::Window::ExpressCompany:
        return QStringLiteral("快递公司");
    case TfrmMain::Window::ImportExcel:
        return QStringLiteral("导入外部数据-Excel电子表格");
    case TfrmMain::Window::ImportAccess:
        return QStringLiteral("导入外部数据-Access数据库文件");
    case TfrmMain::Window::ImportParadox:
        return QStringLiteral("导入外部数据-Paradox数据库文件");
    }
    // Reached only for a value outside the enumerators; the caption is then empty.
    return {};
}

const char* const kHelpUrl = "http://www.morrowin.com/tovenmark/help/";
const char* const kForumUrl = "http://www.morrowin.com/bbs/";
const char* const kSideBarUrl = "http://www.morrowin.com/tovenmark/sidebar/";
const char* const kPlacementSection = "PSEhMain";

// With no primary screen this falls back to exactly 1024 x 768, which passes ScreenTooSmall.
QSize PrimaryScreenSize() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}

QSize AvailableScreenSize(const QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().size() : QSize(1024, 768);
}

// The side buttons keep this look whatever skin is active.
const char* const kSideButtonSheet =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4fbef, "
    "stop:1 #cfe8bf); color: #1f4d14; border: 1px solid #6e9f55; border-radius: 4px; "
    "padding: 2px 4px; margin: 0px; min-height: 0px; min-width: 0px; font-weight: bold; "
    "text-align: center; outline: none; }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
    "stop:1 #dcf2cc); border-color: #3f7a27; }"
    "QPushButton:pressed { background: #b9dca3; }"
    "QPushButton:focus { border: 2px solid #1f5fbf; }";
} // namespace

// Registering again for the same window replaces the earlier opener.
void TfrmMain::SetOpener(Window window, Opener opener) {
    Openers()[window] = std::move(opener);
}

// An entry holding an empty function counts as not registered, both here and in OpenWindow.
bool TfrmMain::HasOpener(Window window) {
    auto it = Openers().find(window);
    return it != Openers().end() && it->second;
}

TfrmMain* TfrmMain::Instance() {
    return g_main;
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TfrmMain"));
    // Instance returns this window from here on, including to code run later in this constructor.
    g_main = this;
    QFont f = TfrmBase::BaseFont(14);
    setFont(f);
    SetRestartRequested(false);

    // IdleTrimmer gets 60000 and a callback that trims the working set; the object lives and dies
    // with the window.
    m_idle = std::make_unique<IdleTrimmer>(60000, [] { TrimWorkingSet(); });

    BuildMenu();
    BuildPanels();
    m_status = new QLabel(StatusText());
    m_status->setObjectName(QStringLiteral("sBarPanel0"));
    m_status->setFixedWidth(350);
    statusBar()->setObjectName(QStringLiteral("sBar"));
    statusBar()->addWidget(m_status);
    setWindowTitle(MainCaption());

    // BuildMenu must run first because it creates m_nSideBar. setChecked only sets the mark: it
    // emits toggled, not triggered, so nSideBarClick does not run. A missing setting counts as
    // "True".
    m_nSideBar->setChecked(ReadIniString(SysParIni(), QStringLiteral("PARAM"),
                                         QStringLiteral("SideBar"),
                                         QStringLiteral("True")) == QLatin1String("True"));

    const QSize screen = PrimaryScreenSize();
    // At this point the frame is usually estimated by FrameMargins; showEvent and moveEvent repeat
    // this once the real frame is known.
    ApplyMinimumSize();
    if (ScreenTooSmall(screen))
        Prompter::current().warn(
            QStringLiteral("本软件须在1024*768或以上分辨率下运行，\r您的当前设置与此要求不符，\r"
                           "软件界面将无法完整显示，并将严重影响您的使用，\r"
                           "如要正常使用本软件，请重新调整您的屏幕分辨率！"),
            QStringLiteral("警告"));

    ApplySkinFromSettings();
    // The area between the menu bar and the status bar starts 1043 x 644, whatever heights those
    // bars take.
    resize(1043, 644 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

// The global is cleared only if it still points here, so a newer main window keeps it.
TfrmMain::~TfrmMain() {
    if (g_main == this)
        g_main = nullptr;
}

QAction* TfrmMain::AddAction(QMenu* menu, const char* name, const QString& text,
                             std::function<void()> onTrigger) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    // Each action owns its callback. Because this window is the context object, the connection
    // ends when the window is destroyed.
    connect(a, &QAction::triggered, this, [run = std::move(onTrigger)] { run(); });
    return a;
}

void TfrmMain::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu* file = bar->addMenu(QStringLiteral("文件"));
    AddAction(file, "nSysSet", QStringLiteral("系统设置"), [this] { TfrmSysPar::Open(this); });
    AddAction(file, "nShipType", QStringLiteral("快递公司"),
              [this] { OpenWindow(Window::ExpressCompany); });
    file->addSeparator();
    AddAction(file, "nExit", QStringLiteral("退出"), [this] { LeaveProgram(); });

    QMenu* tools = bar->addMenu(QStringLiteral("工具"));
    AddAction(tools, "nBak", QStringLiteral("数据备份"), [this] { ShowBackupWindow(this, false); });
    AddAction(tools, "nRes", QStringLiteral("数据恢复"), [this] { ShowBackupWindow(this, true); });
    QMenu* imports = tools->addMenu(QStringLiteral("数据接口"));
    imports->menuAction()->setObjectName(QStringLiteral("nDataInterface"));
    AddAction(imports, "nImpExcel", QStringLiteral("导入Excel数据(*.xls;*.xlsx)"),
              [this] { OpenWindow(Window::ImportExcel); });
    AddAction(imports, "nImpAccess", QStringLiteral("导入Access数据(*.mdb;*.accdb)"),
              [this] { OpenWindow(Window::ImportAccess); });
    AddAction(imports, "nImpParadox", QStringLiteral("导入Paradox数据(*.db)"),
              [this] { OpenWindow(Window::ImportParadox); });
    tools->addSeparator();
    AddAction(tools, "nSkin", QStringLiteral("皮肤"), [this] {
        TFrmSetSkin dlg(m_skin, this);
        dlg.exec();
    });
    // The pointer is kept so that the constructor and nSideBarClick can read and restore the check
    // mark.
    m_nSideBar =
        AddAction(tools, "nSideBar", QStringLiteral("侧边栏"), [this] { nSideBarClick(); });
    m_nSideBar->setCheckable(true);
    AddAction(tools, "nCalc", QStringLiteral("计算器"), [this] {
        nCalcClick();
    })->setShortcut(QKeySequence(Qt::Key_F4));

    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    AddAction(help, "nNewerHelp", QStringLiteral("Tovenmark在线帮助"), [this] {
        OpenUrl(QString::fromLatin1(kHelpUrl));
    })->setShortcut(QKeySequence(Qt::Key_F1));
    AddAction(help, "nBBS", QStringLiteral("软件论坛"),
              [this] { OpenUrl(QString::fromLatin1(kForumUrl)); });
    help->addSeparator();
    AddAction(help, "nAbout", QStringLiteral("关于Tovenmark"), [this] {
        TfrmAbout dlg(this);
        dlg.exec();
    });
}

// The panel is 106 wide, and each button sits 8 pixels from the panel's left edge and is 88 wide.
// The caller passes top values 34 pixels apart, which leaves a 3-pixel gap under each 31-high
// button.
QPushButton* TfrmMain::AddSideButton(const char* name, const QString& text, int top,
                                     std::function<void()> onClick) {
    auto* b = new QPushButton(text, m_pnlLeft);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(8, top, 88, 31);
    b->setFocusPolicy(Qt::StrongFocus);
    // Alt+1 .. Alt+5 from top to bottom, announced in the tool tip.
    const int index = m_pnlLeft->findChildren<QPushButton*>().size();
    b->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + index)));
    b->setToolTip(text + QStringLiteral(" (Alt+") + QString::number(index) + QLatin1Char(')'));
    // Stops Enter from pressing a side button just because it has focus.
    b->setAutoDefault(false);
    b->setFont(TfrmBase::BaseFont(13));
    SkinEngine::TagAsUnskinned(b, QString::fromLatin1(kSideButtonSheet));
    connect(b, &QPushButton::clicked, this, [run = std::move(onClick)] { run(); });
    return b;
}

void TfrmMain::BuildPanels() {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Fixed at 106 pixels wide, the left panel never takes space from the MDI area.
    m_pnlLeft = new QFrame(central);
    m_pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    m_pnlLeft->setFixedWidth(106);
    m_pnlLeft->setFrameShape(QFrame::Panel);
    m_pnlLeft->setFrameShadow(QFrame::Sunken);
    SkinEngine::TagAsUnskinned(
        m_pnlLeft, QStringLiteral("QFrame#pnlLeft { background: qlineargradient(x1:0, y1:0, x2:0, "
                                  "y2:1, stop:0 #3f8f3a, stop:0.6 #2e7a2b, stop:1 #1f5c1d); "
                                  "border: 1px inset #1a4a18; }") +
                       QString::fromLatin1(kSideButtonSheet));

    AddSideButton("btnFromAdmin", QStringLiteral("发件人"), 8,
                  [this] { OpenWindow(Window::FormAdmin); });
    AddSideButton("sBtnCustomData", QStringLiteral("自定义数据"), 42,
                  [this] { OpenWindow(Window::CustomData); });
    AddSideButton("btnbillList", QStringLiteral("快递单"), 76,
                  [this] { OpenWindow(Window::BillList); });
    AddSideButton("sBtnInQry", QStringLiteral("查询统计"), 110,
                  [this] { OpenWindow(Window::QueryStat); });
    // This button calls LeaveProgram directly, the same as the Exit item in the File menu, rather
    // than closing the window.
    AddSideButton("sBtnExitApp", QStringLiteral("退出"), 144, [this] { LeaveProgram(); });

    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));

    // The right panel starts hidden. showEvent either shows it at 121 pixels or collapses it to
    // zero width.
    m_pnlRight = new QFrame(central);
    m_pnlRight->setObjectName(QStringLiteral("pnlRight"));
    m_pnlRight->setFixedWidth(121);
    m_pnlRight->setFrameShape(QFrame::NoFrame);
    auto* rightLayout = new QHBoxLayout(m_pnlRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_sideBar = new SideBar(m_pnlRight);
    rightLayout->addWidget(m_sideBar);
    // If the side bar's page fails, the same collapse used at startup is applied.
    connect(m_sideBar, &SideBar::failed, this, &TfrmMain::HideSideBar);
    m_pnlRight->hide();

    row->addWidget(m_pnlLeft);
    // Stretch factor 1 gives the MDI area all width left over by the two fixed panels.
    row->addWidget(m_mdi, 1);
    row->addWidget(m_pnlRight);
    setCentralWidget(central);
}

// Clearing first means that a missing, rejected or unloadable skin leaves no skin active. The name
// is stored per user under "<CurrentUser>_Skin".
void TfrmMain::ApplySkinFromSettings() {
    m_skin.Clear();
    const QString name = ReadComSys(CurrentUser + QStringLiteral("_Skin"), {}).trimmed();
    // Only a plain file name inside the skins folder is taken.
    if (name.isEmpty() || QFileInfo(name).fileName() != name)
        return;
    const QString path = SkinsDir + name;
    if (QFileInfo(path).isFile() && m_skin.LoadFromFile(path))
        m_skin.SetActive(true);
}

QString TfrmMain::SysParIni() {
    return AppDir + QStringLiteral("SysPar.ini");
}

QString TfrmMain::SideBarUrl() {
    return ReadIniString(SysParIni(), QStringLiteral("PARAM"), QStringLiteral("SideBarUrl"),
                         QString::fromLatin1(kSideBarUrl));
}

// 1024 x 768 passes. 1280 x 720 is too small because of its height.
bool TfrmMain::ScreenTooSmall(const QSize& screen) {
    return screen.width() < 1024 || screen.height() < 768;
}

// Only the width is checked, so a 1024 x 600 screen still gets the side bar. The setting is
// compared case-sensitively, so "true" counts as off.
bool TfrmMain::SideBarWanted(const QSize& screen, const QString& sideBarSetting) {
    return screen.width() >= 1024 && sideBarSetting == QLatin1String("True");
}

// Example: free area 1920 x 1040 and frame (8, 31, 8, 8) give 1008 x 729. A free area of 1366 x
// 728 gives a height of 728 - 39 = 689.
QSize TfrmMain::MinimumWindowSize(const QSize& available, const QMargins& frame) {
    return {qMin(1024, available.width()) - frame.left() - frame.right(),
            qMin(768, available.height()) - frame.top() - frame.bottom()};
}

QMargins TfrmMain::FrameMargins() const {
    // Before the window manager decorates the window, the outer and inner rectangles are equal.
    const QRect outer = frameGeometry(), inner = geometry();
    if (outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    // Not decorated yet: a title bar of the style's height and thin borders.
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    return {border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

void TfrmMain::ApplyMinimumSize() {
    const QSize wanted = MinimumWindowSize(AvailableScreenSize(this), FrameMargins());
    // setMinimumSize is skipped when the size is unchanged, since this runs on every move and
    // show.
    if (minimumSize() != wanted)
        setMinimumSize(wanted);
}

void TfrmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The window manager's frame is known only once the window is placed.
    ApplyMinimumSize();
}

// GetVersionText is called before the version parts are read. With major "3" and minor "12" the
// caption is the title followed by "3.12"; with an empty major part it is the title alone.
QString TfrmMain::MainCaption() {
    GetVersionText();
    if (VersionMajorPart().isEmpty())
        return ProgramTitle();
    return ProgramTitle() + VersionMajorPart() + QLatin1Char('.') + VersionMinorPart();
}

QString TfrmMain::StatusText() {
    // The end year comes from today's date, so the range follows the clock.
    return QStringLiteral("Morrowin软件 版权所有 2008-") +
           QString::number(QDate::currentDate().year());
}

// The registered opener receives this window and does its own opening, usually through
// OpenMDIChild.
void TfrmMain::OpenWindow(Window window) {
    auto it = Openers().find(window);
    if (it != Openers().end() && it->second) {
        it->second(*this);
        return;
    }
    Prompter::current().inform(
        QStringLiteral("“%1”功能尚未提供，将在后续版本中加入。").arg(WindowCaption(window)),
        QStringLiteral("提示"));
}

TfrmMDIChildBase* TfrmMain::OpenMDIChild(const std::function<bool(QWidget*)>& isOfClass,
                                         const std::function<TfrmMDIChildBase*()>& create) {
    // Updates stay off while the child is raised or created and maximized. The destructor turns
    // them back on at every return.
    struct PaintLock {
        QWidget* w;
        explicit PaintLock(QWidget* w) : w(w) { w->setUpdatesEnabled(false); }
        ~PaintLock() { w->setUpdatesEnabled(true); }
    } lock(this);

    // The first child that isOfClass accepts is reused. It is shown maximized even if the user had
    // restored it.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (sub->widget() && isOfClass(sub->widget())) {
            m_mdi->setActiveSubWindow(sub);
            sub->showMaximized();
            // The cast relies on isOfClass matching only TfrmMDIChildBase descendants, as the
            // template overload guarantees.
            return static_cast<TfrmMDIChildBase*>(sub->widget());
        }
    }
    TfrmMDIChildBase* child = create();
    QMdiSubWindow* sub = m_mdi->addSubWindow(child);
    // Closing the frame deletes both the frame and its child.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A child that closes itself takes its frame along.
    connect(child, &QObject::destroyed, sub, &QMdiSubWindow::close);
    m_mdi->setActiveSubWindow(sub);
    sub->showMaximized();
    return child;
}

// The list is copied before any window closes, so deletions cannot disturb the loop. A child that
// refuses to close stays open; nothing here checks for that.
void TfrmMain::CloseAllMDIChild() {
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        (*it)->close();
}

// The section and the "<P>." keys match what SavePlacement writes.
void TfrmMain::ShowAsSaved() {
    const QString file = FormIniFileName(QStringLiteral("TfrmMain"));
    const QString section = QString::fromLatin1(kPlacementSection);
    auto readInt = [&](const char* key, bool* ok) {
        return ReadIniString(file, section, QStringLiteral("<P>.") + QString::fromLatin1(key), {})
            .toInt(ok);
    };
    bool okL = false, okT = false, okW = false, okH = false, okS = false;
    const int left = readInt("Left", &okL), top = readInt("Top", &okT);
    const int width = readInt("Width", &okW), height = readInt("Height", &okH);
    const int state = readInt("WindowState", &okS);
    // The geometry is used only when all four values parse and both sizes are positive. Otherwise
    // the window keeps its current size and position.
    if (okL && okT && okW && okH && width > 0 && height > 0) {
        QRect r(left, top, width, height);
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect avail = s->availableGeometry();
            // A window saved entirely off the primary screen's free area keeps its size but moves
            // to that area's top-left corner. For example, left 3000 with a free area of
            // 0,0,1920,1040 moves it to 0,0.
            if (!avail.intersects(r))
                r.moveTopLeft(avail.topLeft());
        }
        setGeometry(r);
    }
    // A missing state, as on the first run, opens maximized. Only a stored value other than 2
    // opens a normal window.
    if (!okS || state == 2)
        showMaximized();
    else
        showNormal();
}

void TfrmMain::SavePlacement() {
    // normalGeometry is the restored size even while the window is maximized. It is invalid before
    // the first show, so geometry is used then.
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QStringList keys{QStringLiteral("<P>.Height"),        QStringLiteral("<P>.Left"),
                           QStringLiteral("<P>.PixelsPerInch"), QStringLiteral("<P>.Top"),
                           QStringLiteral("<P>.Width"),         QStringLiteral("<P>.WindowState")};
    const QStringList values{
        QString::number(r.height()),    QString::number(r.x()),
        QString::number(logicalDpiY()), QString::number(r.y()),
        QString::number(r.width()),     QString::number(isMaximized() ? 2 : 0)};
    try {
        WriteIniStrings(FormIniFileName(QStringLiteral("TfrmMain")),
                        QString::fromLatin1(kPlacementSection), keys, values);
    } catch (const std::exception&) {
        // Losing the window position is no reason to keep the user from leaving.
    }
}

// The question is asked only when EXITAPPCONFIR is "1"; its default of "0" leaves without asking.
bool TfrmMain::LeaveProgram() {
    if (ReadComSys(QStringLiteral("EXITAPPCONFIR"), QStringLiteral("0")) == QLatin1String("1") &&
        !Prompter::current().ask(QStringLiteral("您确实要退出Morrowin快递单打印软件Tovenmark吗？"),
                                 QStringLiteral("询问")))
        return false;
    CloseAllMDIChild();
    SetRestartRequested(false);
    SavePlacement();
    // Setting this before quitting stops a later closeEvent from asking again or saving placement
    // a second time.
    m_leaving = true;
    QCoreApplication::quit();
    return true;
}

// The minimum size is rechecked on every show. The rest runs only on the first show.
void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ApplyMinimumSize();
    if (m_shown)
        return;
    m_shown = true;
    // The bill list opens only when some part has registered it, so startup never shows the
    // missing-feature message.
    if (HasOpener(Window::BillList))
        OpenWindow(Window::BillList);
    TrimWorkingSet();
    // The setting is read from SysPar.ini again here, because the check mark may already reflect a
    // change made through nSideBarClick.
    if (SideBarWanted(PrimaryScreenSize(),
                      ReadIniString(SysParIni(), QStringLiteral("PARAM"), QStringLiteral("SideBar"),
                                    QStringLiteral("True"))))
        ShowSideBar();
    else
        HideSideBar();
}

// The width is restored because HideSideBar sets it to zero.
void TfrmMain::ShowSideBar() {
    m_pnlRight->setFixedWidth(121);
    m_pnlRight->show();
    m_sideBar->navigate(QUrl(SideBarUrl()));
}

// This also runs when the side bar reports failed. At zero width the layout gives the space to the
// MDI area.
void TfrmMain::HideSideBar() {
    m_sideBar->stop();
    m_pnlRight->setFixedWidth(0);
    m_pnlRight->hide();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // "退出" and a requested restart have already decided; the close box asks.
    if (!m_leaving && !RestartRequested() &&
        ReadComSys(QStringLiteral("EXITAPPCONFIR"), QStringLiteral("0")) == QLatin1String("1") &&
        !Prompter::current().ask(QStringLiteral("您确实要退出Morrowin快递单打印软件Tovenmark吗？"),
                                 QStringLiteral("询问"))) {
        event->ignore();
        return;
    }
    CloseAllMDIChild();
    // After LeaveProgram the placement has already been saved; only closing from the close box
    // saves it here.
    if (!m_leaving)
        SavePlacement();
    event->accept();
}

// Example: the item was checked and the click unchecks it, so wasChecked is true and the user is
// asked. Declining re-checks it and writes nothing. Turning the side bar on asks nothing.
void TfrmMain::nSideBarClick() {
    // The action has already toggled its check mark.
    const bool wasChecked = !m_nSideBar->isChecked();
    if (wasChecked &&
        !Prompter::current().ask(
            QStringLiteral("隐藏侧边栏后您将无法看到本软件的最新升级信息，确实隐藏吗？"),
            QStringLiteral("询问"))) {
        m_nSideBar->setChecked(true);
        return;
    }
    // Only the setting changes. The panel keeps its current state until showEvent reads the
    // setting at the next start.
    WriteIniStrings(SysParIni(), QStringLiteral("PARAM"), {QStringLiteral("SideBar")},
                    {m_nSideBar->isChecked() ? QStringLiteral("True") : QStringLiteral("False")});
    Prompter::current().inform(QStringLiteral("设置成功，下次启动后生效！"),
                               QStringLiteral("提示"));
}

// The candidates are tried in order. The first one found on the PATH that starts detached, and so
// outlives this program, wins.
void TfrmMain::nCalcClick() {
#ifdef Q_OS_WIN
    const QStringList candidates{QStringLiteral("calc")};
#else
    const QStringList candidates{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                 QStringLiteral("mate-calc"),        QStringLiteral("galculator"),
                                 QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
#endif
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    Prompter::current().inform(QStringLiteral("没有找到计算器程序！"), QStringLiteral("提示"));
}

void TfrmMain::OpenUrl(const QString& url) {
    // The result of openUrl is ignored, so a URL that fails to open gives no message.
    QDesktopServices::openUrl(QUrl(url));
}
