#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Every message box, question, input box and file dialog of the program goes
// through the current Prompter, so that tests can answer them and read their
// exact texts.
class Prompter {
public:
    enum class Icon { None, Information, Question, Warning, Error };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Prompter() = default;

    // Yes/No question, caption "询问" by default. True for Yes.
    virtual bool ask(const QString& text, const QString& caption = QStringLiteral("询问")) = 0;
    virtual Answer askYesNoCancel(const QString& text,
                                  const QString& caption = QStringLiteral("询问")) = 0;
    virtual void inform(const QString& text, const QString& caption = QStringLiteral("提示")) = 0;
    virtual void warn(const QString& text, const QString& caption = QStringLiteral("警告")) = 0;
    virtual void error(const QString& text, const QString& caption = QStringLiteral("错误")) = 0;
    // A plain box with a chosen icon and an OK button.
    virtual void message(Icon icon, const QString& caption, const QString& text) = 0;
    // Input box; returns false when the user cancels.
    virtual bool getText(const QString& caption, const QString& prompt, QString& value) = 0;
    // File dialogs. `filter` is in the form "Excel文档(*.xlsx)|*.xlsx|...";
    // an empty result means the user cancelled.
    virtual QString openFile(const QString& title, const QString& filter,
                             const QString& initial = {}) = 0;
    virtual QString saveFile(const QString& title, const QString& filter,
                             const QString& initial = {}) = 0;
    virtual QString chooseFolder(const QString& title, const QString& initial = {}) = 0;

    static Prompter& current();
    // Installs a prompter (tests install a scripted one); returns the previous.
    static std::shared_ptr<Prompter> install(std::shared_ptr<Prompter> prompter);
};
