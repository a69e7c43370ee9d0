/*
 * Turns any exception a handler lets out into a warning through Prompter::current(): RunGuarded
 * catches it, and ShowAppException rethrows it to choose the text by type.
 */
#include "core/ShowAppException.h"

#include "core/AppError.h"
#include "core/Prompter.h"

void ShowAppException(std::exception_ptr error) {
    const QString caption = QStringLiteral("Morrowin软件");
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
    } catch (const AppError& e) {
        Prompter::current().warn(e.text(), caption);
    } catch (const std::exception& e) {
        Prompter::current().warn(QString::fromUtf8(e.what()), caption);
    } catch (...) {
        // Anything not derived from std::exception gets a fixed text.
        Prompter::current().warn(QStringLiteral("发生了未知错误。"), caption);
    }
}

void RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowAppException(std::current_exception());
    }
}
