#pragma once

#include <QString>
#include <QStringList>

// A plain profile file (sections in brackets, key=value lines) edited in
// place: sections and keys match without regard to case, and every line the
// program does not touch - comments, other sections, odd lines - is written
// back as it was. Text is UTF-8 so Chinese keys and values stay readable.
class IniFile {
public:
    explicit IniFile(QString fileName);

    // Reads the file; a missing file reads as empty and is not created.
    void load();
    bool exists() const { return m_exists; }

    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    // Writes the file (replacing it as a whole). The folder must exist:
    // false when the file cannot be written.
    bool save() const;

private:
    qsizetype findSection(const QString& section) const;
    qsizetype findKey(qsizetype sectionLine, const QString& key) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;

    QString m_fileName;
    QStringList m_lines;
    QString m_newline;
    bool m_exists = false;
};
