/*
 * Keeps a profile file as its list of lines and edits that list in place. load decodes the file
 * into m_lines and records its line ending. The private helpers scan those lines for a section
 * header, the end of its body and a key line within it, and value and setValue work through them.
 * save joins the lines back with the recorded ending, and nothing reaches the disk before that
 * call.
 */
#include "core/IniFile.h"

#include "core/FileWriteError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Returns the text between the leading '[' and the first ']', trimmed: "[ Main ]" gives "Main". A
// line without a leading '[' or without a ']' gives an empty name.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return {};
    return t.mid(1, close - 1).trimmed();
}

// A trimmed line counts as a header when it starts with '[' and has a ']' after it; text after the
// ']' is allowed.
bool isSection(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.indexOf(QLatin1Char(']')) > 0;
}

// Both ';' and '#' start a comment, so findKey never reads a commented-out "key=value" line as a
// setting.
bool isComment(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// A value may not break out of its line.
QString oneLine(QString s) {
    // The pair is replaced first, so "\r\n" becomes one space and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {
#ifdef Q_OS_WIN
    m_newline = QStringLiteral("\r\n");
#else
    m_newline = QStringLiteral("\n");
#endif
}

void IniFile::load() {
    m_lines.clear();
    QFile f(m_fileName);
    m_exists = f.exists();
    if (!m_exists || !f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    // A UTF-8 byte-order mark is dropped so it does not become part of the first line and spoil a
    // match on the first section header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // GBK is tried only when the bytes are not valid UTF-8; if that codec is unavailable, the
    // UTF-8 decoding with its replacement characters is kept.
    if (utf8.hasError()) {
        // Files written by Windows programs of this kind are in the local
        // code page.
        QStringDecoder gbk("GBK");
        if (gbk.isValid())
            text = gbk.decode(bytes);
    }
    // Any "\r\n" makes the file CRLF, else any "\n" makes it LF; with no break at all the
    // constructor's choice stands.
    if (text.contains(QLatin1String("\r\n")))
        m_newline = QStringLiteral("\r\n");
    else if (text.contains(QLatin1Char('\n')))
        m_newline = QStringLiteral("\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last piece after split; dropping it matters because save
    // appends one newline itself, which would otherwise add a blank line on every round trip.
    if (!m_lines.isEmpty() && m_lines.back().isEmpty())
        m_lines.removeLast();
}

// When a section appears twice the first header wins; -1 when none matches.
qsizetype IniFile::findSection(const QString& section) const {
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (isSection(m_lines[i]) &&
            sectionName(m_lines[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives the index of the next header, or the line count when the section runs to the end of the
// file.
qsizetype IniFile::sectionEnd(qsizetype sectionLine) const {
    qsizetype i = sectionLine + 1;
    while (i < m_lines.size() && !isSection(m_lines[i]))
        ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype sectionLine, const QString& key) const {
    const QString wanted = key.trimmed();
    const qsizetype end = sectionEnd(sectionLine);
    for (qsizetype i = sectionLine + 1; i < end; ++i) {
        const QString& line = m_lines[i];
        if (isComment(line))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Only the text before the first '=' is the key, so a value may itself contain '='; the
        // first matching line in the section wins.
        if (line.left(eq).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const {
    const qsizetype s = findSection(section);
    if (s < 0)
        return defaultValue;
    const qsizetype k = findKey(s, key);
    if (k < 0)
        return defaultValue;
    const QString& line = m_lines[k];
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // As the system's profile reader does, one pair of enclosing quotes goes.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // The key is trimmed but the value is not, so blanks the caller passes around a value are
    // written as given; line breaks in either become spaces.
    const QString line = oneLine(key.trimmed()) + QLatin1Char('=') + oneLine(value);
    qsizetype s = findSection(section);
    if (s < 0) {
        // A missing section is appended at the end of the file, after one blank line when the last
        // line has text.
        if (!m_lines.isEmpty() && !m_lines.back().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + oneLine(section.trimmed()) + QLatin1Char(']'));
        m_lines.append(line);
        return;
    }
    const qsizetype k = findKey(s, key);
    if (k >= 0) {
        // The existing line is replaced whole, so the key is written in the case the caller
        // passed.
        m_lines[k] = line;
        return;
    }
    // After the section's last non-blank line, so a blank separator stays.
    qsizetype at = sectionEnd(s);
    while (at > s + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

bool IniFile::save() const {
    // Always written as UTF-8 without a byte-order mark, even when load decoded GBK; an empty list
    // writes an empty file.
    QString text = m_lines.join(m_newline);
    if (!m_lines.isEmpty())
        text += m_newline;
    QSaveFile f(m_fileName);
    return SaveWholeFile(f, text.toUtf8());
}
