#include "shell/main/Application.h"

#include "core/ShowAppException.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowAppException(std::current_exception());
        return false;
    }
}
