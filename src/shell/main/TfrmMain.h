#pragma once

#include "shell/main/SkinEngine.h"
#include "widgets/TfrmMDIChildBase.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QPushButton;
class IdleTrimmer;
class SideBar;

// The program's main window: an MDI frame with the menu, the side panel of
// large buttons on the left, the side bar on the right and the status bar.
// It opens the daily windows as MDI children and the settings and tool
// windows as modal dialogs, applies the user's skin, keeps its own size and
// position between runs and decides how the program is left.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // The windows other parts of the program provide. Until a part registers
    // how to open its window, the menu entry says that it is not there yet.
    enum class Window {
        BillList,
        FormAdmin,
        CustomData,
        QueryStat,
        ExpressCompany,
        ImportExcel,
        ImportAccess,
        ImportParadox
    };
    using Opener = std::function<void(TfrmMain&)>;
    static void SetOpener(Window window, Opener opener);
    static bool HasOpener(Window window);

    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The one main window while it exists, else null.
    static TfrmMain* Instance();

    // Opens the MDI child of class T: brings the existing one to the front or
    // creates it. At most one window of each class exists.
    template <class T> T* OpenMDIChild() {
        return static_cast<T*>(OpenMDIChild(
            [](QWidget* w) { return dynamic_cast<T*>(w) != nullptr; }, [] { return new T(); }));
    }
    TfrmMDIChildBase* OpenMDIChild(const std::function<bool(QWidget*)>& isOfClass,
                                   const std::function<TfrmMDIChildBase*()>& create);
    // Closes the MDI children, last to first.
    void CloseAllMDIChild();
    QMdiArea* MdiArea() const { return m_mdi; }

    void OpenWindow(Window window);
    SkinEngine& skinData() { return m_skin; }

    // Shows the window with the size, position and state of the last run.
    void ShowAsSaved();
    void SavePlacement();
    // "退出": false when the user chose to stay.
    bool LeaveProgram();

    // Start-up decisions that depend on the screen.
    static bool ScreenTooSmall(const QSize& screen);
    static bool SideBarWanted(const QSize& screen, const QString& sideBarSetting);
    // The smallest inside of the window: the whole frame (title bar and
    // borders included) may not be smaller than 1024 x 768, or than the
    // screen's free area where that is smaller.
    static QSize MinimumWindowSize(const QSize& available, const QMargins& frame);
    // The window manager's frame around the inside, estimated until shown.
    QMargins FrameMargins() const;
    // Where the side bar's page comes from (key "SideBarUrl" of SysPar.ini).
    static QString SideBarUrl();
    static QString SysParIni();

    // The caption: program title followed by the version.
    static QString MainCaption();
    static QString StatusText();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ApplyMinimumSize();
    void BuildMenu();
    void BuildPanels();
    void ApplySkinFromSettings();
    void ShowSideBar();
    void HideSideBar();
    void nSideBarClick();
    void nCalcClick();
    void OpenUrl(const QString& url);
    QAction* AddAction(class QMenu* menu, const char* name, const QString& text,
                       std::function<void()> onTrigger);
    QPushButton* AddSideButton(const char* name, const QString& text, int top,
                               std::function<void()> onClick);

    QMdiArea* m_mdi = nullptr;
    QFrame* m_pnlLeft = nullptr;
    QFrame* m_pnlRight = nullptr;
    SideBar* m_sideBar = nullptr;
    QAction* m_nSideBar = nullptr;
    QLabel* m_status = nullptr;
    SkinEngine m_skin;
    std::unique_ptr<IdleTrimmer> m_idle;
    bool m_shown = false;
    bool m_leaving = false;
};
