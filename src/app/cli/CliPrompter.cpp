/*
 * Implements the command-line prompter. inform, warn and error all go through message, which
 * writes "caption：text" to the error stream. Every method that would need an answer throws an
 * AppError carrying its question, prompt or title, so the running command stops with that text.
 */
#include "app/cli/CliPrompter.h"

#include "core/AppError.h"

void CliPrompter::unanswerable(const QString& text) {
    throw AppError(text);
}

// No return statement follows because unanswerable is [[noreturn]] and always throws.
bool CliPrompter::ask(const QString& text, const QString&) {
    unanswerable(text);
}

Prompter::Answer CliPrompter::askYesNoCancel(const QString& text, const QString&) {
    unanswerable(text);
}

void CliPrompter::inform(const QString& text, const QString& caption) {
    message(Icon::Information, caption, text);
}

void CliPrompter::warn(const QString& text, const QString& caption) {
    message(Icon::Warning, caption, text);
}

void CliPrompter::error(const QString& text, const QString& caption) {
    message(Icon::Error, caption, text);
}

void CliPrompter::message(Icon, const QString& caption, const QString& text) {
    m_err << caption << QStringLiteral("：") << text << Qt::endl;
}

bool CliPrompter::getText(const QString&, const QString& prompt, QString&) {
    unanswerable(prompt);
}

QString CliPrompter::openFile(const QString& title, const QString&, const QString&) {
    unanswerable(title);
}

QString CliPrompter::saveFile(const QString& title, const QString&, const QString&) {
    unanswerable(title);
}

QString CliPrompter::chooseFolder(const QString& title, const QString&) {
    unanswerable(title);
}
