/*
 * Test hooks driven by environment variables. InstallTestPrompter replaces the prompter with
 * LoggingPrompter, which appends every message as a "caption|text" line to a file and answers
 * every question negatively or with nothing, so the GUI can run unattended. ArmTestHook waits for
 * the event loop through a zero-delay timer, appends "pid milliseconds" to a second file, and when
 * a quit delay is set later either asks for a restart or leaves, depending on how many lines that
 * file holds. Across restarts the line count is what counts the instances started.
 */
#include "app/gui/TestHook.h"

#include "core/DataRoutines.h"
#include "core/Prompter.h"
#include "shell/main/TfrmMain.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {
class LoggingPrompter : public Prompter {
public:
    explicit LoggingPrompter(QString file) : m_file(std::move(file)) {}
    bool ask(const QString& text, const QString& caption) override {
        // Logs, then answers false through the comma operator.
        return log(caption, text), false;
    }
    Answer askYesNoCancel(const QString& text, const QString& caption) override {
        log(caption, text);
        // Cancel, so no Yes/No branch is ever taken.
        return Answer::Cancel;
    }
    void inform(const QString& text, const QString& caption) override { log(caption, text); }
    void warn(const QString& text, const QString& caption) override { log(caption, text); }
    void error(const QString& text, const QString& caption) override { log(caption, text); }
    void message(Icon, const QString& caption, const QString& text) override { log(caption, text); }
    bool getText(const QString& caption, const QString& prompt, QString&) override {
        return log(caption, prompt), false;
    }
    QString openFile(const QString& title, const QString&, const QString&) override {
        return log(title, {}), QString();
    }
    QString saveFile(const QString& title, const QString&, const QString&) override {
        return log(title, {}), QString();
    }
    QString chooseFolder(const QString& title, const QString&) override {
        return log(title, {}), QString();
    }

private:
    // Text is taken by value because the note and the escaping modify it.
    void log(const QString& caption, QString text) {
        // A message under the stay-on-top loading form cannot be seen: say so.
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("TfrmLoading"))
                text += QStringLiteral(" (hidden by the loading form)");
        QFile f(m_file);
        // If the log cannot be opened the entry is silently dropped.
        if (f.open(QIODevice::Append))
            f.write((caption + QLatin1Char('|') +
                     text.replace(QLatin1Char('\r'), QStringLiteral("\\r")) + QLatin1Char('\n'))
                        .toUtf8());
    }
    QString m_file;
};

int LineCount(const QString& file) {
    QFile f(file);
    // An unreadable file counts as 0 lines.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().count('\n');
}
} // namespace

void InstallTestPrompter() {
    const QString log = qEnvironmentVariable("TVM_TEST_PROMPT_LOG");
    // Only installed when the variable is set; otherwise the prompter installed earlier stays.
    if (!log.isEmpty())
        Prompter::install(std::make_shared<LoggingPrompter>(log));
}

void ArmTestHook(TfrmMain& mainWindow) {
    const QString shown = qEnvironmentVariable("TVM_TEST_SHOWN_FILE");
    if (shown.isEmpty())
        return;
    // The window is the timer's context, so the callback does not run once the window is gone.
    QTimer::singleShot(0, &mainWindow, [&mainWindow, shown] {
        QFile f(shown);
        if (f.open(QIODevice::Append))
            f.write(QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                    QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n');
        f.close();
        bool ok = false;
        // Unset or non-numeric leaves ok false, and the instance never quits on its own.
        const int quitAfter = qEnvironmentVariableIntValue("TVM_TEST_QUIT_AFTER_MS", &ok);
        if (!ok)
            return;
        // Unset gives 0, so the instance always leaves rather than restarting.
        const int restarts = qEnvironmentVariableIntValue("TVM_TEST_RESTARTS");
        QTimer::singleShot(quitAfter, &mainWindow, [&mainWindow, shown, restarts] {
            if (LineCount(shown) < restarts)
                AskRestart(QString(), true);
            else
                mainWindow.LeaveProgram();
        });
    });
}
