#pragma once

#include "core/Prompter.h"

class QFileDialog;

// The prompter of the running program: real Qt dialogs.
class DialogPrompter : public Prompter {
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

    // "文本文档(*.txt)|*.txt|..." -> "文本文档(*.txt);;..."
    static QString toQtFilter(const QString& filter);
    // Qt's file list writes its dates in the system's locale, often C on a
    // Linux box: every file dialog of the program shows them in Chinese.
    static void ShowChineseDates(QFileDialog& dialog);
};
