/*
 * Delivers each event through RunGuarded, so exceptions thrown while handling it are caught there.
 */
#include "shell/main/Application.h"

#include "core/ShowAppException.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
