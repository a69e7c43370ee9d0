#pragma once

#include <QApplication>

// The program's application object. Every event is delivered inside a guard,
// so an error thrown by a window's handler reaches the user as a message
// instead of ending the process.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
