/*
 * Starts the program at login or stops it from doing so. On Windows this is a "Tovenmark" value
 * under the current user's Run key; elsewhere it is an autostart desktop file under the XDG config
 * folder. DesktopExecFor and ProgramFromDesktopExec turn a program path into the quoted, escaped
 * Exec line and back again. ReadAutostart returns an empty string when nothing is registered, and
 * writing throws AppError when it fails.
 */
#include "shell/syspar/Autostart.h"

#include "core/AppError.h"
#include "core/FileWriteError.h"
#include "core/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace {
#ifdef Q_OS_WIN
const char* const kRunKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
#endif
} // namespace

// Example: /opt/a b/x$ becomes /opt/a b/x\$ after quoting, /opt/a b/x\\$ after string escaping,
// and is then wrapped in double quotes. A name containing 50% gets 50%%.
QString DesktopExecFor(const QString& program) {
    // Inside the double quotes the shell-like characters take a backslash;
    // then the whole string value escapes its backslashes once more, and a
    // literal percent sign is doubled because %x are field codes.
    QString quoted;
    for (QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Reverses DesktopExecFor. An unquoted Exec keeps only its first space-separated word, so any
// arguments are dropped.
QString ProgramFromDesktopExec(const QString& exec) {
    QString s = exec.trimmed();
    // Undo the string-value escapes first.
    QString unescaped;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\\')) {
            unescaped += QLatin1Char('\\');
            ++i;
        } else {
            unescaped += s[i];
        }
    }
    unescaped.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (!unescaped.startsWith(QLatin1Char('"')))
        return unescaped.section(QLatin1Char(' '), 0, 0);
    QString program;
    // The loop starts after the opening quote and stops at the first unescaped quote. A backslash
    // makes the next character literal: "/opt/a b/x\$" gives /opt/a b/x$.
    for (int i = 1; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
            program += unescaped[++i];
        } else if (c == QLatin1Char('"')) {
            break;
        } else {
            program += c;
        }
    }
    return program;
}

#ifdef Q_OS_WIN

QString AutostartLocation() {
    return QString::fromLatin1(kRunKey);
}

QString ReadAutostart() {
    QSettings run(QString::fromLatin1(kRunKey), QSettings::NativeFormat);
    return run.value(QStringLiteral("Tovenmark")).toString().trimmed();
}

void WriteAutostart(const QString& program) {
    QSettings run(QString::fromLatin1(kRunKey), QSettings::NativeFormat);
    // The path is stored with native separators. The Run value is read back as a whole by
    // ReadAutostart.
    run.setValue(QStringLiteral("Tovenmark"), QDir::toNativeSeparators(program));
    run.sync();
    // sync writes the value through immediately, so a failed write is reported here instead of
    // being lost.
    if (run.status() != QSettings::NoError)
        throw AppError(QStringLiteral("无法写入自动启动设置！"));
}

void RemoveAutostart() {
    QSettings run(QString::fromLatin1(kRunKey), QSettings::NativeFormat);
    run.remove(QStringLiteral("Tovenmark"));
}

#else

QString AutostartLocation() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, the same as an unset one, and ~/.config is used
    // instead.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/Tovenmark.desktop");
}

QString ReadAutostart() {
    QFile f(AutostartLocation());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Only Exec lines in the [Desktop Entry] group count; an Exec line in any other group is
        // ignored.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return ProgramFromDesktopExec(line.mid(5)).trimmed();
    }
    return {};
}

void WriteAutostart(const QString& program) {
    const QString file = AutostartLocation();
    // The autostart folder may not exist yet, so it is created first.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tovenmark\n"
                                        "Comment=") +
                         ProgramTitle() + QStringLiteral("\nExec=") + DesktopExecFor(program) +
                         QStringLiteral("\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n");
    QSaveFile out(file);
    if (SaveWholeFile(out, text.toUtf8(), QIODevice::WriteOnly | QIODevice::Text))
        return;
    throw AppError(QStringLiteral("无法写入自动启动设置：") + file);
}

void RemoveAutostart() {
    const QString file = AutostartLocation();
    // A missing file is not an error; only a file that exists but cannot be removed throws.
    if (QFile::exists(file) && !QFile::remove(file))
        throw AppError(QStringLiteral("无法删除自动启动设置：") + file);
}

#endif
