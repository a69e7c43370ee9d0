#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Folder of the real files written by other programs (../shared/fixtures).
QString SharedFixture(const QString& relative);

// A throw-away program folder: sets AppDir and the derived folders to a new
// temporary directory holding an empty Tovenmark.db, and restores nothing on
// exit (every test that needs one makes its own).
class TempAppDir {
public:
    explicit TempAppDir(bool createDb = true, bool createFolders = true);
    QString path() const; // with trailing '/'
    QString file(const QString& name) const { return path() + name; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
