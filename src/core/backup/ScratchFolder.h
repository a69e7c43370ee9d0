#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// A fresh folder "T" + seven digits under a base folder (TmpDir) for the
// scratch files of one backup or restore. A lock file beside it, taken
// before the folder exists and released after it is gone, tells whether a
// live process still owns it; what a killed process left behind is removed
// by RemoveOrphans at the next start. Concurrent backups (window and cron)
// each get their own.
class ScratchFolder {
public:
    explicit ScratchFolder(const QString& baseFolder);
    // Deletes the folder with everything in it, then releases the lock.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // With a trailing '/'.
    const QString& path() const { return m_path; }

    // Names a file the run writes elsewhere through QSaveFile (an archive
    // written beside its final name): should the run be killed, the next
    // start removes that half-written file together with the folder.
    void noteSavedFile(const QString& finalName) const;

    // Removes every scratch folder (and stray lock) under `baseFolder` whose
    // owner is no longer running.
    static void RemoveOrphans(const QString& baseFolder);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
