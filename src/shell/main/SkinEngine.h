#pragma once

#include <QString>

// Switches the look of the whole program: a skin is a Qt style sheet file
// applied to the application. Widgets with the dynamic property "tag" = 99
// keep their own look: they carry a complete style sheet of their own (see
// TaggedLook), which Qt prefers to the application's.
class SkinEngine {
public:
    // Reads the style sheet; false (and nothing changes) when it cannot be read.
    bool LoadFromFile(const QString& fileName);
    // Forgets the loaded skin and switches the engine off.
    void Clear();
    void SetActive(bool on);
    bool Active() const { return m_active; }
    // The loaded skin file, empty when none.
    const QString& SkinFile() const { return m_file; }

    // Marks `w` as sparing it from skins and gives it `ownSheet` as its look.
    static void TagAsUnskinned(class QWidget* w, const QString& ownSheet);

private:
    QString m_file;
    QString m_sheet;
    bool m_active = false;
};
