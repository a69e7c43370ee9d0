/*
 * Records every box the program raises and answers it from a script. Each override appends a Call
 * holding the kind, the caption, the text, the icon and any proposed value. It then answers from
 * one of three first-in, first-out queues: m_answers for yes/no questions, m_texts for input
 * boxes, and m_files, shared by the open, save and folder dialogs. An empty queue yields No or
 * Cancel, false, or an empty path.
 */
#include "support/ScriptedPrompter.h"

// Texts in the order the boxes were raised.
QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Call& c : m_calls)
        out << c.text;
    return out;
}

// One queue serves both ask and askYesNoCancel, so the scripted answers must follow the order of
// the questions, whatever their kind.
Prompter::Answer ScriptedPrompter::nextAnswer(Answer fallback)
{
    if (m_answers.empty())
        return fallback;
    Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

bool ScriptedPrompter::ask(const QString& text, const QString& caption)
{
    m_calls.append({QStringLiteral("ask"), caption, text, Icon::Question});
    // Both a scripted No and a scripted Cancel count as false here.
    return nextAnswer(Answer::No) == Answer::Yes;
}

Prompter::Answer ScriptedPrompter::askYesNoCancel(const QString& text, const QString& caption)
{
    m_calls.append({QStringLiteral("askYesNoCancel"), caption, text, Icon::Question});
    // Cancel is the fallback, so an unscripted three-way question backs out.
    return nextAnswer(Answer::Cancel);
}

void ScriptedPrompter::inform(const QString& text, const QString& caption)
{
    m_calls.append({QStringLiteral("inform"), caption, text, Icon::Information});
}

void ScriptedPrompter::warn(const QString& text, const QString& caption)
{
    m_calls.append({QStringLiteral("warn"), caption, text, Icon::Warning});
}

void ScriptedPrompter::error(const QString& text, const QString& caption)
{
    m_calls.append({QStringLiteral("error"), caption, text, Icon::Error});
}

// The caption comes before the text in this signature; it is stored in the same fields as for the
// other kinds of box.
void ScriptedPrompter::message(Icon icon, const QString& caption, const QString& text)
{
    m_calls.append({QStringLiteral("message"), caption, text, icon});
}

bool ScriptedPrompter::getText(const QString& caption, const QString& prompt, QString& value)
{
    // The prompt goes in the text field and the proposed value goes in initial, recorded before
    // value is overwritten.
    m_calls.append({QStringLiteral("getText"), caption, prompt, Icon::None, value});
    // On false, value is left as the caller proposed it.
    if (m_texts.empty())
        return false;
    value = m_texts.front();
    m_texts.pop_front();
    return true;
}

static QString popFile(std::deque<QString>& files)
{
    // An empty QString stands for a cancelled dialog.
    if (files.empty())
        return {};
    QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedPrompter::openFile(const QString& title, const QString& filter,
                                   const QString& initial)
{
    // The filter is recorded in the text field.
    m_calls.append({QStringLiteral("openFile"), title, filter, Icon::None, initial});
    return popFile(m_files);
}

QString ScriptedPrompter::saveFile(const QString& title, const QString& filter,
                                   const QString& initial)
{
    m_calls.append({QStringLiteral("saveFile"), title, filter, Icon::None, initial});
    return popFile(m_files);
}

QString ScriptedPrompter::chooseFolder(const QString& title, const QString&)
{
    // The proposed folder is neither recorded nor used; the answer comes from the same m_files
    // queue as the file dialogs.
    m_calls.append({QStringLiteral("chooseFolder"), title, QString(), Icon::None});
    return popFile(m_files);
}
