/*
 * Tests the main window TfrmMain. It covers the menu entries and shortcuts, the screen-size
 * decisions, one MDI child per class, openers registered for windows, exit confirmation, the
 * side-bar setting, saved window placement and the backup entries. Each test gets a new window
 * after the ShellTest setup, with the prompter cleared, so only prompts raised by the test itself
 * are counted.
 */
#include "ShellFixture.h"

#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/Settings.h"
#include "shell/main/TfrmMain.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {
// Two distinct empty classes, because OpenMDIChild keeps one child for each class.
class ChildA : public TfrmMDIChildBase {};
class ChildB : public TfrmMDIChildBase {};

QSize Screen() {
    return QGuiApplication::primaryScreen()->size();
}
} // namespace

class MainWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        frm = std::make_unique<TfrmMain>();
        // Cleared after the window is built, so a small-screen warning raised at creation does not
        // count in later tests.
        prompter->clear();
    }
    void TearDown() override {
        // The window is destroyed before the base teardown runs.
        frm.reset();
        ShellTest::TearDown();
    }
    // Looks the action up by object name and records a failure naming it when it is absent.
    QAction* action(const char* name) const {
        auto* a = frm->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    std::unique_ptr<TfrmMain> frm;
};

TEST_F(MainWindowTest, MenuCarriesEveryEntry) {
    const std::pair<const char*, const char*> entries[] = {
        {"nSysSet", "系统设置"},
        {"nShipType", "快递公司"},
        {"nExit", "退出"},
        {"nBak", "数据备份"},
        {"nRes", "数据恢复"},
        {"nDataInterface", "数据接口"},
        {"nImpExcel", "导入Excel数据(*.xls;*.xlsx)"},
        {"nImpAccess", "导入Access数据(*.mdb;*.accdb)"},
        {"nImpParadox", "导入Paradox数据(*.db)"},
        {"nSkin", "皮肤"},
        {"nSideBar", "侧边栏"},
        {"nCalc", "计算器"},
        {"nNewerHelp", "Tovenmark在线帮助"},
        {"nBBS", "软件论坛"},
        {"nAbout", "关于Tovenmark"},
    };
    for (const auto& [name, text] : entries)
        EXPECT_EQ(action(name)->text(), QString::fromUtf8(text)) << name;
    QStringList menus;
    for (QAction* a : frm->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"文件", "工具", "帮助"}));
    EXPECT_EQ(action("nCalc")->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(action("nNewerHelp")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(
        frm->windowTitle().startsWith(QStringLiteral("Morrowin快递单打印软件Tovenmark专业版")));
}

TEST_F(MainWindowTest, SmallScreenIsWarnedAboutAtCreation) {
    // The old window is dropped and the prompter cleared first, so the only prompt recorded is the
    // one from creating the new window.
    frm.reset();
    prompter->clear();
    frm = std::make_unique<TfrmMain>();
    // The warning is expected exactly when ScreenTooSmall holds for the primary screen. Its text
    // breaks lines with \r.
    const bool small = TfrmMain::ScreenTooSmall(Screen());
    ASSERT_EQ(prompter->calls().size(), small ? 1 : 0);
    if (small) {
        EXPECT_EQ(prompter->last().caption, QStringLiteral("警告"));
        EXPECT_EQ(prompter->last().icon, Prompter::Icon::Warning);
        EXPECT_EQ(
            prompter->last().text,
            QStringLiteral("本软件须在1024*768或以上分辨率下运行，\r您的当前设置与此要求不符，\r"
                           "软件界面将无法完整显示，并将严重影响您的使用，\r"
                           "如要正常使用本软件，请重新调整您的屏幕分辨率！"));
    }
    EXPECT_EQ(frm->minimumSize(),
              TfrmMain::MinimumWindowSize(frm->screen()->availableGeometry().size(),
                                          frm->FrameMargins()));
}

TEST_F(MainWindowTest, ScreenDecisions) {
    struct Case {
        QSize screen;
        const char* setting;
        bool tooSmall, sideBar;
        QSize minimumInside;
    };
    // The minimum is the smaller of the screen and 1024 × 768, less the frame. 1280 × 1024 gives
    // 1024 − 8 = 1016 by 768 − 32 = 736, and 800 × 600 gives 792 × 568. Only the exact text "True"
    // enables the side bar. 800 × 600 gets no side bar even then, while 1024 × 700 is too small
    // but still gets one.
    const Case cases[] = {
        {{1280, 1024}, "True", false, true, {1016, 736}},
        {{1280, 1024}, "False", false, false, {1016, 736}},
        {{1280, 1024}, "true", false, false, {1016, 736}},
        {{800, 600}, "True", true, false, {792, 568}},
        {{1024, 700}, "True", true, true, {1016, 668}},
    };
    // A title bar of 28 and borders of 4 around the inside.
    const QMargins frame(4, 28, 4, 4);
    for (const Case& c : cases) {
        EXPECT_EQ(TfrmMain::ScreenTooSmall(c.screen), c.tooSmall) << c.screen.width();
        EXPECT_EQ(TfrmMain::SideBarWanted(c.screen, QString::fromLatin1(c.setting)), c.sideBar);
        EXPECT_EQ(TfrmMain::MinimumWindowSize(c.screen, frame), c.minimumInside);
    }
}

TEST_F(MainWindowTest, OneMdiChildPerClass) {
    ChildA* a = frm->OpenMDIChild<ChildA>();
    ChildB* b = frm->OpenMDIChild<ChildB>();
    EXPECT_EQ(frm->MdiArea()->subWindowList().size(), 2);
    // Opening ChildA again returns the same instance, adds no window, and makes it the active,
    // maximised subwindow.
    EXPECT_EQ(frm->OpenMDIChild<ChildA>(), a);
    EXPECT_EQ(frm->MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(frm->MdiArea()->activeSubWindow()->widget(), a);
    EXPECT_TRUE(frm->MdiArea()->activeSubWindow()->isMaximized());

    // Closing the child frees it; the next open creates a new one.
    QPointer<ChildB> watch(b);
    b->close();
    // Closing only schedules deletion, so posted deferred deletes must run before the pointer
    // becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(frm->MdiArea()->subWindowList().size(), 1);
    frm->CloseAllMDIChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frm->MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, MissingWindowsSaySoAndRegisteredOnesOpen) {
    // No window is registered for 快递公司, so the entry shows a 提示 prompt naming it.
    action("nShipType")->trigger();
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(prompter->last().text.contains(QStringLiteral("快递公司")));

    int opened = 0;
    // The registered opener is called with the main window itself, and it is cleared afterwards so
    // no later test sees it.
    TfrmMain::SetOpener(TfrmMain::Window::QueryStat, [&](TfrmMain& m) {
        EXPECT_EQ(&m, frm.get());
        ++opened;
    });
    QTest::mouseClick(frm->findChild<QPushButton*>(QStringLiteral("sBtnInQry")), Qt::LeftButton);
    TfrmMain::SetOpener(TfrmMain::Window::QueryStat, {});
    EXPECT_EQ(opened, 1);
    // The button opens the window through the opener and shows no prompt; the count is still the
    // one from 快递公司.
    EXPECT_EQ(prompter->calls().size(), 1);
}

TEST_F(MainWindowTest, ExitAsksOnlyWhenConfigured) {
    WriteComSys(QStringLiteral("EXITAPPCONFIR"), QStringLiteral("1"));
    SetRestartRequested(true);
    prompter->answerNo();
    // With confirmation on, answering No keeps the program open and leaves a requested restart in
    // place.
    EXPECT_FALSE(frm->LeaveProgram());
    ASSERT_EQ(prompter->calls().size(), 1);
    EXPECT_EQ(prompter->last().kind, QStringLiteral("ask"));
    EXPECT_EQ(prompter->last().caption, QStringLiteral("询问"));
    EXPECT_EQ(prompter->last().text,
              QStringLiteral("您确实要退出Morrowin快递单打印软件Tovenmark吗？"));
    EXPECT_TRUE(RestartRequested());

    // Leaving through "退出" cancels a requested restart.
    WriteComSys(QStringLiteral("EXITAPPCONFIR"), QStringLiteral("0"));
    prompter->clear();
    frm->OpenMDIChild<ChildA>();
    // With confirmation off, leaving asks nothing, cancels the restart and closes the MDI children
    // once deferred deletes have run.
    EXPECT_TRUE(frm->LeaveProgram());
    EXPECT_TRUE(prompter->calls().isEmpty());
    EXPECT_FALSE(RestartRequested());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frm->MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, CloseBoxAsksTheSameQuestion) {
    frm->show();
    WriteComSys(QStringLiteral("EXITAPPCONFIR"), QStringLiteral("1"));
    prompter->answerNo();
    // The close box goes through the same question: No keeps the window visible, and Yes lets
    // close() succeed, for two prompts in all.
    EXPECT_FALSE(frm->close());
    EXPECT_TRUE(frm->isVisible());
    prompter->answerYes();
    EXPECT_TRUE(frm->close());
    EXPECT_EQ(prompter->calls().size(), 2);
}

TEST_F(MainWindowTest, SideBarMenuEntryWritesTheSettingForTheNextStart) {
    const QString ini = TfrmMain::SysParIni();
    auto sideBar = [&] {
        return ReadIniString(ini, QStringLiteral("PARAM"), QStringLiteral("SideBar"),
                             QStringLiteral("<none>"));
    };
    QAction* entry = action("nSideBar");
    ASSERT_TRUE(entry->isChecked()); // default "True"

    prompter->answerNo();
    // Hiding the side bar asks first; answering No keeps the entry checked and writes nothing to
    // the ini file.
    entry->trigger();
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(sideBar(), QStringLiteral("<none>"));
    EXPECT_EQ(prompter->last().text,
              QStringLiteral("隐藏侧边栏后您将无法看到本软件的最新升级信息，确实隐藏吗？"));

    prompter->answerYes();
    // Answering Yes unchecks the entry, writes False and reports that the change applies at the
    // next start.
    entry->trigger();
    EXPECT_FALSE(entry->isChecked());
    EXPECT_EQ(sideBar(), QStringLiteral("False"));
    EXPECT_EQ(prompter->last().text, QStringLiteral("设置成功，下次启动后生效！"));
    EXPECT_EQ(prompter->last().caption, QStringLiteral("提示"));

    prompter->clear();
    // Showing the side bar again writes True without a question, so the only prompt is this call's
    // success notice.
    entry->trigger(); // showing again asks nothing
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(sideBar(), QStringLiteral("True"));
    EXPECT_EQ(prompter->calls().size(), 1);

    // A new main window reads the setting.
    WriteIniStrings(ini, QStringLiteral("PARAM"), {QStringLiteral("SideBar")},
                    {QStringLiteral("False")});
    frm = std::make_unique<TfrmMain>();
    EXPECT_FALSE(action("nSideBar")->isChecked());
}

TEST_F(MainWindowTest, SideBarHiddenOnTheDefaultTestScreenOrWhenSwitchedOff) {
    WriteIniStrings(TfrmMain::SysParIni(), QStringLiteral("PARAM"), {QStringLiteral("SideBar")},
                    {QStringLiteral("False")});
    frm->show();
    // With the setting at False, the right-hand panel pnlRight stays hidden once the window is
    // shown.
    EXPECT_FALSE(frm->findChild<QWidget*>(QStringLiteral("pnlRight"))->isVisible());
}

TEST_F(MainWindowTest, WindowPlacementSurvivesARestart) {
    frm->setWindowState(Qt::WindowNoState);
    frm->show();
    const QRect wanted(40, 30, 1100, 800);
    frm->setGeometry(wanted);
    // Placement is saved in the form's ini file under section PSEhMain, with keys such as
    // <P>.Width, and a normal window state is stored as 0.
    frm->SavePlacement();
    const QString ini = FormIniFileName(QStringLiteral("TfrmMain"));
    EXPECT_EQ(ReadIniString(ini, QStringLiteral("PSEhMain"), QStringLiteral("<P>.Width")),
              QString::number(frm->geometry().width()));
    EXPECT_EQ(ReadIniString(ini, QStringLiteral("PSEhMain"), QStringLiteral("<P>.WindowState")),
              QStringLiteral("0"));

    const QRect saved = frm->geometry();
    frm = std::make_unique<TfrmMain>();
    frm->ShowAsSaved();
    EXPECT_FALSE(frm->isMaximized());
    EXPECT_EQ(frm->geometry().size(), saved.size());

    // Without saved values the window opens maximised.
    QFile::remove(ini);
    frm = std::make_unique<TfrmMain>();
    frm->ShowAsSaved();
    EXPECT_TRUE(frm->isMaximized());
}

TEST_F(MainWindowTest, BackupEntriesOpenTheBackupWindow) {
    for (const char* entry : {"nBak", "nRes"}) {
        QString shown;
        // The zero-delay timer runs inside the modal window's own event loop. It records the
        // window's title and closes it, so trigger can return.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->windowTitle();
                modal->close();
            }
        });
        action(entry)->trigger();
        EXPECT_EQ(shown, QStringLiteral("数据备份与恢复")) << entry;
    }
    EXPECT_TRUE(prompter->calls().isEmpty());
}
