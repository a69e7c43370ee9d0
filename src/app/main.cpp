#include "app/gui/TestHook.h"
#include "app/gui/WindowWiring.h"
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/QtTranslations.h"
#include "core/ShowAppException.h"
#include "core/Startup.h"
#include "core/TdmMain.h"
#include "core/backup/DatabaseBackup.h"
#include "printing/template/ExampleTemplate.h"
#include "shell/main/Application.h"
#include "shell/main/TfrmLoading.h"
#include "shell/main/TfrmMain.h"
#include "widgets/DialogPrompter.h"
#include "widgets/PrintPreviewDialog.h"
#include "widgets/TfrmBase.h"

#include <QIcon>

int main(int argc, char** argv) {
    Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tovenmark"));
    // Desktops match the window to the menu entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tovenmark"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tovenmark")));
    const auto translations = InstallQtTranslations();
    Prompter::install(std::make_shared<DialogPrompter>());
    InstallTestPrompter();
    RegisterPrintPreviewDialog();
    TdmMain::setNewDatabaseHook([] { ExampleTemplate::create(); });
    TfrmBase::InstallFontSubstitutions();
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString appDir = TakeAppDirOption(args);
    // A restart runs on the same data folder.
    const QStringList restartArgs =
        appDir.isEmpty() ? QStringList() : QStringList{QLatin1String(AppDirOption), appDir};
    QString problem;
    if (!UseAppFolders(ChooseAppFolders(QCoreApplication::applicationDirPath(), appDir),
                       &problem)) {
        Prompter::current().error(problem + QStringLiteral("\r程序无法运行！"),
                                  QStringLiteral("错误"));
        return 0;
    }
    if (!CheckDatabaseFile())
        return 0;
    CreateAppFolders();

    if (!RunWriteTest())
        return 0;
    // Held for the whole run; released before a restart starts the next one.
    std::unique_ptr<QLockFile> instanceLock = LockInstanceOrTell(DbFileName);
    if (!instanceLock)
        return 0;
    // A killed backup, restore or compaction must not leave database copies
    // lying around until the disk is full.
    DatabaseBackup::RemoveLeftovers();

    auto loading = std::make_unique<TfrmLoading>();
    loading->ShowNow();
    // Every message of the start-up must be seen: the loading form stays on
    // top of everything, so it goes before any message does.
    const auto hideLoading = [&loading] { loading.reset(); };
    try {
        if (!TdmMain::DataModuleCreate(hideLoading))
            return 0;
    } catch (...) {
        // A failed schema step is reported; the program still starts.
        hideLoading();
        ShowAppException(std::current_exception());
    }
    hideLoading();

    int rc = 0;
    try {
        WireWindows();
        TfrmMain frmMain;
        frmMain.ShowAsSaved();
        ArmTestHook(frmMain);
        rc = app.exec();
    } catch (...) {
        // Whatever the main window could not survive ends the program with
        // its message, never as an abort.
        ShowAppException(std::current_exception());
        rc = 1;
    }
    TdmMain::closeConnection();
    instanceLock.reset();
    if (RestartRequested())
        StartNewInstance(QCoreApplication::applicationFilePath(), restartArgs);
    return rc;
}
