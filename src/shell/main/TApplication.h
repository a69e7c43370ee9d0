#pragma once

#include <QApplication>
#include <exception>

// Shows an error that no window handled: AppError and other exceptions in
// the box captioned "Morrowin软件" with the warning icon; Abort (a declined
// question) silently. The program goes on afterwards.
void ShowAppException(std::exception_ptr error);

// The program's application object. Every event is delivered inside a guard,
// so an error thrown by a window's handler reaches the user as a message
// instead of ending the process.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
