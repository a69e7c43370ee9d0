#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <memory>

// Test double of the Prompter: records every box with its kind, caption and
// text, and answers from a script. An unscripted question answers No/Cancel
// and an unscripted dialog cancels, so a test never hangs on a box.
class ScriptedPrompter : public Prompter {
public:
    struct Call {
        QString kind; // "ask", "askYesNoCancel", "inform", "warn", "error", "message", "getText", "openFile", "saveFile", "chooseFolder"
        QString caption;
        QString text;
        Icon icon = Icon::None;
        QString initial; // what an input box or file dialog proposed
    };

    // Answers handed out in order, whatever the kind of box asking.
    void answer(Answer a) { m_answers.push_back(a); }
    void answerYes() { answer(Answer::Yes); }
    void answerNo() { answer(Answer::No); }
    void answerText(const QString& text) { m_texts.push_back(text); }
    void answerFile(const QString& path) { m_files.push_back(path); }

    const QList<Call>& calls() const { return m_calls; }
    QStringList texts() const;
    const Call& last() const { return m_calls.back(); }
    void clear() { m_calls.clear(); }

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
    Answer nextAnswer(Answer fallback);
    QList<Call> m_calls;
    std::deque<Answer> m_answers;
    std::deque<QString> m_texts;
    std::deque<QString> m_files;
};

// Installs a ScriptedPrompter for the lifetime of the guard.
class PrompterGuard {
public:
    PrompterGuard() : prompter(std::make_shared<ScriptedPrompter>()), m_old(Prompter::install(prompter)) {}
    ~PrompterGuard() { Prompter::install(m_old); }
    ScriptedPrompter* operator->() const { return prompter.get(); }
    std::shared_ptr<ScriptedPrompter> prompter;

private:
    std::shared_ptr<Prompter> m_old;
};
