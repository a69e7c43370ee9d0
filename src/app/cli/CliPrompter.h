#pragma once

#include "core/Prompter.h"

#include <QTextStream>

// The command line's prompter: it never shows a window. Notices go to
// standard error; a question or a file dialog, which nobody can answer
// there, ends the command as an error with the question's text.
class CliPrompter : public Prompter {
public:
    explicit CliPrompter(QTextStream& err) : m_err(err) {}

    bool ask(const QString& text, const QString& caption) override;
    Answer askYesNoCancel(const QString& text, const QString& caption) override;
    void inform(const QString& text, const QString& caption) override;
    void warn(const QString& text, const QString& caption) override;
    void error(const QString& text, const QString& caption) override;
    void message(Icon icon, const QString& caption, const QString& text) override;
    bool getText(const QString& caption, const QString& prompt, QString& value) override;
    QString openFile(const QString& title, const QString& filter, const QString& initial) override;
    QString saveFile(const QString& title, const QString& filter, const QString& initial) override;
    QString chooseFolder(const QString& title, const QString& initial) override;

private:
    [[noreturn]] static void unanswerable(const QString& text);

    QTextStream& m_err;
};
