/*
 * Implements the Prompter interface for a run without windows: inform, warn and error all pass
 * through message, which writes "caption：text" to standard error. Any call that needs an answer
 * (yes/no, typed text, a file or a folder) throws AppError carrying the question or title, so the
 * run stops instead of going on.
 */
#include "core/HeadlessPrompter.h"

#include "core/AppError.h"

#include <QTextStream>

namespace {
// [[noreturn]] lets the methods that must return bool, Answer or QString end with this call alone.
[[noreturn]] void unanswerable(const QString& question) {
    throw AppError(QStringLiteral("命令行无法回答：") + question);
}
} // namespace

bool HeadlessPrompter::ask(const QString& text, const QString&) {
    unanswerable(text);
}

Prompter::Answer HeadlessPrompter::askYesNoCancel(const QString& text, const QString&) {
    unanswerable(text);
}

void HeadlessPrompter::inform(const QString& text, const QString& caption) {
    message(Icon::Information, caption, text);
}

void HeadlessPrompter::warn(const QString& text, const QString& caption) {
    message(Icon::Warning, caption, text);
}

void HeadlessPrompter::error(const QString& text, const QString& caption) {
    message(Icon::Error, caption, text);
}

void HeadlessPrompter::message(Icon, const QString& caption, const QString& text) {
    QTextStream err(stderr);
    // A lone \r becomes a line break, so a notice split with \r still shows as separate lines on a
    // terminal.
    err << caption << QStringLiteral("：")
        << QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')) << Qt::endl;
}

bool HeadlessPrompter::getText(const QString&, const QString& prompt, QString&) {
    unanswerable(prompt);
}

QString HeadlessPrompter::openFile(const QString& title, const QString&, const QString&) {
    unanswerable(title);
}

QString HeadlessPrompter::saveFile(const QString& title, const QString&, const QString&) {
    unanswerable(title);
}

QString HeadlessPrompter::chooseFolder(const QString& title, const QString&) {
    unanswerable(title);
}
