#pragma once

#include "core/Prompter.h"

// The prompter of a process without windows (the command line): notices go
// to standard error; a question, an input or a file choice cannot be
// answered there, so it fails with the question's text instead of guessing.
class HeadlessPrompter : public Prompter {
public:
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
};
